// Shortcut files made through the platform's shell link objects, each recorded before it is made.
#include "base/Path.h"
#include "record/Record.h"

namespace ql {

namespace {

void MakeShortcut(System& sys, ShortcutKind kind, const char* target, const char* linkName,
                  const char* iniPath, void* ownerWindow) {
    if (!linkName[0]) return;
    const ShortcutPlace& place = kShortcutPlaces[static_cast<int>(kind)];

    // COM lives exactly as long as this object: nothing of it outlives one shortcut.
    std::unique_ptr<ShellLink> link;
    if (!sys.CreateShellLink(link)) return;

    // An unresolved folder would otherwise put the link into the root of the current drive, and
    // a cut path would put it somewhere the uninstaller is never told about.
    Path folder;
    if (!sys.GetSpecialFolderLocationPath(ownerWindow, place.csidl, folder.buffer(),
                                          Path::capacity()))
        return;
    folder.buffer()[Path::capacity() - 1] = '\0';
    // A folder at a drive root ("D:\\") already ends in its backslash.
    Path linkPath;
    if (folder.empty() || !linkPath.Join(sys, folder.c_str(), linkName)) return;

    // The record comes first, as in a journal: a run ended between the two leaves a recorded
    // link that was never made, which the uninstaller passes over, rather than a link that no
    // record names. The link an earlier run recorded for this kind is still named by the
    // journal; it goes only once this one exists (CloseJournal).
    if (!sys.WriteProfileString(kInstallSection, place.iniKey, linkPath.c_str(), iniPath)) return;
    // Only the program started at logon is told so, by "-s".
    const char* arguments = kind == ShortcutKind::Startup ? "-s" : nullptr;
    link->Save(linkPath.c_str(), target, target, 0, arguments, "");
}

}  // namespace

void MakeShortcuts(System& sys, int startup, int programsMenu, int desktop, const char* target,
                   const char* linkName, const char* iniPath, void* ownerWindow) {
    if (startup) MakeShortcut(sys, ShortcutKind::Startup, target, linkName, iniPath, ownerWindow);
    if (programsMenu)
        MakeShortcut(sys, ShortcutKind::Programs, target, linkName, iniPath, ownerWindow);
    if (desktop) MakeShortcut(sys, ShortcutKind::Desktop, target, linkName, iniPath, ownerWindow);
}

}  // namespace ql
