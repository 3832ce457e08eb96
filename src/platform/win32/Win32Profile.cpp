// Profile (INI) files.
#include "platform/win32/Win32System.h"

#include <cstring>

#include "platform/win32/Win32Common.h"

namespace ql {

using win32::CapDword;

void Win32System::ReadProfileString(const char* section, const char* key, const char* def,
                                    char* buffer, size_t cap, const char* file) {
    if (cap == 0) return;
    ::GetPrivateProfileStringA(section, key, def ? def : "", buffer, CapDword(cap), file);
}

bool Win32System::WriteProfileString(const char* section, const char* key, const char* value,
                                     const char* file) {
    // A value is one line: a line break in it would start entries of its own in the file.
    if (value && std::strpbrk(value, "\r\n")) {
        size_t n = std::strcspn(value, "\r\n");
        std::unique_ptr<char[]> line(new char[n + 1]);
        std::memcpy(line.get(), value, n);
        line[n] = '\0';
        return ::WritePrivateProfileStringA(section, key, line.get(), file) != 0;
    }
    return ::WritePrivateProfileStringA(section, key, value, file) != 0;
}

bool Win32System::AddProfileLine(const char* section, const char* key, const char* value,
                                 const char* file) {
    // The section comes back as "key=value" lines, each ending in a NUL, and one NUL more; a
    // section that filled the buffer may have been cut and is not written back. (The program has
    // one thread, and the buffer costs the file nothing where it is.)
    static char lines[32767];
    char* p = lines + ::GetPrivateProfileSectionA(section, lines, sizeof lines, file);
    const char* parts[3] = {key, "=", value};
    for (const char* s : parts)
        for (; *s; ++s) {
            if (p >= lines + sizeof lines - 3) {
                ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return false;
            }
            *p++ = *s;
        }
    p[0] = p[1] = '\0';
    return ::WritePrivateProfileSectionA(section, lines, file) != 0;
}

}  // namespace ql
