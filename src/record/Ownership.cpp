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

// The same file by any path form: letter case, the short form, a subst or mapped drive.
// The file still exists when this is asked, so the two short forms can be compared, and where
// the system gives none, the two files.
bool SameFileByAnyName(System& sys, const char* path, const char* expected) {
    if (EqualNoCase(sys, path, expected)) return true;
    char shortPath[kMaxPath], shortExpected[kMaxPath];
    if (sys.GetShortPathName(path, shortPath, sizeof shortPath) &&
        sys.GetShortPathName(expected, shortExpected, sizeof shortExpected) &&
        EqualNoCase(sys, shortPath, shortExpected))
        return true;
    return sys.SameFile(path, expected);
}

// path is this installation's file of that name in folder.
bool InFolder(System& sys, const char* path, const char* folder, const char* name) {
    Path expected;
    return expected.Join(sys, folder, name) && SameFileByAnyName(sys, path, expected.c_str());
}

// path is a file of that name that is gone for sure: this installation's before its folder was
// moved, when the rest of the evidence agrees.
bool MovedAway(System& sys, const char* path, const char* name) {
    const char* last = FindLastOf(sys, path, "\\");
    return last && EqualNoCase(sys, last + 1, name) && AbsentForSure(sys, path);
}

}  // namespace

// A recorded shortcut is ours only on evidence: a ".lnk" file directly in the current user's
// special folder of its kind (anything else may be a file the user who edited Setup.ini wants
// gone) whose target is this installation's application (a user's link of the same name, or
// another installation's, points elsewhere; a file that is no link has no target). A name without
// a separator cannot leave the folder, so dots inside it ("Quillet... Pro.lnk") are harmless.
Owner LinkOwner(System& sys, const char* path, int csidl, const char* folder) {
    char place[kMaxPath] = "";
    if (!sys.GetSpecialFolderPath(csidl, place, sizeof place) || place[0] == '\0')
        return Owner::Unknown;
    if (!AddBackslashMb(sys, place, sizeof place) || !StartsWithNoCase(sys, path, place))
        return Owner::No;
    const char* name = path + std::strlen(place);
    // ".lnk" must be four characters of their own, not the end of a double-byte character.
    if (name[0] == '\0' || FindLastOf(sys, name, "\\/:") || !EndsWithNoCase(sys, name, ".lnk"))
        return Owner::No;
    std::unique_ptr<ShellLink> link;
    if (!sys.CreateShellLink(link)) return Owner::Unknown;
    char target[kMaxPath];
    const char* app = kInstalledFiles[kFileApp];
    // A file that is no link, or none at all, is not ours, unless it is the start of a link cut
    // short: our save ended by force (the record names the path before the save begins) leaves
    // an empty file or the first bytes of one. One that cannot be read now (in use) cannot be
    // judged.
    if (const Status read = link->ReadTarget(path, target, sizeof target); !read) {
        if (read.error() != kErrorGenFailure) return read.NotFound() ? Owner::No : Owner::Unknown;
        unsigned char start[sizeof kShellLinkStart];
        uint32_t got = 0;
        std::unique_ptr<ReadableFile> file;
        if (!sys.OpenForRead(path, file) || !file->Read(start, sizeof start, got)) return Owner::No;
        return std::memcmp(start, kShellLinkStart, got) == 0 ? Owner::Yes : Owner::No;
    }
    return InFolder(sys, target, folder, app) || MovedAway(sys, target, app) ? Owner::Yes
                                                                             : Owner::No;
}

