// The installation record: what an installation made (its shortcuts and its uninstall entry),
// written into the installed Setup.ini before it is made, carried across runs, and the evidence
// by which the uninstaller tells what is ours from what is not. Both engines use this module;
// it is the one place that knows the record's names and rules.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/System.h"

namespace ql {

// Section of the installed Setup.ini where the record lives.
inline constexpr char kInstallSection[] = "INSTALL";
// The key of the software name: configured under [OTHER], recorded under [INSTALL].
inline constexpr char kSoftNameKey[] = "SOFTNAME";

// Parent of every program's uninstall entry, under HKEY_LOCAL_MACHINE.
inline constexpr char kUninstallKeyParent[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The values of an uninstall entry, all that the installer writes there.
enum EntryValue {
    kValueDisplayName,
    kValueUninstallString,
    kValueDisplayIcon,
    kValueInstallLocation,
    kValueEstimatedSize,
    kValueNoModify,
    kValueNoRepair,
    kValueQuietUninstallString,
    kValueDisplayVersion,  // from the package's Setup.ini, [OTHER] VERSION=
    kValuePublisher,       // [OTHER] PUBLISHER=
    kEntryValueCount
};
inline constexpr const char* kEntryValues[kEntryValueCount] = {
    "DisplayName", "UninstallString", "DisplayIcon",          "InstallLocation", "EstimatedSize",
    "NoModify",    "NoRepair",        "QuietUninstallString", "DisplayVersion",  "Publisher"};

enum class ShortcutKind { Startup, Programs, Desktop };

// Where each kind of shortcut goes and the key that records it, in the order of ShortcutKind.
struct ShortcutPlace {
    int csidl;
    const char* iniKey;
};
inline constexpr ShortcutPlace kShortcutPlaces[3] = {
    {kCsidlStartup, "STARTUP"}, {kCsidlPrograms, "PROGRAM"}, {kCsidlDesktopDirectory, "DESKTOP"}};

// The journal: the record of earlier runs, kept beside Setup.ini while a run replaces that file
// with the package's copy and makes its own links and entry. Its name is one nobody else would
// give a file, and it is ours only when it holds the marker below: a file of that name without
// the marker is never read, written or deleted.
inline constexpr char kJournalName[] = "~ql-rec.jnl";
inline constexpr char kJournalMarkerSection[] = "QUILLET-JOURNAL";
inline constexpr char kJournalMarkerKey[] = "WRITER";
inline constexpr char kJournalMarkerValue[] = "Quillet installer, installation record";

// True when path is a file that holds the journal's marker.
bool IsOwnJournal(System& sys, const char* path);

// Before Setup.ini (iniPath) is replaced: what it records goes into the journal (journalPath),
// which is made with its marker when Setup.ini records anything and no journal of ours is there
// yet. A journal left by a run that was ended or stopped is settled against Setup.ini (see
// SettleRecord). Returns 1, or 0 after message 1027 (the journal cannot be made, or a file that
// is not ours holds its name), 1028 (it cannot be written) or 520 (a link or entry it replaced
// cannot be removed): then nothing has been replaced.
int OpenJournal(System& sys, const char* iniPath, const char* journalPath, const char* folder);

// After the run made its links and entry: the journal's record is settled into Setup.ini, and
// the journal goes once Setup.ini holds all of it. Returns 1 (also when there is no journal), or
// 0 after SettleRecord's message, the journal then kept for the next run and the uninstaller.
int CloseJournal(System& sys, const char* iniPath, const char* journalPath, const char* folder);

// The record key by key: where the newer record (newerIni) names something and the older one
// (olderIni) names something else, the newer wins when its link or entry exists, and the older
// one's is then removed if it is ours; otherwise the older stays recorded. A key only one of them
// names is kept. The result is written into intoIni where it differs. Returns 0, or the message
// for what failed: 520 when an older link or entry could not be removed (it then stays recorded
// in intoIni as it was), 1028 when a write failed. Either way the two records together still
// name everything.
unsigned SettleRecord(System& sys, const char* newerIni, const char* olderIni, const char* intoIni,
                      const char* folder);

// Makes one shortcut to target (also its icon) named linkName in the kind's special folder of the
// current user. The path is recorded under the kind's key of iniPath before the link is saved;
// nothing is made when the record cannot be written (a link no record names could never be
// removed), when no link object can be had, when the special folder cannot be resolved or the
// path would not fit. Only the Startup link passes "-s". A failed save is not reported: the
// earlier link of that kind stays then (CloseJournal). Shows no message; true when recorded.
bool MakeShortcut(System& sys, ShortcutKind kind, const char* target, const char* linkName,
                  const char* iniPath, void* ownerWindow);

// The chosen shortcuts, in the order Startup, Programs menu, Desktop.
void MakeShortcuts(System& sys, int startup, int programsMenu, int desktop, const char* target,
                   const char* linkName, const char* iniPath, void* ownerWindow);

// The command the system runs to uninstall: the Install.exe path, in double quotes when it holds a
// blank, then " -z". False (out empty) when it does not fit in cap.
bool BuildUninstallCommand(const char* installExePath, char* out, size_t cap);

struct Registration {
    const char* softwareName;      // key name below kUninstallKeyParent and DisplayName
    const char* installFolder;     // InstallLocation
    const char* uninstallCommand;  // BuildUninstallCommand of the copied installer
    const char* appPath;           // the installed application, DisplayIcon
    uint32_t estimatedSizeKb;      // EstimatedSize
};

// Writes INSTALL SOFTNAME into iniPath, then creates or opens the uninstall key and sets its
// values; QuietUninstallString is the command with " /quiet", DisplayVersion and Publisher come
// from [OTHER] VERSION and PUBLISHER of iniPath (not written when those are empty). Shows message
// 1032 and returns 0 when the record or the key cannot be made (a key the uninstaller is not told
// about could never be removed), or when the key lacks its name or its command (an entry in the
// list that cannot uninstall); the other values are not examined. Returns 1 otherwise.
int RegisterUninstall(System& sys, const Registration& reg, const char* iniPath);

// Removes what the record in iniPath names and is ours: each shortcut that is a ".lnk" file
// directly in the current user's folder of its kind, and the uninstall entry when it is this
// folder's installation's (IsOwnUninstallEntry). Nothing for a file that records nothing.
void RemoveRecorded(System& sys, const char* iniPath, const char* folder);

// Deletes the recorded shortcut path when it is ours. Nothing for an empty path. False only when
// an existing link of ours could not be deleted.
bool RemoveOwnShortcut(System& sys, const char* path, int csidl);

// Deletes the uninstall entry recorded as softName when IsOwnUninstallEntry says it is the
// installation's in folder. Nothing for an empty name or one that would reach another key.
// False only when an entry of ours could not be deleted.
bool RemoveOwnEntry(System& sys, const char* softName, const char* folder);

// The entry (key below HKEY_LOCAL_MACHINE) is this installation's only on evidence we wrote:
// - its UninstallString is our command shape (a path, quoted or without blanks, then exactly
//   " -z") and the path is this folder's Install.exe by any path form (short form, another drive
//   letter for the same file); or
// - the same shape, ending in "\Install.exe", whose file is gone, with the recorded name as its
//   DisplayName: this installation before its folder was moved; or
// - UninstallString truly does not exist (not merely of another type, too long or unreadable),
//   the key holds none but the values the installer writes, and its DisplayName is the recorded
//   name or missing: made by a run that was ended before it set the command.
bool IsOwnUninstallEntry(System& sys, const char* key, const char* folder, const char* softName);

// The folder of this machine's installation of softName, for an upgrade in place: the entry's
// InstallLocation, when its Install.exe exists and IsOwnUninstallEntry says the entry is that
// folder's installation. False, folder untouched, otherwise.
bool FindOwnInstallation(System& sys, const char* softName, Path& folder);

}  // namespace ql
