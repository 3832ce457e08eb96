// Cleaning of the configured folder name, aware of double-byte code pages.
#include "package/FolderName.h"
#include "base/MbText.h"

#include "base/Path.h"
#include "platform/System.h"

namespace ql {

bool CleanFolderName(CodePage& cp, char* name) {
    // A lead byte cut off at the end would take the backslash appended later as its trail byte,
    // so "abc" + lead + "\quillet.exe" would name a file beside the folder instead of inside it.
    DropCutLeadByte(cp, name);
    // Each character a name cannot hold becomes a blank, which serves the user better than a
    // folder that cannot be made; a backslash becomes ';', so the name stays one component.
    ForEachSingleByte(cp, name, [](char& c) {
        if (c == '\\')
            c = ';';
        else if (IsForbiddenInFileName(static_cast<unsigned char>(c)))
            c = ' ';
    });
    // Windows drops trailing blanks and dots from the last component of a path only: the folder
    // would be made as "Quillet" while every path composed from "Quillet " kept the blank inside,
    // and name nothing.
    TrimTrailingMb(cp, name, " .");
    return name[0] != '\0';
}

bool ComposeDefaultFolder(CodePage& cp, const char* programFiles, char* name, char* folder,
                          size_t cap) {
    if (!CopyStr(folder, cap, programFiles)) return false;
    if (!CleanFolderName(cp, name)) return true;
    Path composed;
    if (!composed.Join(cp, programFiles, name) || !CopyStr(folder, cap, composed.c_str()))
        return CopyStr(folder, cap, programFiles);
    return true;
}

}  // namespace ql
