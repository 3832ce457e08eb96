// Running the uninstallation from a temporary copy of the executable, and deleting that copy.
#pragma once
#include "platform/System.h"

namespace ql {

// The profile file through which Windows 9x deletes files at its next start.
inline constexpr char kWinInitName[] = "WININIT.INI";

// Hands path over for deletion at the next system start: MoveFileExA where the system has it,
// else (Windows 9x answers that it has not) a "NUL=" line of WININIT.INI naming its short form.
bool HandOverForDeletion(System& sys, const char* path);

// Relaunch mode: copies the running executable to a hidden "QLT" temporary file, marks it for
// deletion at the next system start and starts it with "-u" and the folder of the running
// executable. Shows IDS_UNINSTALL_INFO_FAILED when that cannot be done
// (no icon when the copy or hiding fails, the stop icon when the start fails or a path does
// not fit). Gives up the single-instance mutex right before the start, so that the copy's
// own start-up check does not see this instance as a rival. quiet: the copy gets "/quiet" (and
// "/LOG=" with logPath when not empty), this process waits for it and takes its exit code.
void Relaunch(System& sys, bool quiet = false, const char* logPath = "");

// End of an uninstall-mode process: hands the running executable over for deletion at the next
// system start, as the relaunch did, when it is the relaunch's copy (a hidden "QLT" file in the
// temporary folder). Nothing without an uninstall folder, or from any other file. On Windows
// 98 SE its hidden attribute is then cleared and a hidden "command.com /c del" with the file's
// short path deletes it now. Results are ignored.
void SelfDelete(System& sys, const char* uninstallDir, bool win98se);

}  // namespace ql
