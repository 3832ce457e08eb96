// Profile (INI) files.
#include "platform/win32/Win32System.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/win32/Win32Common.h"

namespace ql {

using win32::CapDword;

void Win32System::ReadProfileString(const char* section, const char* key, const char* def,
                                    char* buffer, size_t cap, const char* file) {
    if (cap == 0) return;
    ::GetPrivateProfileStringA(section, key, def ? def : "", buffer, CapDword(cap), file);
}

Status Win32System::WriteProfileString(const char* section, const char* key, const char* value,
                                       const char* file) {
    // A value is one line: a line break in it would start entries of its own in the file.
    if (value && std::strpbrk(value, "\r\n")) {
        size_t n = std::strcspn(value, "\r\n");
        std::unique_ptr<char[]> line(new char[n + 1]);
        std::memcpy(line.get(), value, n);
        line[n] = '\0';
        return win32::Outcome(::WritePrivateProfileStringA(section, key, line.get(), file));
    }
    return win32::Outcome(::WritePrivateProfileStringA(section, key, value, file));
}

Status Win32System::AddProfileLine(const char* section, const char* key, const char* value,
                                   const char* file) {
    // The section comes back as "key=value" lines, each ending in a NUL, and one NUL more. The
    // function cannot say how long the section is, only that it filled the buffer; 32 KB is the
    // most the profile functions of Windows 9x handle for one section, and a section that filled
    // it may have been cut, so it is not written back. The buffer lives only for this call.
    const DWORD cap = 32767;
    std::unique_ptr<char[]> lines(new (std::nothrow) char[cap]);
    if (!lines) return Status::Failure(ERROR_NOT_ENOUGH_MEMORY);
    char* const end = lines.get() + cap;
    char* p = lines.get() + ::GetPrivateProfileSectionA(section, lines.get(), cap, file);
    const char* parts[3] = {key, "=", value};
    for (const char* s : parts)
        for (; *s; ++s) {
            if (p >= end - 3) return Status::Failure(ERROR_INSUFFICIENT_BUFFER);
            *p++ = *s;
        }
    p[0] = p[1] = '\0';
    return win32::Outcome(::WritePrivateProfileSectionA(section, lines.get(), file));
}

Status Win32System::FlushProfile(const char* file) {
    return win32::Outcome(::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file));
}

}  // namespace ql
