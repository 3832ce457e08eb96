// Shortcut files made through the platform's shell link objects.
#include "install/Shortcuts.h"

#include "base/Path.h"
#include "install/InstallNames.h"
#include "platform/System.h"

namespace ql {

namespace {

struct KindInfo {
    int csidl;
    const char* iniKey;
    const char* arguments;
};

KindInfo InfoOf(ShortcutKind kind) {
    switch (kind) {
    case ShortcutKind::Startup: return {kCsidlStartup, "STARTUP", "-s"};
    case ShortcutKind::Programs: return {kCsidlPrograms, "PROGRAM", nullptr};
    case ShortcutKind::Desktop: break;
    }
    return {kCsidlDesktopDirectory, "DESKTOP", nullptr};
}

}  // namespace

bool MakeShortcut(System& sys, ShortcutKind kind, const char* target, const char* linkName,
                  const char* iniPath, void* ownerWindow) {
    if (!linkName[0]) return false;
    const KindInfo info = InfoOf(kind);

    // COM lives exactly as long as this object: nothing of it outlives one shortcut.
    std::unique_ptr<ShellLink> link = sys.CreateShellLink();
    if (!link) return false;

    // An unresolved folder would otherwise put the link into the root of the current drive, and
    // a cut path would put it somewhere the uninstaller is never told about.
    Path folder;
    if (!sys.GetSpecialFolderLocationPath(ownerWindow, info.csidl, folder.buffer(), Path::capacity()))
        return false;
    folder.buffer()[Path::capacity() - 1] = '\0';
    // A folder at a drive root ("D:\\") already ends in its backslash.
    Path linkPath;
    if (folder.empty() || !linkPath.Join(sys, folder.c_str(), linkName)) return false;

    // A failed save is not reported: the uninstaller's deletion of a missing link is harmless.
    link->Save(linkPath.c_str(), target, target, 0, info.arguments, "");
    sys.WriteProfileString(kInstallSection, info.iniKey, linkPath.c_str(), iniPath);
    return true;
}

void MakeShortcuts(System& sys, int startup, int programsMenu, int desktop, const char* target,
                   const char* linkName, const char* iniPath, void* ownerWindow) {
    if (startup) MakeShortcut(sys, ShortcutKind::Startup, target, linkName, iniPath, ownerWindow);
    if (programsMenu)
        MakeShortcut(sys, ShortcutKind::Programs, target, linkName, iniPath, ownerWindow);
    if (desktop) MakeShortcut(sys, ShortcutKind::Desktop, target, linkName, iniPath, ownerWindow);
}

}  // namespace ql
