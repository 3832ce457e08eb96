// Single-instance guard, relaunch and system check of start-up.
#include "wizard/Startup.h"

#include "wizard/ExitCode.h"
#include "wizard/OsKind.h"
#include "resource.h"
#include "uninstall/Relocation.h"

namespace ql {

const char kInstanceMutexName[] = "Talvenor Quillet";

namespace {

// The relaunching instance gives the mutex up right before it starts the copy (Relaunch), so
// the copy normally gets it at once; a quiet one keeps its handle while it waits, and the copy
// takes the mutex over. The copy still allows for a short overlap: its own handle to a mutex
// that is going away is closed before each new attempt, or the name would stay alive.
MutexResult AcquireInstanceMutex(System& sys, bool patient) {
    MutexResult r = sys.CreateInstanceMutex(kInstanceMutexName, patient);
    for (int attempt = 1; patient && r != MutexResult::Created && attempt < kMutexAttempts;
         ++attempt) {
        sys.ReleaseInstanceMutex();
        sys.Sleep(kMutexPauseMs);
        r = sys.CreateInstanceMutex(kInstanceMutexName, patient);
    }
    return r;
}

}  // namespace

bool StartupGate(System& sys, const char* uninstallDir, int relaunch, int& osKind,
                 bool refusedUninstall, const Switches* switches) {
    osKind = OS_UNSUPPORTED;
    const bool uninstallMode = relaunch == 0 && (uninstallDir[0] != '\0' || refusedUninstall);
    const bool uninstallRoad = relaunch != 0 || uninstallMode;

    if (AcquireInstanceMutex(sys, uninstallMode) != MutexResult::Created) {
        sys.NoteExitCode(kExitAnotherInstance);
        sys.MessageBoxById(uninstallRoad ? IDS_UNINSTALL_INFO_FAILED : IDS_FILE_CREATE_FAILED,
                           kMbIconHand);
        return false;
    }
    if (refusedUninstall && relaunch == 0) {
        // The folder did not fit: uninstalling a cut path could hit another folder's files.
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return false;
    }
    if (relaunch != 0) {
        Relaunch(sys, switches && switches->quiet, switches ? switches->log : "");
        return false;
    }
    osKind = GetOSKind(sys);
    if (osKind == OS_UNSUPPORTED) {
        sys.MessageBoxById(IDS_BAD_OS, kMbIconHand);
        return false;
    }
    return true;
}

}  // namespace ql
