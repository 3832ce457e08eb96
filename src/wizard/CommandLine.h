// The command line: the run mode that its one plain argument selects, install (none), relaunch
// ("-z" or "/z") or uninstall ("-u" or "/u" followed by the installation folder), and the
// switches of unattended runs beside it ("/quiet", "/DIR=", "/SHORTCUTS=", "/LOG=", "/?").
#pragma once
#include "base/Str.h"
#include "platform/System.h"

namespace ql {

// Ends path at its last character when that character is a double quote; a double-byte
// character never counts as a quote.
void StripTrailingQuote(CodePage& cp, char* path);

// The switches, each starting with '/' or '-', its name in any letter case. All zero (value
// initialised) means none.
struct Switches {
    bool quiet;          // /quiet, /S, /VERYSILENT: no window, no question, no box
    bool help;           // /?, /help
    bool bad;            // an unknown switch, or a value that is empty, unknown or too long
    int shortcuts;       // /SHORTCUTS=: bit 0 Startup, 1 Programs menu, 2 Desktop
    char dir[kMaxPath];  // /DIR=, unquoted; empty when not given
    char log[kMaxPath];  // /LOG=, unquoted; empty when not given
};

// Every argument that starts with '/' or '-' is a switch, except the exact "-z" and "/z" and
// whatever starts with "-u" or "/u": those and the plain arguments are read as below, as if the
// switches were not there.
//
// Reads argv[1] when it is the only argument and longer than one character. relaunch becomes 1
// for exactly "-z" or "/z", else 0. For an "-u"/"/u" argument uninstallDir receives the rest,
// unquoted, without a trailing quote and ending in a backslash; otherwise it is empty.
//
// Returns false when the argument asked for an uninstallation whose folder does not fit the
// 260-byte buffer (with its backslash): uninstallDir is then empty rather than a cut path, and
// start-up is expected to refuse the request (see StartupGate). True in every other case.
bool ParseCommandLine(CodePage& cp, int argc, const char* const* argv,
                      char (&uninstallDir)[kMaxPath], int& relaunch, Switches* switches = nullptr);

}  // namespace ql
