// Cleaning of the configured folder name, aware of double-byte code pages.
#include "package/FolderName.h"
#include "base/MbText.h"

#include "base/Str.h"
#include "install/InstallNames.h"
#include "platform/System.h"

namespace ql {

// The characters the cleaning turns into blanks. Control characters are not allowed in a file
// name either; a blank serves the user better than a folder that cannot be made.
static bool IsForbiddenInName(char c) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
    switch (c) {
    case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

// Applies fn to every single-byte character of s, stepping over double-byte characters. A lead
// byte at the very end (a cut character) is dropped: a backslash and a file name appended to
// the folder later would become its trail byte, so "abc" + lead + "\quillet.exe" would be
// one component and name a file beside the folder instead of one inside it.
template <class Fn>
static void ForEachSingleByte(System& sys, char* s, Fn fn) {
    for (char* p = s; *p; ++p) {
        if (sys.IsDBCSLeadByte(static_cast<unsigned char>(*p))) {
            if (p[1] == '\0') {
                *p = '\0';
                break;
            }
            ++p;  // the trail byte belongs to this character
            continue;
        }
        fn(*p);
    }
}

bool CleanFolderName(System& sys, char* name) {
    ForEachSingleByte(sys, name, [](char& c) {
        if (IsForbiddenInName(c)) c = ' ';
    });
    ForEachSingleByte(sys, name, [](char& c) {
        if (c == '\\') c = ';';
    });
    // Windows drops trailing blanks and dots from the last component of a path only: the folder
    // would be made as "Quillet" while every path composed from "Quillet " kept the blank inside,
    // and name nothing.
    TrimTrailingMb(sys, name, " .");
    return name[0] != '\0';
}

bool ComposeDefaultFolder(System& sys, const char* programFiles, char* name, char* folder,
                          size_t cap) {
    if (!CopyStr(folder, cap, programFiles)) return false;
    if (!CleanFolderName(sys, name)) return true;
    char composed[kMaxPath * 2];
    if (!CopyStr(composed, sizeof composed, folder) || !AddBackslashMb(sys, composed, sizeof composed) ||
        !AppendStr(composed, sizeof composed, name))
        return true;
    if (!CopyStr(folder, cap, composed)) return CopyStr(folder, cap, programFiles);
    return true;
}

}  // namespace ql
