// <windows.h> for code that also uses ql::System: the header's A/W macros that share a name
// with a System operation (GetModuleFileName, CopyFile, DeleteFile...) are removed, so that
// sys.DeleteFile(...) means the operation everywhere. Call the system's functions by their
// explicit A names (DeleteFileA). Include this instead of <windows.h>.
#pragma once
#include <windows.h>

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
