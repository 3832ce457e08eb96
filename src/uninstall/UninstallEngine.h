// Removes what an installation made: its shortcuts, its uninstall entry and its seven files.
#pragma once
#include "platform/System.h"

namespace ql {

// Runs the uninstallation for the folder (which ends in a backslash) and shows message 520
// once when any of the seven files was not deleted. Destroying the main window afterwards is
// the caller's.
//
// Setup.ini can be edited by an ordinary user while the uninstaller may run with more rights,
// so what it records is checked before anything is deleted: a shortcut only when it is a ".lnk"
// file directly in the current user's folder of its kind, the uninstall entry only when its
// UninstallString starts this folder's Install.exe.
void RunUninstall(System& sys, const char* uninstallDir);

}  // namespace ql
