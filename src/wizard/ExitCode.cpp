// Messages and the exit codes they stand for.
#include "wizard/ExitCode.h"

#include "resource.h"

namespace ql {

uint32_t ExitCodeOfMessage(unsigned id) {
    switch (id) {
    case IDS_OVERWRITE:
    case IDS_FOLDER_EXISTS: return 0;
    case IDS_NO_CAB: return kExitNoPackage;
    case IDS_BAD_CAB: return kExitBadPackage;
    case IDS_BAD_OS: return kExitBadSystem;
    default: return kExitFailed;  // 520, 1027, 1028, 1031, 1032 and the system's own texts
    }
}

const char kCommandLineHelp[] =
    "/quiet /DIR=folder /SHORTCUTS=startup,programs,desktop|none /LOG=file\n-z /quiet: "
    "uninstall\n\n0 done, 1602 quit, 1603 failed, 1618 running, 1619 no package, 1620 damaged, "
    "1622 log, 1633 system, 1639 command line";

}  // namespace ql
