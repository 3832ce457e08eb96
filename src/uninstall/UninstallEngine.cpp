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
bool IsOwnUninstallEntry(System& sys, const char* key, const char* uninstallDir) {
    Path expected;
    if (!expected.Join(sys, uninstallDir, kInstalledFiles[kFileInstaller])) return false;
    char command[kMaxPath + 8] = "";  // a quoted path of 259 characters and " -z"
    if (!sys.QueryStringLM(key, "UninstallString", command, sizeof command)) return false;
    const size_t len = std::strlen(command);
    if (len >= 3 && std::strcmp(command + len - 3, " -z") == 0) command[len - 3] = '\0';
    UnquoteInPlace(sys, command);
    if (EqualNoCase(sys, command, expected.c_str())) return true;
    // The same file may be named by another path: its short form, a subst or mapped drive.
    // Install.exe still exists at this point, so the two can be compared as files.
    return sys.SameFile(command, expected.c_str());
}

}  // namespace

void RunUninstall(System& sys, const char* uninstallDir) {
    if (uninstallDir == nullptr) uninstallDir = "";
    // Without a folder every name below would be relative to the current directory.
    const bool haveFolder = uninstallDir[0] != '\0';

    Path config;
    const bool haveConfig = haveFolder && config.Join(sys, uninstallDir, kInstalledFiles[kFileSetupIni]);

    // Shortcuts, silently: a missing or undeletable one is nobody's concern now.
    for (const ShortcutPlace& place : kShortcutPlaces) {
        char link[kMaxPath] = "";
        if (haveConfig)
            sys.ReadProfileString(kInstallSection, place.iniKey, "", link, sizeof link, config.c_str());
        if (link[0] != '\0' && IsOwnShortcut(sys, link, place.csidl)) sys.DeleteFile(link);
    }

    // The uninstall entry. A name with a backslash would reach another key, and an empty one the
    // list of every program's entries itself.
    if (haveConfig) {
        char softName[kMaxPath] = "";
        sys.ReadProfileString(kInstallSection, kSoftNameKey, "", softName, sizeof softName,
                              config.c_str());
        if (softName[0] != '\0' && !HasSingleByteChar(sys, softName, '\\')) {
            Str key;
            if (key.Assign(kUninstallKeyParent) && key.Append(softName) &&
                IsOwnUninstallEntry(sys, key.c_str(), uninstallDir))
                sys.DeleteKeyLM(key.c_str());
        }
    }

    // The files, Setup.ini among them only now that every read is done.
    bool allDeleted = true;
    for (const char* name : kInstalledFiles) {
        Path file;
        if (!haveFolder || !file.Join(sys, uninstallDir, name) || !sys.DeleteFile(file.c_str()))
            allDeleted = false;
    }
    if (!allDeleted) sys.MessageBoxById(IDS_CANNOT_DELETE, kMbIconExclamation);
}

}  // namespace ql