namespace {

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

// Deleted, or there was nothing to delete.
bool Gone(const Status& deleted) { return deleted || deleted.NotFound(); }

// Whether the entry's DisplayName fits its key name (NotFound when there is none).
RegRead DisplayNameFits(System& sys, const char* key, const char* keyName, bool& fits) {
    char name[kMaxPath];
    const RegRead r = sys.QueryStringLM(key, kEntryValues[kValueDisplayName], name, sizeof name);
    const char* rest = keyName + std::strlen(name);
    fits = r == RegRead::Ok && StartsWithNoCase(sys, keyName, name) &&
           (!rest[0] || (rest[0] == ' ' && rest[1] && !rest[2]));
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

// An empty name would reach the list of every program's entries itself, and one with a backslash
// another key.
bool EntryKeyOf(System& sys, const char* keyName, EntryKey& key) {
    return keyName[0] != '\0' && !HasSingleByteChar(sys, keyName, '\\') &&
           CopyStr(key, sizeof key, kUninstallKeyParent) && AppendStr(key, sizeof key, keyName);
}

bool AbsentForSure(System& sys, const char* path) {
    uint32_t attributes;
    const Status probe = sys.GetFileAttributes(path, attributes);
    const char root[4] = {path[0], ':', '\\', '\0'};
    return probe.NotFound() && path[1] == ':' && IsFolder(sys, root);
}

Entry EntryOwner(System& sys, const char* keyName, const char* folder, bool strict) {
    EntryKey key;
    bool subkeys = true;
    if (!EntryKeyOf(sys, keyName, key)) return Entry::NotOurs;
    const RegRead there = sys.HasSubkeysLM(key, subkeys);
    if (there == RegRead::NotFound) return Entry::None;
    if (there != RegRead::Ok || subkeys) return Entry::NotOurs;
    char command[kMaxPath + 8];  // a quoted path of 259 characters and " -z"
    const RegRead r =
        sys.QueryStringLM(key, kEntryValues[kValueUninstallString], command, sizeof command);
    bool fits = false;
    if (r == RegRead::Ok) {
        const char* installer = kInstalledFiles[kFileInstaller];
        char path[kMaxPath];
        if (!OwnCommandPath(sys, command, path, sizeof path)) return Entry::NotOurs;
        if (InFolder(sys, path, folder, installer)) return Entry::Ours;
        // Moved or renamed since: our Install.exe at a path where nothing is any more, under a
        // name that fits.
        if (!strict && MovedAway(sys, path, installer)) DisplayNameFits(sys, key, keyName, fits);
    } else if (!strict && r == RegRead::NotFound && HoldsOnlyOurValues(sys, key)) {
        // Half made by a run ended before it set the command: the value is truly absent, and
        // nothing in the key is anyone else's.
        fits = DisplayNameFits(sys, key, keyName, fits) == RegRead::NotFound || fits;
    }
    return fits ? Entry::Ours : Entry::NotOurs;
}

bool EntryNameOf(const char* softName, int index, EntryName& name) {
    if (!CopyStr(name, kMaxPath, softName)) return false;
    if (index > 0) {
        const size_t n = std::strlen(name);
        name[n] = ' ';
        name[n + 1] = static_cast<char>('1' + index);
        name[n + 2] = '\0';
    }
    return true;
}

bool FindOwnInstallation(System& sys, const char* softName, Path& folder) {
    // The folder an entry of that software name names (under the name itself, or the name and a
    // number, RegisterUninstall's), taken only on the evidence of IsOwnUninstallEntry's first
    // rule (our command naming that folder's Install.exe), and only while that Install.exe is
    // there.
    EntryName name;
    char location[kMaxPath];
    for (int i = 0; i < kEntryNameCount && EntryNameOf(softName, i, name); ++i) {
        EntryKey key;
        Path installer;
        if (EntryKeyOf(sys, name, key) &&
            sys.QueryStringLM(key, kEntryValues[kValueInstallLocation], location,
                              sizeof location) == RegRead::Ok &&
            installer.Join(sys, location, kInstalledFiles[kFileInstaller])) {
            const uint32_t attributes = sys.GetFileAttributes(installer.c_str());
            if (attributes != kInvalidFileAttributes && !(attributes & kAttrDirectory) &&
                IsOwnUninstallEntry(sys, name, location, true))
                return folder.Assign(location);
        }
    }
    return false;
}

bool RemoveOwnShortcut(System& sys, const char* path, int csidl, const char* folder) {
    if (path[0] == '\0') return true;
    switch (LinkOwner(sys, path, csidl, folder)) {
    case Owner::Yes: return Gone(sys.DeleteFile(path));
    case Owner::Unknown: return false;
    default: return true;
    }
}

bool RemoveOwnEntry(System& sys, const char* keyName, const char* folder) {
    EntryKey key;
    if (!IsOwnUninstallEntry(sys, keyName, folder) || !EntryKeyOf(sys, keyName, key)) return true;
    return Gone(sys.DeleteKeyLM(key));
}

void ReadEntryName(System& sys, const char* ini, char (&name)[kMaxPath]) {
    sys.ReadProfileString(kInstallSection, kEntryKey, "", name, sizeof name, ini);
    if (!name[0]) sys.ReadProfileString(kInstallSection, kSoftNameKey, "", name, sizeof name, ini);
}

}  // namespace ql
