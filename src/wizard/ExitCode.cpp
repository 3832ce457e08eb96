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

// The first line only for a bad command line; "/?" starts after it.
#define QL_BAD_COMMAND_LINE \
    "The command line holds an unknown switch or a value that cannot be used.\n\n"
const char kCommandLineHelp[] = QL_BAD_COMMAND_LINE
    "Install.exe [/quiet] [/DIR=\"folder\"] [/SHORTCUTS=startup,programs,desktop|none] "
    "[/LOG=\"file\"]\n"
    "Install.exe -z [/quiet] [/LOG=\"file\"]: uninstall\n\n"
    "/quiet (/S, /VERYSILENT): no window; every question is answered as an upgrade would\n"
    "/DIR: the installation folder\n"
    "/SHORTCUTS: the shortcuts to make (none without it)\n"
    "/LOG: every step appended to the file\n\n"
    "Exit codes: 0 done, 1602 cancelled, 1603 a step failed, 1618 already running, 1619 no "
    "package, 1620 package damaged, 1622 log cannot be written, 1633 unsupported system, 1639 "
    "bad command line";
const unsigned kCommandLineHelpIntro = sizeof QL_BAD_COMMAND_LINE - 1;

}  // namespace ql
