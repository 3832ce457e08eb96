#include "framework/Document.h"

#include "winbase/Scoped.h"

bool CDocument::OnOpenDocument(const char* path) {
    // The document keeps nothing, but a name that cannot be opened is still refused.
    ql::ScopedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}
