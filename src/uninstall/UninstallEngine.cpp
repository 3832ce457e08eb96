// The uninstallation run behind the uninstall page's EXECUTE button.
#include "uninstall/UninstallEngine.h"

#include "base/MbText.h"
#include "base/Path.h"
#include "base/Str.h"
#include "install/InstallNames.h"
#include "install/Shortcuts.h"
#include "package/Payload.h"
#include "resource.h"

namespace ql {

namespace {

// A recorded shortcut is ours only when it is a ".lnk" file directly in the current user's
// special folder of its kind; anything else (another folder, another kind of file) may be a file
// the user who edited Setup.ini wants gone. A name without a separator cannot leave the folder,
// so dots inside it ("Quillet... Pro.lnk") are harmless.
bool IsOwnShortcut(System& sys, const char* path, int csidl) {
    char folder[kMaxPath] = "";
    if (!sys.GetSpecialFolderPath(csidl, folder, sizeof folder) || folder[0] == '\0') return false;
    if (!AddBackslashMb(sys, folder, sizeof folder)) return false;
    if (!StartsWithNoCase(sys, path, folder)) return false;
    const char* name = path + std::strlen(folder);
    if (name[0] == '\0') return false;
    // ".lnk" must be four characters of their own, not the end of a double-byte character.
    return !FindLastOf(sys, name, "\\/:") && EndsWithNoCase(sys, name, ".lnk");
}

// The entry is this installation's when its UninstallString starts this folder's Install.exe, by
// whatever path; another installation registered under the same name keeps its entry.
bool IsOwnUninstallEntry(System& sys, const char* key, const char* folder, const char* softName) {
    Path expected;
    if (!expected.Join(sys, folder, kInstalledFiles[kFileInstaller])) return false;
    char command[kMaxPath + 8] = "";  // a quoted path of 259 characters and " -z"
    const bool hasCommand = sys.QueryStringLM(key, "UninstallString", command, sizeof command);
    const size_t len = std::strlen(command);
    if (len >= 3 && std::strcmp(command + len - 3, " -z") == 0) command[len - 3] = '\0';
    UnquoteInPlace(sys, command);
    if (EqualNoCase(sys, command, expected.c_str())) return true;
    // The same file may be named by another path: its short form, a subst or mapped drive.
    // Install.exe still exists at this point, so the two short forms can be compared, and where
    // the system gives none, the two files.
    char shortCommand[kMaxPath], shortExpected[kMaxPath];
    if (command[0] && sys.GetShortPathName(command, shortCommand, sizeof shortCommand) &&
        sys.GetShortPathName(expected.c_str(), shortExpected, sizeof shortExpected) &&
        EqualNoCase(sys, shortCommand, shortExpected))
        return true;
    if (command[0] && sys.SameFile(command, expected.c_str())) return true;
    // An entry whose program is gone and which bears the recorded name is the one this
    // installation made before its folder was moved; one without a command, and with that name
    // or none, was half made by a run that was ended by force. Neither is another program's
    // working entry.
    char displayName[kMaxPath] = "";
    const bool hasName = sys.QueryStringLM(key, "DisplayName", displayName, sizeof displayName);
    return hasCommand ? sys.GetFileAttributes(command) == kInvalidFileAttributes && hasName &&
                            std::strcmp(displayName, softName) == 0
                      : !hasName || std::strcmp(displayName, softName) == 0;
}

}  // namespace

void RemoveOwnShortcut(System& sys, const char* path, int csidl) {
    if (path[0] != '\0' && IsOwnShortcut(sys, path, csidl)) sys.DeleteFile(path);
}

// A name with a backslash would reach another key, and an empty one the list of every program's
// entries itself.
void RemoveOwnEntry(System& sys, const char* softName, const char* folder) {
    char key[sizeof kUninstallKeyParent + kMaxPath];
    if (softName[0] != '\0' && !HasSingleByteChar(sys, softName, '\\') &&
        CopyStr(key, sizeof key, kUninstallKeyParent) && AppendStr(key, sizeof key, softName) &&
        IsOwnUninstallEntry(sys, key, folder, softName))
        sys.DeleteKeyLM(key);
}

void RunUninstall(System& sys, const char* uninstallDir) {
    if (uninstallDir == nullptr) uninstallDir = "";
    // Without a folder every name below would be relative to the current directory.
    const bool haveFolder = uninstallDir[0] != '\0';

    // The record is Setup.ini's, and that of the copy an installation keeps while it replaces
    // Setup.ini, when one was ended meanwhile.
    // (A path that does not fit stays empty.)
    Path records[2];
    if (haveFolder) {
        records[0].Join(sys, uninstallDir, kInstalledFiles[kFileSetupIni]);
        records[1].Join(sys, uninstallDir, kRecordCopyName);
    }

    for (const Path& config : records) {
        if (config.empty()) continue;
        // Shortcuts, silently: a missing or undeletable one is nobody's concern now.
        for (const ShortcutPlace& place : kShortcutPlaces) {
            char link[kMaxPath] = "";
            sys.ReadProfileString(kInstallSection, place.iniKey, "", link, sizeof link,
                                  config.c_str());
            RemoveOwnShortcut(sys, link, place.csidl);
        }
        // The uninstall entry.
        char softName[kMaxPath] = "";
        sys.ReadProfileString(kInstallSection, kSoftNameKey, "", softName, sizeof softName,
                              config.c_str());
        RemoveOwnEntry(sys, softName, uninstallDir);
    }

    // The files, Setup.ini among them only now that every read is done. The kept record exists
    // only after an installation that was ended; it goes before Install.exe, without which the
    // uninstallation could not be started again.
    sys.DeleteFile(records[1].c_str());  // (an empty path names no file)
    bool allDeleted = true;
    for (const char* name : kInstalledFiles) {
        Path file;
        if (!haveFolder || !file.Join(sys, uninstallDir, name) || !sys.DeleteFile(file.c_str()))
            allDeleted = false;
    }
    if (!allDeleted) sys.MessageBoxById(IDS_CANNOT_DELETE, kMbIconExclamation);
}

}  // namespace ql
