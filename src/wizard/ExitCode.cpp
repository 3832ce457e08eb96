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
    // IDS_CANNOT_DELETE, IDS_FILE_CREATE_FAILED, IDS_FILE_WRITE_FAILED,
    // IDS_FOLDER_CREATE_FAILED, IDS_UNINSTALL_INFO_FAILED and the system's own texts.
    default: return kExitFailed;
    }
}

const char kCommandLineHelp[] =
    "/quiet /DIR=folder /SHORTCUTS=startup,programs,desktop|none /LOG=file\n-z /quiet: "
    "uninstall\n\n0 done, 1602 quit, 1603 failed, 1618 running, 1619 no package, 1620 damaged, "
    "1622 log, 1633 system, 1639 command line";

}  // namespace ql
