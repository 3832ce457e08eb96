// What the files of ql::System over Win32 share (Win32Process, Win32CodePage, Win32Files,
// Win32Profile, Win32Shell, Win32Registry and Win32Ui, one file per concern). A failing call
// gives back a Status made where the system's last error is read; registry calls, which return
// their code instead, have it read in one place.
#include "platform/win32/Win32System.h"

#include "base/Str.h"
#include "platform/win32/Win32Common.h"

namespace ql {
namespace win32 {

bool CopyOut(const char* s, char* buffer, size_t cap) {
    if (!CopyStr(buffer, cap, s)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

bool Fits(DWORD n, char* buffer, size_t cap) {
    if (n == 0) return false;
    if (n < cap) return true;
    buffer[0] = '\0';
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
}

DWORD CapDword(size_t cap) { return cap > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(cap); }

FARPROC SystemFunction(const char* dll, const char* name) {
    HMODULE m = ::GetModuleHandleA(dll);
    if (!m) m = LoadSystemLibrary(dll);
    return m ? ::GetProcAddress(m, name) : nullptr;
}

}  // namespace win32

HMODULE LoadSystemLibrary(const char* name) {
    char path[MAX_PATH];
    UINT n = ::GetSystemDirectoryA(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || !AppendStr(path, MAX_PATH, "\\") ||
        !AppendStr(path, MAX_PATH, name))
        return nullptr;
    return ::LoadLibraryA(path);
}

Win32System::~Win32System() = default;

}  // namespace ql
