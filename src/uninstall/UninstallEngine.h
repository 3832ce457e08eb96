// Removes what an installation made: its shortcuts, its uninstall entry and its seven files.
#pragma once
#include "platform/System.h"

namespace ql {

// Runs the uninstallation for the folder (which ends in a backslash) and shows message 520
// once when any of the seven files was not deleted. Destroying the main window afterwards is
// the caller's. What the folder's record names is removed: that of Setup.ini and, when an
// installation was ended while it replaced Setup.ini, that of the copy it kept aside.
//
// Setup.ini can be edited by an ordinary user while the uninstaller may run with more rights,
// so what it records is checked before anything is deleted: a shortcut only when it is a ".lnk"
// file directly in the current user's folder of its kind, the uninstall entry only when its
// UninstallString starts this folder's Install.exe.
void RunUninstall(System& sys, const char* uninstallDir);

// Deletes the recorded shortcut path when it is ours: a ".lnk" file directly in the current
// user's special folder csidl. Nothing for an empty path.
void RemoveOwnShortcut(System& sys, const char* path, int csidl);

// Deletes the uninstall entry recorded as softName (the key below HKEY_LOCAL_MACHINE's list of
// uninstall entries) when it is the installation's in folder: its UninstallString starts that
// folder's Install.exe, by whatever path; or the program it starts does not exist (or it starts
// none) and its DisplayName is softName or missing (the folder was moved or renamed since, or a
// run was ended while it made the entry). Nothing for an empty name or one that would reach
// another key.
void RemoveOwnEntry(System& sys, const char* softName, const char* folder);

}  // namespace ql
