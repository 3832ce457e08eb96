#include "framework/Document.h"

#include "platform/win32/WinApi.h"

bool CDocument::OnOpenDocument(const char* path) {
    // The document keeps nothing, but a name that cannot be opened is still refused.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}
