// The single command-line argument and the run mode it selects: install (none), relaunch ("-z"
// or "/z") or uninstall ("-u" or "/u" followed by the installation folder).
#pragma once
#include "base/Str.h"
#include "platform/System.h"

namespace ql {

// Ends path at its last character when that character is a double quote; a double-byte
// character never counts as a quote.
void StripTrailingQuote(CodePage& cp, char* path);

// Reads argv[1] when it is the only argument and longer than one character. relaunch becomes 1
// for exactly "-z" or "/z", else 0. For an "-u"/"/u" argument uninstallDir receives the rest,
// unquoted, without a trailing quote and ending in a backslash; otherwise it is empty.
//
// Returns false when the argument asked for an uninstallation whose folder does not fit the
// 260-byte buffer (with its backslash): uninstallDir is then empty rather than a cut path, and
// start-up is expected to refuse the request (see StartupGate). True in every other case.
bool ParseCommandLine(CodePage& cp, int argc, const char* const* argv,
                      char (&uninstallDir)[kMaxPath], int& relaunch);

}  // namespace ql
