// The uninstallation run behind the uninstall page's EXECUTE button.
#include "uninstall/UninstallEngine.h"

#include "base/Path.h"
#include "package/Payload.h"
#include "record/Record.h"
#include "resource.h"

namespace ql {

void RunUninstall(System& sys, const char* uninstallDir, bool installerRunning) {
    if (uninstallDir == nullptr) uninstallDir = "";
    // Without a folder every name below would be relative to the current directory.
    const bool haveFolder = uninstallDir[0] != '\0';

    // The record is Setup.ini's, and that of the journal an installation keeps while it replaces
    // Setup.ini, when one was ended or stopped meanwhile. (A path that does not fit stays empty.)
    Path setupIni, journal;
    bool ownJournal = false;
    if (haveFolder) {
        setupIni.Join(sys, uninstallDir, kInstalledFiles[kFileSetupIni]);
        ownJournal =
            journal.Join(sys, uninstallDir, kJournalName) && IsOwnJournal(sys, journal.c_str());
    }
    if (!setupIni.empty()) RemoveRecorded(sys, setupIni.c_str(), uninstallDir);
    if (ownJournal) RemoveRecorded(sys, journal.c_str(), uninstallDir);

    // The files, Setup.ini among them only now that every read is done. The journal goes before
    // Install.exe, without which the uninstallation could not be started again.
    bool allDeleted = !ownJournal || sys.DeleteFile(journal.c_str());
    for (int i = 0; i < kInstalledFileCount - (installerRunning ? 1 : 0); ++i) {
        const char* name = kInstalledFiles[i];
        Path file;
        if (!haveFolder || !file.Join(sys, uninstallDir, name) || !sys.DeleteFile(file.c_str()))
            allDeleted = false;
    }
    if (!allDeleted) sys.MessageBoxById(IDS_CANNOT_DELETE, kMbIconExclamation);
}

}  // namespace ql
