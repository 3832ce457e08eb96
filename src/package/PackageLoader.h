// Reads the setup package beside the installer: picks the language entry for the system, loads
// and unscrambles the seven payloads and proposes the default installation folder.
#pragma once
#include "base/Str.h"
#include "package/Payload.h"

namespace ql {

class CodePage;
class System;

// The folder that holds programs: the system's Program Files folder, or "C:\Program Files" on
// Windows 98 SE (whose shell does not know it yet) and when the system cannot name it. The base
// of the default installation folder, and where the folder dialogs start when nothing else says.
void ProgramFilesFolder(System& sys, bool win98se, char (&out)[kMaxPath]);

// On success every payload is loaded (non-empty) and installFolder holds the default folder.
// On failure IDS_NO_CAB (package cannot be opened) or IDS_BAD_CAB (package damaged) has been shown;
// payloads loaded before the fault stay for the caller to release, installFolder is untouched.
bool LoadSetupPackage(System& sys, bool win98se, PackagePayload (&payloads)[kPayloadCount],
                      Str& installFolder);

// The package path for an executable path: same drive, folder and base name, extension ".cab"
// (D:\setup\setup.exe -> D:\setup\setup.cab). Folder separators are found stepping over
// double-byte characters. False when the result would not fit cap bytes.
bool MakePackagePath(CodePage& cp, const char* exePath, char* out, size_t cap);

}  // namespace ql
