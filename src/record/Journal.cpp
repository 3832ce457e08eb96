// The record carried across runs: the journal kept while Setup.ini is replaced, and the settling
// of an older record against a newer one.
#include <cstring>

#include "base/MbText.h"
#include "base/Str.h"
#include "record/Record.h"
#include "resource.h"

namespace ql {

namespace {

// The record's keys: one per shortcut kind, then the entry's key name.
constexpr int kShortcutKinds = sizeof kShortcutPlaces / sizeof kShortcutPlaces[0];
constexpr int kEntryIndex = kShortcutKinds;
constexpr int kRecordKeys = kShortcutKinds + 1;

const char* RecordKey(int i) { return i < kShortcutKinds ? kShortcutPlaces[i].iniKey : kEntryKey; }

void ReadRecord(System& sys, const char* ini, int i, char (&value)[kMaxPath]) {
    value[0] = '\0';
    if (!ini) return;
    if (i == kEntryIndex) return ReadEntryName(sys, ini, value);
    sys.ReadProfileString(kInstallSection, RecordKey(i), "", value, sizeof value, ini);
}

// Whether what the record names under key i exists now and is ours: a link to this
// installation's application, or an uninstall entry that is this installation's (only a link may
// be Unknown).
Owner Made(System& sys, int i, const char* value, const char* folder) {
    if (i < kShortcutKinds) return LinkOwner(sys, value, kShortcutPlaces[i].csidl, folder);
    return IsOwnUninstallEntry(sys, value, folder) ? Owner::Yes : Owner::No;
}

bool Remove(System& sys, int i, const char* value, const char* folder) {
    return i < kShortcutKinds ? RemoveOwnShortcut(sys, value, kShortcutPlaces[i].csidl, folder)
                              : RemoveOwnEntry(sys, value, folder);
}

}  // namespace

bool IsOwnJournal(System& sys, const char* path) {
    char marker[sizeof kJournalMarkerValue + 1] = "";
    sys.ReadProfileString(kJournalMarkerSection, kJournalMarkerKey, "", marker, sizeof marker,
                          path);
    return std::strcmp(marker, kJournalMarkerValue) == 0;
}

RecordOutcome SettleRecord(System& sys, const char* newerIni, const char* olderIni,
                           const char* intoIni, const char* folder) {
    unsigned failure = 0;
    for (int i = 0; i < kRecordKeys; ++i) {
        char newer[kMaxPath], older[kMaxPath], into[kMaxPath];
        ReadRecord(sys, newerIni, i, newer);
        ReadRecord(sys, olderIni, i, older);
        ReadRecord(sys, intoIni, i, into);
        const char* result = newer[0] ? newer : older;
        if (newer[0] && older[0] && !EqualNoCase(sys, newer, older)) {
            // The newer link or entry replaces the older one only once it exists and is ours; the
            // older one goes after that, so that the user is never left with neither. One that
            // cannot go, or a newer one that cannot be judged now, stays recorded where it is,
            // and the settling is to be tried again.
            const Owner made = Made(sys, i, newer, folder);
            if (made == Owner::No) {
                result = older;
            } else if (made == Owner::Unknown || !Remove(sys, i, older, folder)) {
                if (!failure) failure = IDS_CANNOT_DELETE;
                continue;
            }
        }
        if (std::strcmp(result, into) != 0 &&
            !sys.WriteProfileString(kInstallSection, RecordKey(i), result, intoIni) && !failure)
            failure = IDS_FILE_WRITE_FAILED;
    }
    return {failure != IDS_FILE_WRITE_FAILED, failure};
}

void RemoveRecorded(System& sys, const char* iniPath, const char* folder) {
    // Silently: what cannot go is nobody's concern now.
    for (int i = 0; i < kRecordKeys; ++i) {
        char value[kMaxPath];
        ReadRecord(sys, iniPath, i, value);
        Remove(sys, i, value, folder);
    }
}

RecordOutcome OpenJournal(System& sys, const char* iniPath, const char* journalPath,
                          const char* folder) {
    const uint32_t attributes = sys.GetFileAttributes(journalPath);
    bool vouched = true;  // Setup.ini was written beside a journal of ours
    if (attributes != kInvalidFileAttributes) {
        // Someone else's file under our journal's name is left as it is, and so is the run.
        if ((attributes & kAttrDirectory) || !IsOwnJournal(sys, journalPath)) {
            return {false, IDS_FILE_CREATE_FAILED};
        }
    } else {
        // Made at every run, even with nothing to keep aside yet: a run ended before its entry
        // exists then leaves the evidence that the links Setup.ini records are ours.
        char name[kMaxPath];
        ReadEntryName(sys, iniPath, name);
        vouched = IsOwnUninstallEntry(sys, name, folder, true);
        if (!sys.WriteProfileString(kJournalMarkerSection, kJournalMarkerKey, kJournalMarkerValue,
                                    journalPath)) {
            return {false, IDS_FILE_CREATE_FAILED};
        }
    }
    if (!vouched) return {true, 0};  // another product's Setup.ini, or one we cannot vouch for
    // Setup.ini is the newer record: a journal left behind names what it replaced. Nothing is
    // replaced before it is settled, whatever failed.
    const RecordOutcome settled = SettleRecord(sys, iniPath, journalPath, journalPath, folder);
    return {settled.message == 0, settled.message};
}

RecordOutcome CloseJournal(System& sys, const char* iniPath, const char* journalPath,
                           const char* folder) {
    if (!IsOwnJournal(sys, journalPath)) return {true, 0};
    // Everything new is made: the run completes and says what is left, which the journal keeps
    // naming for the next run and the uninstaller.
    const RecordOutcome settled = SettleRecord(sys, iniPath, journalPath, iniPath, folder);
    if (settled.message) return settled;
    // Setup.ini now holds all of it; a journal that cannot go names nothing more, and the
    // uninstaller removes it.
    sys.DeleteFile(journalPath);
    return settled;
}

}  // namespace ql
