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

namespace {

constexpr RecordOutcome kFailed = {false, IDS_UNINSTALL_INFO_FAILED};

}  // namespace

RecordOutcome RegisterUninstall(System& sys, const Registration& reg, const char* iniPath) {
    // The entry an earlier run made under another name (a newer package renamed the software)
    // is still named by the journal, and goes only once this one exists (CloseJournal). A key
    // whose command names this folder's Install.exe is opened and filled again below; one that
    // may be anyone else's (another program's of the same name, another installation of ours,
    // one half made) is never opened: the entry goes under a name of its own instead, and a half
    // made one of ours goes as an older entry does.
    EntryName name;
    for (int i = 0;; ++i) {
        if (i == kEntryNameCount || !EntryNameOf(reg.softwareName, i, name)) return kFailed;
        if (EntryOwner(sys, name, reg.installFolder, true) != Entry::NotOurs) break;
    }

    // The uninstaller finds the key by the name it reads back; a key it could not find would
    // stay in the list of installed programs for ever.
    EntryKey key;
    char readBack[kMaxPath];
    if (!EntryKeyOf(sys, name, key) ||
        !sys.WriteProfileString(kInstallSection, kSoftNameKey, reg.softwareName, iniPath) ||
        !sys.WriteProfileString(kInstallSection, kEntryKey, name, iniPath))
        return kFailed;
    ReadEntryName(sys, iniPath, readBack);
    if (std::strcmp(readBack, name) != 0) return kFailed;

    std::unique_ptr<RegistryKey> hkey;
    if (!sys.CreateKeyLM(key, hkey)) return kFailed;
    // The list shows the entry by its name and uninstalls by its command, and a deployment tool
    // by its quiet command: without any of them the entry could not be acted on. The other
    // values change nothing anyone could act on. These are the only values the installer writes
    // (kEntryValues).
    char text[kMaxPath + 8];
    if (!hkey->SetString(kEntryValues[kValueDisplayName], reg.softwareName) ||
        !hkey->SetString(kEntryValues[kValueUninstallString], reg.uninstallCommand) ||
        !CopyStr(text, sizeof text, reg.uninstallCommand) ||
        !AppendStr(text, sizeof text, " /quiet") ||
        !hkey->SetString(kEntryValues[kValueQuietUninstallString], text))
        return kFailed;
    hkey->SetString(kEntryValues[kValueDisplayIcon], reg.appPath);
    hkey->SetString(kEntryValues[kValueInstallLocation], reg.installFolder);
    hkey->SetDword(kEntryValues[kValueEstimatedSize], reg.estimatedSizeKb);
    hkey->SetDword(kEntryValues[kValueNoModify], 1);
    hkey->SetDword(kEntryValues[kValueNoRepair], 1);
    // What deployment tools read besides: the version and publisher the package names.
    static const char* const kPackageKeys[2] = {kVersionKey, kPublisherKey};
    for (int i = 0; i < 2; ++i) {
        sys.ReadProfileString(kOtherSection, kPackageKeys[i], "", text, kMaxPath, iniPath);
        if (text[0]) hkey->SetString(kEntryValues[kValueDisplayVersion + i], text);
    }
    return {true, 0};
}

}  // namespace ql
