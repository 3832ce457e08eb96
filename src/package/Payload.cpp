// The installed files: one table for the installation, the uninstallation and the package builder.
#include "package/Payload.h"

namespace ql {
const char* const kInstalledFiles[kInstalledFileCount] = {
    "quillet.exe", "Setup.ini",   "paxlib9x.dll", "paxlibnt.dll",
    "Backup.ini",  "quillet.dll", "Install.exe",
};
}  // namespace ql
