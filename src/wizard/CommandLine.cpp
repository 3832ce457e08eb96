// Command-line parsing of the application object.
#include "wizard/CommandLine.h"

#include <cstring>

#include "base/MbText.h"
#include "install/InstallNames.h"

namespace ql {

void StripTrailingQuote(CodePage& cp, char* path) {
    long last = LastCharOffset(cp, path);
    // LastCharOffset starts every character on its first byte, so a quote found there is a
    // character of its own and never the trail byte of a double-byte one.
    if (last >= 0 && path[last] == '"') path[last] = '\0';
}

namespace {

// A switch's value as the C runtime left it: /DIR="C:\Program Files\X" arrives without its
// quotes, a value ending in a backslash before the closing quote with a quote at its end, as
// the "-u" folder does. False when it is empty or does not fit (quotes included).
bool TakeValue(CodePage& cp, const char* value, char (&out)[kMaxPath]) {
    if (!CopyStr(out, kMaxPath, value)) return false;
    UnquoteInPlace(cp, out);
    StripTrailingQuote(cp, out);
    return out[0] != '\0';
}

// What follows name at the start of s, ASCII letters compared without regard to case (the names
// are ASCII, so no byte of a double-byte character can match one); null when s does not start
// with name.
const char* AfterName(const char* s, const char* name) {
    while (*name)
        if (FoldAscii(*s++) != *name++) return nullptr;
    return s;
}

// The switches by name, each with what it sets; a name ending in '=' takes the rest of the
// argument as its value, the others must be the whole argument.
enum SwitchKind { kSwitchQuiet, kSwitchHelp, kSwitchDir, kSwitchLog, kSwitchShortcuts };
struct SwitchName {
    const char* name;
    SwitchKind kind;
};
constexpr SwitchName kSwitchNames[] = {
    {"quiet", kSwitchQuiet},      {"s", kSwitchQuiet},
    {"verysilent", kSwitchQuiet}, {"?", kSwitchHelp},
    {"help", kSwitchHelp},        {"dir=", kSwitchDir},
    {"log=", kSwitchLog},         {"shortcuts=", kSwitchShortcuts}};

// "startup,programs,desktop" in any choice and order, or "none", into the shortcut bits; false
// for any other word.
bool TakeShortcuts(const char* value, int& shortcuts) {
    static const char* const kWords[] = {"none", "startup", "programs", "desktop"};
    for (;;) {
        int w = 0;
        const char* rest = nullptr;
        while (w < 4 && !((rest = AfterName(value, kWords[w])) && (*rest == ',' || !*rest))) ++w;
        if (w == 4) return false;
        shortcuts |= (1 << w) >> 1;
        if (!*rest) return true;
        value = rest + 1;
    }
}

// One switch (without its leading '/' or '-') into sw; unknown ones mark the line bad.
void ParseSwitch(CodePage& cp, const char* name, Switches& sw) {
    for (const SwitchName& s : kSwitchNames) {
        const char* value = AfterName(name, s.name);
        if (!value || (s.kind < kSwitchDir && *value)) continue;
        switch (s.kind) {
        case kSwitchQuiet: sw.quiet = true; return;
        case kSwitchHelp: sw.help = true; return;
        case kSwitchDir: sw.bad |= !TakeValue(cp, value, sw.dir); return;
        case kSwitchLog: sw.bad |= !TakeValue(cp, value, sw.log); return;
        case kSwitchShortcuts: sw.bad |= !TakeShortcuts(value, sw.shortcuts); return;
        }
    }
    sw.bad = true;
}

}  // namespace

bool ParseCommandLine(CodePage& cp, int argc, const char* const* argv,
                      char (&uninstallDir)[kMaxPath], int& relaunch, Switches* switches) {
    uninstallDir[0] = '\0';
    relaunch = 0;
    Switches ignored;
    Switches& sw = switches ? *switches : ignored;
    sw = Switches();
    if (argv == nullptr) return true;
    // The switches go; of the rest, only a single argument selects a mode.
    const char* arg = nullptr;
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a == nullptr) continue;
        const bool flag = a[0] == '-' || a[0] == '/';
        if (flag && a[1] != 'u' && !(a[1] == 'z' && a[2] == '\0')) {
            ParseSwitch(cp, a + 1, sw);
        } else {
            arg = a;
            ++plain;
        }
    }
    if (plain != 1 || arg[0] == '\0' || arg[1] == '\0') return true;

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
