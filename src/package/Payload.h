// One payload of the setup package as held in memory: an owned, unscrambled byte buffer.
#pragma once
#include <cstdint>

namespace ql {

constexpr int kPayloadCount = 7;

// Payload n (1 to 7) is element n - 1 of an array of these.
struct PackagePayload {
    uint8_t* pData = nullptr;  // made with new[]; null when not loaded
    uint32_t nSize = 0;

    PackagePayload() = default;
    PackagePayload(const PackagePayload&) = delete;
    PackagePayload& operator=(const PackagePayload&) = delete;
    ~PackagePayload() { Release(); }
    void Release() {
        delete[] pData;
        pData = nullptr;
        nSize = 0;
    }
};

// The installed files, in the order the installation writes them and the uninstallation deletes
// them: payloads 1 to 6 under their installed names, then the installer's own copy.
enum InstalledFile {
    kFileApp,       // quillet.exe, the target of every shortcut
    kFileSetupIni,  // Setup.ini, which also records what the installation made
    kFilePax9x,
    kFilePaxNt,
    kFileBackupIni,
    kFileLibrary,    // quillet.dll, per language
    kFileInstaller,  // Install.exe, which the uninstall entry starts
    kInstalledFileCount
};
constexpr int kInstalledPayloads = kFileInstaller;
// Payloads 1 to 6 are indexed by their installed file (kFileApp to kFileLibrary); payload 7, the
// licence text (RTF), is only shown.
constexpr int kPayloadLicence = kInstalledPayloads;
extern const char* const kInstalledFiles[kInstalledFileCount];

}  // namespace ql
