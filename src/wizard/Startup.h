// The platform-free checks at the start of every run: single instance, relaunch, system kind.
#pragma once
#include "wizard/CommandLine.h"
#include "platform/System.h"

namespace ql {

// Name of the system-wide single-instance mutex.
extern const char kInstanceMutexName[];

// How long a copy started in uninstall mode keeps trying for the mutex before it gives up:
// the relaunching instance hands it over, but a third instance that was refused at the same
// moment may still hold a handle to it for a short while.
constexpr int kMutexAttempts = 30;
constexpr uint32_t kMutexPauseMs = 100;

// Runs the start-up steps that precede the windows. Returns true when the wizard is to be built,
// with osKind set (OS_WIN98SE or OS_NT5); false when the process must end (the reason has
// been shown, or the relaunch has run).
//   - The mutex "Talvenor Quillet": refused (exit code 1618) with IDS_UNINSTALL_INFO_FAILED in
//     relaunch and uninstall mode, IDS_FILE_CREATE_FAILED in install mode (stop icon). In
//     uninstall mode it is retried for a bounded time.
//   - refusedUninstall (ParseCommandLine returned false): IDS_UNINSTALL_INFO_FAILED, stop icon.
//   - Relaunch mode: Relaunch runs (quiet and with the log of switches when given) and start-up
//     ends.
//   - An unsupported system: IDS_BAD_OS with the stop icon.
bool StartupGate(System& sys, const char* uninstallDir, int relaunch, int& osKind,
                 bool refusedUninstall = false, const Switches* switches = nullptr);

}  // namespace ql
