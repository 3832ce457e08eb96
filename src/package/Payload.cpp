// Installed file names of the payloads.
#include "package/Payload.h"

namespace ql {
const char* const kPayloadFileNames[6] = {
    "quillet.exe", "Setup.ini", "paxlib9x.dll", "paxlibnt.dll", "Backup.ini", "quillet.dll",
};
}  // namespace ql
