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
// The key name of the uninstall entry below kUninstallKeyParent, recorded under [INSTALL]: the
// software name, or that name and a number where a key of that name is not ours. A record of an
// installer that did not keep it names the key by SOFTNAME alone.
inline constexpr char kEntryKey[] = "ENTRY";

// Parent of every program's uninstall entry, under HKEY_LOCAL_MACHINE.
inline constexpr char kUninstallKeyParent[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The full path below HKEY_LOCAL_MACHINE of the entry named keyName. False for a name that is
// empty, holds a backslash or does not fit.
using EntryKey = char[sizeof kUninstallKeyParent + kMaxPath];
bool EntryKeyOf(System& sys, const char* keyName, EntryKey& key);

// The key names an installation of softName may register under, by index: the name itself (0),
// then the name and " 2" to " 9". RegisterUninstall takes the first that is free or this
// folder's; FindOwnInstallation looks at them all. False when the name does not fit.
constexpr int kEntryNameCount = 9;
using EntryName = char[kMaxPath + 2];
bool EntryNameOf(const char* softName, int index, EntryName& name);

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

// What a step of the record came to: whether the run goes on, and the message the engine shows
// for it (0: none). A step that goes on may still have one: an older link or entry it could not
// remove (said with the exclamation icon; a step that stops says why with the hand).
struct RecordOutcome {
    bool goesOn;
    unsigned message;
};

// True when path is a file that holds the journal's marker.
bool IsOwnJournal(System& sys, const char* path);

// Before Setup.ini (iniPath) is replaced: the journal (journalPath) is made with its marker when
// no journal of ours is there, and what Setup.ini records is settled into it (SettleRecord) where
// our evidence vouches for that record: a journal of ours was there already (a run that was ended
// or stopped), or the entry Setup.ini names is this folder's by its command. Another product's
// Setup.ini is passed over. Goes on, or stops with message IDS_FILE_CREATE_FAILED (the journal
// cannot be made, or a file that is not ours holds its name), IDS_FILE_WRITE_FAILED (it cannot be
// written) or IDS_CANNOT_DELETE (a link or entry it replaced cannot be removed): then nothing has
// been replaced.
RecordOutcome OpenJournal(System& sys, const char* iniPath, const char* journalPath,
                          const char* folder);

// After the run made its links and entry: the journal's record is settled into Setup.ini, and
// the journal goes once Setup.ini holds all of it. Goes on (also when there is no journal, and
// with message IDS_CANNOT_DELETE when an older link or entry could not be removed: everything new
// is made), or stops with message IDS_FILE_WRITE_FAILED; the journal is then kept for the next run
// and the uninstaller.
RecordOutcome CloseJournal(System& sys, const char* iniPath, const char* journalPath,
                           const char* folder);

// The record key by key: where the newer record (newerIni) names something and the older one
// (olderIni) names something else, the newer wins when its link or entry exists and is ours
// (LinkOwner, IsOwnUninstallEntry), and the older one's is then removed if it is ours; otherwise
// the older stays recorded. A key only one of them names is kept. The result is written into
// intoIni where it differs. The message says what failed: IDS_CANNOT_DELETE when an older link or
// entry could not be removed, or a newer link cannot be judged now (the two then stay recorded
// where they were; the settling goes on), IDS_FILE_WRITE_FAILED when a write failed (it stops).
// Either way the two records together still name everything.
RecordOutcome SettleRecord(System& sys, const char* newerIni, const char* olderIni,
                           const char* intoIni, const char* folder);

// Makes the chosen shortcuts, in the order Startup, Programs menu, Desktop: each to target (also
// its icon), named linkName, in the kind's special folder of the current user. Each path is
// recorded under the kind's key of iniPath before its link is saved; a link is not made when the
// record cannot be written (a link no record names could never be removed), when no link object
// can be had, when the special folder cannot be resolved or the path would not fit. Only the
// Startup link passes "-s". Nothing is reported: a link not saved leaves the earlier link of
// its kind in place (CloseJournal).
void MakeShortcuts(System& sys, int startup, int programsMenu, int desktop, const char* target,
                   const char* linkName, const char* iniPath, void* ownerWindow);

// The command the system runs to uninstall: the Install.exe path, in double quotes when it holds a
// blank, then " -z". False (out empty) when it does not fit in cap.
bool BuildUninstallCommand(const char* installExePath, char* out, size_t cap);

struct Registration {
    const char* softwareName;      // DisplayName, and the key name where that key is free or ours
    const char* installFolder;     // InstallLocation
    const char* uninstallCommand;  // BuildUninstallCommand of the copied installer
    const char* appPath;           // the installed application, DisplayIcon
    uint32_t estimatedSizeKb;      // EstimatedSize
};

// Chooses the key: the software name where no key of that name exists or its command names this
// folder's Install.exe (IsOwnUninstallEntry, strict), else the first of the name and " 2" to " 9"
// that is so. Writes INSTALL SOFTNAME and ENTRY (the key name) into iniPath, then creates or opens
// the key and sets its values; QuietUninstallString is the command with " /quiet", DisplayVersion
// and Publisher come from [OTHER] VERSION and PUBLISHER of iniPath (not written when those are
// empty). Stops with message IDS_UNINSTALL_INFO_FAILED when no name is free, when the record or
// the key cannot be made (a key the uninstaller is not told about could never be removed), or when
// the key lacks its name, its command or its quiet command (an entry that cannot uninstall); the
// other values are not examined.
RecordOutcome RegisterUninstall(System& sys, const Registration& reg, const char* iniPath);

// The entry's key name that the record in ini names (ENTRY, or SOFTNAME in an older record).
void ReadEntryName(System& sys, const char* ini, char (&name)[kMaxPath]);

// Removes what the record in iniPath names and is ours: each shortcut of ours (RemoveOwnShortcut)
// and the uninstall entry when it is this folder's installation's (IsOwnUninstallEntry). Nothing
// for a file that records nothing.
void RemoveRecorded(System& sys, const char* iniPath, const char* folder);

// Deletes the recorded shortcut path when it is ours: a file whose name ends in ".lnk", directly
// in the current user's folder of its kind, whose target is the application in folder (or an
// application of that name that is gone, on a drive that answers: the folder was moved), or
// that holds only the start of a link (a save ended by force). Nothing for an empty path or a
// link that is not ours. False when a link of ours could not be deleted, or when a link cannot be
// judged now (the special folder cannot be resolved, no link object can be had, the file is in
// use): it stays recorded.
bool RemoveOwnShortcut(System& sys, const char* path, int csidl, const char* folder);

// Whether something is ours; Unknown when it cannot be judged now.
enum class Owner { No, Yes, Unknown };

// Whether the link at path is ours, as RemoveOwnShortcut judges it.
Owner LinkOwner(System& sys, const char* path, int csidl, const char* folder);

// Deletes the uninstall entry of that key name when IsOwnUninstallEntry says it is the
// installation's in folder. False only when an entry of ours could not be deleted.
bool RemoveOwnEntry(System& sys, const char* keyName, const char* folder);

// Nothing is at path, and its drive answers: a removable disk or network drive that is not there
// now may still hold it. False for a path without a drive letter.
bool AbsentForSure(System& sys, const char* path);

// The entry (key name below kUninstallKeyParent, HKEY_LOCAL_MACHINE) is this installation's only
// on evidence we wrote; a key that does not exist, or has any subkey (another program's tree, which
// Windows 98 SE would delete whole), never is. Its DisplayName "fits" the key name when the key
// name is that name, or that name, a blank and one character (RegisterUninstall's " 2" to " 9").
// The evidence:
// - its UninstallString is our command shape (a path, quoted or without blanks, then exactly
//   " -z") and the path is this folder's Install.exe by any path form (short form, another drive
//   letter for the same file); or, unless strict,
// - the same shape, ending in "\Install.exe", whose file is gone (AbsentForSure), with a
//   DisplayName that fits: this installation before its folder was moved; or
// - UninstallString truly does not exist (not merely of another type, too long or unreadable),
//   the key holds none but the values the installer writes, and its DisplayName fits or is
//   missing: made by a run that was ended before it set the command.
// (Entry::None: there is no key of that name.)
enum class Entry { None, NotOurs, Ours };
Entry EntryOwner(System& sys, const char* keyName, const char* folder, bool strict = false);
inline bool IsOwnUninstallEntry(System& sys, const char* keyName, const char* folder,
                                bool strict = false) {
    return EntryOwner(sys, keyName, folder, strict) == Entry::Ours;
}

// The folder of this machine's installation of softName, for an upgrade in place: the
// InstallLocation of the first entry under that name (or the name and " 2" to " 9") whose
// Install.exe exists and whose command names it (IsOwnUninstallEntry, strict). False, folder
// untouched, otherwise.
bool FindOwnInstallation(System& sys, const char* softName, Path& folder);

}  // namespace ql
