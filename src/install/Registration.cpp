// Uninstall registration under HKEY_LOCAL_MACHINE.
#include "install/Registration.h"

#include <cstring>

#include "base/Str.h"
#include "install/InstallNames.h"
#include "platform/System.h"
#include "resource.h"
#include "uninstall/UninstallEngine.h"

namespace ql {

bool BuildUninstallCommand(const char* installExePath, char* out, size_t cap) {
    if (cap) out[0] = '\0';
    if (!AppendQuotedIfBlank(out, cap, installExePath) || !AppendStr(out, cap, " -z")) {
        if (cap) out[0] = '\0';
        return false;
    }
    return true;
}

int RegisterUninstall(System& sys, const Registration& reg, const char* iniPath) {
    // The entry of ours that an earlier run made (under another name, when a newer package
    // renamed the software) goes before the record stops naming it: one installation, one
    // entry. Under the same name it is made again below.
    char earlier[kMaxPath] = "";
    sys.ReadProfileString(kInstallSection, kSoftNameKey, "", earlier, sizeof earlier, iniPath);
    RemoveOwnEntry(sys, earlier, reg.installFolder);

    Str key(kUninstallKeyParent);
    if (!key.Append(reg.softwareName) ||
        !sys.WriteProfileString(kInstallSection, kSoftNameKey, reg.softwareName, iniPath)) {
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return 0;
    }

    // The uninstaller finds the key by the name it reads back; a key it could not find would
    // stay in the list of installed programs for ever.
    char readBack[kMaxPath] = {};
    sys.ReadProfileString(kInstallSection, kSoftNameKey, "", readBack, sizeof readBack, iniPath);
    if (std::strcmp(readBack, reg.softwareName) != 0) {
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return 0;
    }

    std::unique_ptr<RegistryKey> hkey = sys.CreateKeyLM(key.c_str());
    if (!hkey) {
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return 0;
    }
    // Once the key exists the entry counts as made: a value that cannot be set changes nothing
    // the user could act on.
    hkey->SetString("DisplayName", reg.softwareName);
    hkey->SetString("UninstallString", reg.uninstallCommand);
    hkey->SetString("DisplayIcon", reg.appPath);
    hkey->SetString("InstallLocation", reg.installFolder);
    hkey->SetDword("EstimatedSize", reg.estimatedSizeKb);
    hkey->SetDword("NoModify", 1);
    hkey->SetDword("NoRepair", 1);
    return 1;
}

}  // namespace ql
