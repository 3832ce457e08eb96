// Path and name editing for the installation: folder-relative paths that are never cut, the
// shell's extension rules, quoting, and the software and link names taken from Setup.ini.
#pragma once
#include <cstddef>

#include "record/Record.h"

namespace ql {

class CodePage;
class Profile;

// The name used when Setup.ini configures none, or one that cannot be used safely.
inline constexpr char kDefaultSoftName[] = "Quillet";

// Start of the extension of the last path component: its last dot, provided that no blank follows
// that dot (the shell does not count a "dot part" with a blank as an extension). Points at the
// terminating NUL when there is no extension.
const char* FindExtension(CodePage& cp, const char* path);

// Cuts the extension off (PathRemoveExtensionA).
void RemoveExtension(CodePage& cp, char* path);

// Replaces the extension by ext, or appends ext when there is none (PathRenameExtensionA).
// False (path unchanged) when the result does not fit in cap.
bool RenameExtension(CodePage& cp, char* path, size_t cap, const char* ext);

// True when name can serve as one file name inside a folder and as the last element of a
// registry key: no path separator, drive colon, wildcard, quote, redirection or control
// character, and with its extension removed more than dots and blanks.
bool IsUsableSoftName(CodePage& cp, const char* name);

// The two names derived from OTHER SOFTNAME of the installed Setup.ini.
struct SoftNames {
    char linkName[260];      // configured name with its extension replaced by ".lnk"; empty when
                             // that does not fit (then no shortcut can be made)
    char softwareName[260];  // configured name without its extension
};

// Reads OTHER SOFTNAME from iniPath and derives both names; an empty or unusable configured name,
// or one whose software name would be empty or longer than a registry key name may be, is
// replaced by "Quillet". The software name is in its profile read-back form (see below).
// (Profile and code page apart: the package builder reads a package's Setup.ini without a
// whole System.)
void ReadSoftNames(Profile& profile, CodePage& cp, const char* iniPath, SoftNames& out);
inline void ReadSoftNames(System& sys, const char* iniPath, SoftNames& out) {
    ReadSoftNames(sys, sys, iniPath, out);
}

// The longest name of one registry key.
constexpr size_t kMaxKeyNameLength = 255;

// Cuts value to the string that the profile reader gives back after it was written: no blanks
// or tabs around it and no pair of matching quotes enclosing it.
void ProfileReadBackForm(char* value);

}  // namespace ql
