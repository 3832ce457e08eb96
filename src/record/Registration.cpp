// The uninstall entry under HKEY_LOCAL_MACHINE, recorded before it is made.
#include <cstring>

#include "base/Str.h"
#include "package/SetupIni.h"
#include "record/Record.h"
#include "resource.h"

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
    // The entry an earlier run made under another name (a newer package renamed the software)
    // is still named by the journal, and goes only once this one exists (CloseJournal). Under
    // the same name it is opened and filled again below.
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
    // The list shows the entry by its name and uninstalls by its command: without either the
    // user could not act on it. The other values change nothing the user could act on. These
    // are the only values the installer writes (kEntryValues).
    if (!hkey->SetString(kEntryValues[kValueDisplayName], reg.softwareName) ||
        !hkey->SetString(kEntryValues[kValueUninstallString], reg.uninstallCommand)) {
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return 0;
    }
    hkey->SetString(kEntryValues[kValueDisplayIcon], reg.appPath);
    hkey->SetString(kEntryValues[kValueInstallLocation], reg.installFolder);
    hkey->SetDword(kEntryValues[kValueEstimatedSize], reg.estimatedSizeKb);
    hkey->SetDword(kEntryValues[kValueNoModify], 1);
    hkey->SetDword(kEntryValues[kValueNoRepair], 1);
    // What deployment tools read: the command they run without a window, and the version and
    // publisher the package names.
    char text[kMaxPath + 8];
    if (CopyStr(text, sizeof text, reg.uninstallCommand) && AppendStr(text, sizeof text, " /quiet"))
        hkey->SetString(kEntryValues[kValueQuietUninstallString], text);
    static const char* const kPackageKeys[2] = {kVersionKey, kPublisherKey};
    for (int i = 0; i < 2; ++i) {
        sys.ReadProfileString(kOtherSection, kPackageKeys[i], "", text, kMaxPath, iniPath);
        if (text[0]) hkey->SetString(kEntryValues[kValueDisplayVersion + i], text);
    }
    return 1;
}

}  // namespace ql
