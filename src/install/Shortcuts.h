// The shortcuts to the installed application in the Startup folder, the Programs menu and on the
// Desktop, each recorded in the installed Setup.ini so that the uninstaller can delete it.
#pragma once
#include "platform/System.h"

namespace ql {

enum class ShortcutKind { Startup, Programs, Desktop };

// Where each kind of shortcut goes and the key of the INSTALL section that records it, in the
// order of ShortcutKind: the installer writes by this table and the uninstaller reads by it.
struct ShortcutPlace {
    int csidl;
    const char* iniKey;
};
inline constexpr ShortcutPlace kShortcutPlaces[3] = {
    {kCsidlStartup, "STARTUP"}, {kCsidlPrograms, "PROGRAM"}, {kCsidlDesktopDirectory, "DESKTOP"}};

// Makes one shortcut to target (also its icon) named linkName in the kind's special folder of the
// current user, recording the link path under INSTALL STARTUP, PROGRAM or DESKTOP of iniPath
// before the link file is saved, whether or not it then can be. A link of ours recorded there
// before under another path is deleted first. Only the Startup link passes "-s". Nothing is made
// or recorded when no link object can be had, when the special folder cannot be resolved, when
// the link path would not fit in a path buffer, or when the record cannot be written (a link no
// record names could never be removed). Shows no message; true when a path was recorded.
bool MakeShortcut(System& sys, ShortcutKind kind, const char* target, const char* linkName,
                  const char* iniPath, void* ownerWindow);

// The chosen shortcuts, in the order Startup, Programs menu, Desktop.
void MakeShortcuts(System& sys, int startup, int programsMenu, int desktop, const char* target,
                   const char* linkName, const char* iniPath, void* ownerWindow);

}  // namespace ql
