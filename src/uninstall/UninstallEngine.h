// Removes what an installation made: its shortcuts, its uninstall entry and its seven files.
#pragma once
#include "platform/System.h"

namespace ql {

// Runs the uninstallation for the folder (which ends in a backslash) and shows message
// IDS_CANNOT_DELETE once when any of the seven files was not deleted. Destroying the main window
// afterwards is the caller's. What the folder's record names is removed: that of Setup.ini and,
// when an installation was ended or stopped while it replaced Setup.ini, that of its journal.
//
// Setup.ini can be edited by an ordinary user while the uninstaller may run with more rights,
// and the folder may hold other programs' files, so only what the record names and is ours by
// evidence goes (see record/Record.h); of the folder's files, only the seven and our journal.
// installerRunning: Install.exe is left alone, as the waiting process that runs it still holds it
// (its copy deletes it once that process has ended).
void RunUninstall(System& sys, const char* uninstallDir, bool installerRunning = false);

}  // namespace ql
