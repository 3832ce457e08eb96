// The exit code of every run, in the numbers that deployment tools already know from Windows
// Installer, and the one table that says which message stands for which code.
#pragma once
#include <cstdint>

namespace ql {

constexpr uint32_t kExitDone = 0;
constexpr uint32_t kExitUserQuit = 1602;  // the user left before the run
constexpr uint32_t kExitFailed = 1603;    // a step failed (its message is in the log)
constexpr uint32_t kExitAnotherInstance = 1618;
constexpr uint32_t kExitNoPackage = 1619;
constexpr uint32_t kExitBadPackage = 1620;
constexpr uint32_t kExitLogFailed = 1622;
constexpr uint32_t kExitBadSystem = 1633;
constexpr uint32_t kExitBadCommandLine = 1639;

// The code that showing message id stands for; 0 for a question or a hint that fails nothing
// (the overwrite question, the new-folder dialog's refusal). Id 0 stands for a failure told in
// the system's own words.
uint32_t ExitCodeOfMessage(unsigned id);

// The text shown for a bad command line: one line that says so, then from
// kCommandLineHelp + kCommandLineHelpIntro on the text of "/?", the switches and the exit codes.
extern const char kCommandLineHelp[];
extern const unsigned kCommandLineHelpIntro;

}  // namespace ql
