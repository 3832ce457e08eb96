// What the files of Win32System share: results of the system copied out, lengths checked,
// functions of later systems looked up.
#pragma once
#include "winbase/WinApi.h"

#include <cstddef>

#include "platform/System.h"

namespace ql {
namespace win32 {

// Copies a result of the system into the caller's buffer, refusing what does not fit.
bool CopyOut(const char* s, char* buffer, size_t cap);
// A length that a call returned for a buffer of cap bytes: 0 is the call's failure, and a result
// that filled the buffer was cut, so it is refused.
bool Fits(DWORD n, char* buffer, size_t cap);
DWORD CapDword(size_t cap);
// The outcome of a call that returns nonzero on success, with the system's code on failure.
inline Status Outcome(BOOL ok) { return ok ? Status() : Status::Failure(::GetLastError()); }
// A function of a system DLL that older systems may lack; null when it is missing.
FARPROC SystemFunction(const char* dll, const char* name);

}  // namespace win32
}  // namespace ql
