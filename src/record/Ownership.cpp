// What is ours: the evidence by which a recorded shortcut or uninstall entry is removed, and
// nothing else is.
#include <cstring>

#include "base/MbText.h"
#include "base/Path.h"
#include "base/Str.h"
#include "package/Payload.h"
#include "record/Record.h"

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

// The path of our command shape, BuildUninstallCommand's: a path in double quotes, or one with
// no blank, then exactly " -z". False for any other command: arguments of another uninstaller,
// "MsiExec.exe /X{...}", a quote inside the path.
bool OwnCommandPath(System& sys, const char* command, char* path, size_t cap) {
    size_t n = std::strlen(command);
    if (n < 3 || std::strcmp(command + n - 3, " -z") != 0) return false;
    n -= 3;
    const bool quoted = n >= 2 && command[0] == '"' && command[n - 1] == '"';
    if (quoted) ++command, n -= 2;
    if (n == 0 || n >= cap) return false;
    std::memcpy(path, command, n);
    path[n] = '\0';
    return !HasSingleByteChar(sys, path, '"') && (quoted || !HasSingleByteChar(sys, path, ' '));
}

// The same file by any path form: letter case, the short form, a subst or mapped drive.
// Install.exe still exists when this is asked, so the two short forms can be compared, and where
// the system gives none, the two files.
bool SameInstaller(System& sys, const char* path, const char* expected) {
    if (EqualNoCase(sys, path, expected)) return true;
    char shortPath[kMaxPath], shortExpected[kMaxPath];
    if (sys.GetShortPathName(path, shortPath, sizeof shortPath) &&
        sys.GetShortPathName(expected, shortExpected, sizeof shortExpected) &&
        EqualNoCase(sys, shortPath, shortExpected))
        return true;
    return sys.SameFile(path, expected);
}

// Deleted, or there was nothing to delete.
bool Gone(const Status& deleted) { return deleted || deleted.NotFound(); }

// Whether the entry's DisplayName is the recorded name (NotFound when there is none).
RegRead DisplayNameIs(System& sys, const char* key, const char* softName, bool& same) {
    char name[kMaxPath];
    const RegRead r = sys.QueryStringLM(key, kEntryValues[kValueDisplayName], name, sizeof name);
    same = r == RegRead::Ok && std::strcmp(name, softName) == 0;
    return r;
}

// Whether the key holds no value but those the installer writes.
bool HoldsOnlyOurValues(System& sys, const char* key) {
    for (uint32_t index = 0; index <= kEntryValueCount; ++index) {
        char name[kMaxPath];
        const RegRead r = sys.EnumValueNameLM(key, index, name, sizeof name);
        if (r == RegRead::NotFound) return true;
        if (r != RegRead::Ok) return false;
        bool known = false;
        for (const char* ours : kEntryValues) known = known || EqualNoCase(sys, name, ours);
        if (!known) return false;
    }
    return false;  // more values than the installer writes
}

}  // namespace

bool IsOwnUninstallEntry(System& sys, const char* key, const char* folder, const char* softName) {
    const char* const installer = kInstalledFiles[kFileInstaller];
    Path expected;
    if (!expected.Join(sys, folder, installer)) return false;
    char command[kMaxPath + 8];  // a quoted path of 259 characters and " -z"
    const RegRead r =
        sys.QueryStringLM(key, kEntryValues[kValueUninstallString], command, sizeof command);
    bool sameName = false;
    if (r == RegRead::Ok) {
        char path[kMaxPath];
        if (!OwnCommandPath(sys, command, path, sizeof path)) return false;
        if (SameInstaller(sys, path, expected.c_str())) return true;
        // Moved or renamed since: our Install.exe at a path where nothing is any more, under the
        // name this installation recorded.
        const char* name = FindLastOf(sys, path, "\\");
        if (!name || !EqualNoCase(sys, name + 1, installer)) return false;
        if (sys.GetFileAttributes(path) != kInvalidFileAttributes) return false;
        const uint32_t why = sys.GetLastError();
        if (why != kErrorFileNotFound && why != kErrorPathNotFound) return false;
        DisplayNameIs(sys, key, softName, sameName);
        return sameName;
    }
    // Half made by a run ended before it set the command: the value is truly absent, and
    // nothing in the key is anyone else's.
    if (r != RegRead::NotFound || !HoldsOnlyOurValues(sys, key)) return false;
    const RegRead name = DisplayNameIs(sys, key, softName, sameName);
    return sameName || name == RegRead::NotFound;
}

bool FindOwnInstallation(System& sys, const char* softName, Path& folder) {
    // The folder the entry names, taken only on the evidence of IsOwnUninstallEntry's first rule
    // (our command naming that folder's Install.exe), and only while that Install.exe is there.
    char key[sizeof kUninstallKeyParent + kMaxPath], location[kMaxPath];
    Path installer;
    if (softName[0] == '\0' || HasSingleByteChar(sys, softName, '\\') ||
        !CopyStr(key, sizeof key, kUninstallKeyParent) || !AppendStr(key, sizeof key, softName) ||
        sys.QueryStringLM(key, kEntryValues[kValueInstallLocation], location, sizeof location) !=
            RegRead::Ok ||
        !installer.Join(sys, location, kInstalledFiles[kFileInstaller]))
        return false;
    const uint32_t attributes = sys.GetFileAttributes(installer.c_str());
    return attributes != kInvalidFileAttributes && !(attributes & kAttrDirectory) &&
           IsOwnUninstallEntry(sys, key, location, softName) && folder.Assign(location);
}

bool RemoveOwnShortcut(System& sys, const char* path, int csidl) {
    return path[0] == '\0' || !IsOwnShortcut(sys, path, csidl) || Gone(sys.DeleteFile(path));
}

// A name with a backslash would reach another key, and an empty one the list of every program's
// entries itself.
bool RemoveOwnEntry(System& sys, const char* softName, const char* folder) {
    char key[sizeof kUninstallKeyParent + kMaxPath];
    if (softName[0] == '\0' || HasSingleByteChar(sys, softName, '\\') ||
        !CopyStr(key, sizeof key, kUninstallKeyParent) || !AppendStr(key, sizeof key, softName) ||
        !IsOwnUninstallEntry(sys, key, folder, softName))
        return true;
    return Gone(sys.DeleteKeyLM(key));
}

void RemoveRecorded(System& sys, const char* iniPath, const char* folder) {
    // Shortcuts, silently: a missing or undeletable one is nobody's concern now.
    for (const ShortcutPlace& place : kShortcutPlaces) {
        char link[kMaxPath] = "";
        sys.ReadProfileString(kInstallSection, place.iniKey, "", link, sizeof link, iniPath);
        RemoveOwnShortcut(sys, link, place.csidl);
    }
    char softName[kMaxPath] = "";
    sys.ReadProfileString(kInstallSection, kSoftNameKey, "", softName, sizeof softName, iniPath);
    RemoveOwnEntry(sys, softName, folder);
}

}  // namespace ql
