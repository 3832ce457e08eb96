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
    "Install.exe [/quiet] [/DIR=\"folder\"] [/SHORTCUTS=startup,programs,desktop|none] "
    "[/LOG=\"file\"]\n"
    "Install.exe -z [/quiet] [/LOG=\"file\"]: uninstall\n\n"
    "/quiet, /S, /VERYSILENT: no window, no question\n"
    "/DIR: the installation folder\n"
    "/SHORTCUTS: the shortcuts to make (none without it)\n"
    "/LOG: a log of every step, appended\n\n"
    "Exit codes: 0 done, 1602 quit by the user, 1603 a step failed, 1618 already running, "
    "1619 no package, 1620 package damaged, 1622 log not writable, 1633 system not supported, "
    "1639 bad command line";

}  // namespace ql
