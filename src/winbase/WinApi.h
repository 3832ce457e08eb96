// <windows.h> for code that also uses ql::System: the header's A/W macros that share a name
// with a System operation (GetModuleFileName, CopyFile, DeleteFile...) are removed, so that
// sys.DeleteFile(...) means the operation everywhere. Call the system's functions by their
// explicit A names (DeleteFileA). Include this instead of <windows.h>.
#pragma once
#include <windows.h>

// The linker's symbol at the start of this program's own image: its address is the module's
// handle, known when the program is linked, so that no GetModuleHandleA(nullptr) call is needed.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace ql {
inline HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
}  // namespace ql

#undef GetModuleFileName
#undef GetVersionEx
#undef CreateProcess
#undef GetFileAttributes
#undef SetFileAttributes
#undef CreateDirectory
#undef SetCurrentDirectory
#undef CopyFile
#undef DeleteFile
#undef GetTempPath
#undef GetTempFileName
#undef GetShortPathName
