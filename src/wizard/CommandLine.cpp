// Command-line parsing of the application object.
#include "wizard/CommandLine.h"

#include "install/InstallNames.h"
#include "base/MbText.h"

namespace ql {

void StripTrailingQuote(CodePage& cp, char* path) {
    long last = LastCharOffset(cp, path);
    // LastCharOffset starts every character on its first byte, so a quote found there is a
    // character of its own and never the trail byte of a double-byte one.
    if (last >= 0 && path[last] == '"') path[last] = '\0';
}

bool ParseCommandLine(CodePage& cp, int argc, const char* const* argv,
                      char (&uninstallDir)[kMaxPath], int& relaunch) {
    uninstallDir[0] = '\0';
    relaunch = 0;
    if (argc != 2 || argv == nullptr || argv[1] == nullptr) return true;
    const char* arg = argv[1];
    if (arg[0] == '\0' || arg[1] == '\0') return true;

    if (StrEq(arg, "-z") || StrEq(arg, "/z")) relaunch = 1;

    if ((arg[0] == '-' || arg[0] == '/') && arg[1] == 'u') {
        // Two bytes of room beyond a path: a quoted folder arrives with its quotes, which go
        // before the length is judged.
        char work[kMaxPath + 2];
        if (!CopyStr(work, sizeof work, arg + 2)) return false;
        UnquoteInPlace(cp, work);
        StripTrailingQuote(cp, work);
        // A folder ending in a double-byte character whose trail byte is 0x5C still needs its
        // backslash, or every file name would be glued onto that character.
        if (!AddBackslashMb(cp, work, sizeof work)) return false;
        if (!CopyStr(uninstallDir, kMaxPath, work)) return false;
    }
    return true;
}

}  // namespace ql
