// The installation run. It rolls nothing back: a run that stopped can simply be repeated, and the
// overwrite question then covers what it left. What earlier runs made is carried to the next run
// by the installation record (record/), the journal among it, not by this engine.
#include "install/InstallEngine.h"

#include "base/MbText.h"
#include "base/Path.h"
#include "base/Str.h"
#include "install/InstallNames.h"
#include "platform/System.h"
#include "record/Record.h"
#include "resource.h"

namespace ql {

namespace {

// A folder step failed: the system's own words for the error, or string IDS_FOLDER_CREATE_FAILED
// when it has none.
void ShowFolderError(System& sys, uint32_t code) {
    char text[kMaxPath] = {};
    if (sys.FormatSystemMessage(code, text, sizeof text) && text[0]) {
        text[sizeof text - 1] = '\0';
        sys.MessageBoxText(text, kMbIconHand);
    } else {
        sys.MessageBoxById(IDS_FOLDER_CREATE_FAILED, kMbIconHand);
    }
}

// Every path the run derives from the folder, composed before anything is touched so that a
// folder too long for one of them is refused whole instead of half installed.
struct RunPaths {
    Path iniPath;
    Path journalPath;
    Path appPath;
    Path installerPath;
    char uninstallCommand[kMaxPath];
};

// Says what a step of the record has to say; true when the run goes on.
bool Said(System& sys, RecordOutcome outcome) {
    if (outcome.message)
        sys.MessageBoxById(outcome.message, outcome.goesOn ? kMbIconExclamation : kMbIconHand);
    return outcome.goesOn;
}

bool ComposeRunPaths(System& sys, const char* folder, RunPaths& out) {
    // The payloads are written by bare name, which the system resolves against the folder: each
    // full name has to fit as well.
    Path probe;
    for (int i = 0; i < kInstalledPayloads; ++i)
        if (!probe.Join(sys, folder, kInstalledFiles[i])) return false;
    return out.iniPath.Join(sys, folder, kInstalledFiles[kFileSetupIni]) &&
           out.journalPath.Join(sys, folder, kJournalName) &&
           out.appPath.Join(sys, folder, kInstalledFiles[kFileApp]) &&
           out.installerPath.Join(sys, folder, kInstalledFiles[kFileInstaller]) &&
           BuildUninstallCommand(out.installerPath.c_str(), out.uninstallCommand,
                                 sizeof out.uninstallCommand);
}

}  // namespace

bool IsUsableInstallFolder(System& sys, const char* folder) {
    const bool drive = folder[0] && folder[1] == ':' && folder[2] == '\\';
    if (!drive && !(folder[0] == '\\' && folder[1] == '\\')) return false;
    for (const char* p = folder + (drive ? 3 : 2); *p; p += CharLen(sys, p))
        if (CharLen(sys, p) == 1 && *p != '\\' && IsForbiddenInFileName(static_cast<uint8_t>(*p)))
            return false;
    RunPaths paths;
    const uint32_t attributes = sys.GetFileAttributes(folder);
    return ComposeRunPaths(sys, folder, paths) &&
           (attributes == kInvalidFileAttributes || (attributes & kAttrDirectory));
}

int WritePayloadFile(System& sys, const char* fileName, const PackagePayload& payload) {
    std::unique_ptr<WritableFile> file;
    if (!sys.CreateAlways(fileName, file)) {
        sys.MessageBoxById(IDS_FILE_CREATE_FAILED, kMbIconHand);
        return 0;
    }
    uint32_t written = 0;
    if (!file->Write(payload.pData, payload.nSize, written) || written != payload.nSize) {
        file->Close();
        sys.MessageBoxById(IDS_FILE_WRITE_FAILED, kMbIconHand);
        return 0;
    }
    // The system may write what it held back only at the close, and fail there.
    if (!file->Close()) {
        sys.MessageBoxById(IDS_FILE_WRITE_FAILED, kMbIconHand);
        return 0;
    }
    return 1;
}

uint32_t EstimateInstalledSizeKb(System& sys, const PackagePayload (&payloads)[kPayloadCount],
                                 const char* installExePath) {
    uint64_t bytes = 0;
    for (int i = 0; i < kInstalledPayloads; ++i) bytes += payloads[i].nSize;
    uint64_t length = 0;
    std::unique_ptr<ReadableFile> installer;
    if (sys.OpenForRead(installExePath, installer) && installer->Length(length)) bytes += length;
    uint64_t kb = bytes / 1024 + (bytes % 1024 ? 1 : 0);
    return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

int RunInstall(System& sys, const InstallChoices& choices,
               const PackagePayload (&payloads)[kPayloadCount], void* ownerWindow) {
    const char* folder = choices.installFolder ? choices.installFolder : "";

    RunPaths paths;
    if (!ComposeRunPaths(sys, folder, paths)) {
        ShowFolderError(sys, kErrorFilenameExcedRange);
        return 0;
    }

    // 1. One folder level; a missing parent makes this fail.
    if (!IsFolder(sys, folder)) {
        if (const Status made = sys.CreateDirectory(folder); !made) {
            ShowFolderError(sys, made.error());
            return 0;
        }
    }

    // 2. The payloads are written by bare name from here on.
    if (const Status entered = sys.SetCurrentDirectory(folder); !entered) {
        ShowFolderError(sys, entered.error());
        return 0;
    }

    // 3. Any of the six names, file or folder, asks before anything is replaced, and so does
    // Install.exe unless it is the running installer itself (started from the folder it installs
    // into): without the six, nothing shows that one is ours.
    Path self;
    const bool haveSelf = static_cast<bool>(sys.GetModuleFileName(self.buffer(), Path::capacity()));
    const bool runningThere = haveSelf && sys.SameFile(self.c_str(), paths.installerPath.c_str());
    bool anyExists = !runningThere &&
                     sys.GetFileAttributes(paths.installerPath.c_str()) != kInvalidFileAttributes;
    for (int i = 0; i < kInstalledPayloads; ++i)
        if (sys.GetFileAttributes(kInstalledFiles[i]) != kInvalidFileAttributes) anyExists = true;
    if (anyExists && sys.MessageBoxById(IDS_OVERWRITE, kMbYesNoQuestion) != kIdYes) return 0;

    // 4. The payload files, in installation order. Setup.ini starts again as the package's copy,
    // so what earlier runs recorded is kept aside in the journal first: the shortcuts and the
    // entry they made stay the uninstaller's to remove, whatever this run chooses. A journal that
    // cannot be written stops the run before anything is replaced.
    if (!Said(sys, OpenJournal(sys, paths.iniPath.c_str(), paths.journalPath.c_str(), folder)))
        return 0;
    for (int i = 0; i < kInstalledPayloads; ++i)
        if (!WritePayloadFile(sys, kInstalledFiles[i], payloads[i])) return 0;
    // Keys of the record that the package's own Setup.ini carries are no evidence of ours.
    if (!sys.WriteProfileString(kInstallSection, nullptr, nullptr, paths.iniPath.c_str())) {
        sys.MessageBoxById(IDS_FILE_WRITE_FAILED, kMbIconHand);
        return 0;
    }

    // 5. Names from the Setup.ini just written.
    SoftNames names;
    ReadSoftNames(sys, paths.iniPath.c_str(), names);

    // 6. Shortcuts never stop the run.
    MakeShortcuts(sys, choices.startup, choices.programsMenu, choices.desktop,
                  paths.appPath.c_str(), names.linkName, paths.iniPath.c_str(), ownerWindow);

    // 7. The installer's own copy, which the uninstall entry starts: already in place when the
    // installer runs from there.
    if (!haveSelf || (!runningThere && !sys.CopyFile(self.c_str(), paths.installerPath.c_str())) ||
        !sys.SetFileAttributes(paths.installerPath.c_str(), kAttrNormal)) {
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return 0;
    }

    // 8. The uninstall entry.
    Registration reg;
    reg.softwareName = names.softwareName;
    reg.installFolder = folder;
    reg.uninstallCommand = paths.uninstallCommand;
    reg.appPath = paths.appPath.c_str();
    reg.estimatedSizeKb = EstimateInstalledSizeKb(sys, payloads, paths.installerPath.c_str());
    if (!Said(sys, RegisterUninstall(sys, reg, paths.iniPath.c_str()))) return 0;

    // 9. What earlier runs recorded goes back into Setup.ini; their links and entry that this
    // run replaced go now that the new ones exist.
    return Said(sys, CloseJournal(sys, paths.iniPath.c_str(), paths.journalPath.c_str(), folder));
}

}  // namespace ql
