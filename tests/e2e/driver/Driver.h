// What the end-to-end driver's files share: the state of a scenario run, how a command reports
// its failure, the windows and processes of the installer, and every command the table in
// Main.cpp names, grouped by the file that holds it.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

const wchar_t kFrameClass[] = L"QuilletInstall";
const int kPaneFirst = 59648;
const int kPageCount = 5;

extern DWORD g_timeoutMs;  // default bound of every wait; the "timeout" command changes it
extern DWORD g_settleMs;   // pause after a posted click so that the installer can handle it

// A command's arguments, its name first.
using Args = std::vector<std::string>;

// ---- Main.cpp: output and failure
void Say(const char* fmt, ...);
std::string ToUtf8(const std::wstring& w);
std::wstring FromUtf8(const std::string& s);
std::string Visible(const std::wstring& w);
// Records why the command failed, for the report line; returns false.
bool Fail(const char* fmt, ...);

template <class F>
bool WaitFor(F cond, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        if (cond()) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(40);
    }
}

// ---- Processes.cpp
struct Proc {
    HANDLE process = nullptr;
    DWORD pid = 0;
    bool started = false;  // started by us, so ended by us on a failure
};
extern std::map<std::string, Proc> g_procs;
extern std::string g_current;
Proc* Current();
bool Alive(const Proc& p);
void EndStartedProcesses();
bool CmdStart(const Args& a, bool wholeLine);
bool CmdAttach(const Args& a);
bool CmdImageName(const Args& a);
bool CmdExpectExit(const Args& a);
bool CmdExpectExitNoWindow(const Args&);
bool CmdExpectRunning(const Args&);
bool CmdPrintVersion(const Args&);

// ---- Windows.cpp: the frame, its pages and their controls
std::wstring WindowText(HWND h);
std::wstring ClassOf(HWND h);
int IdOf(HWND h);
HWND FindTopWindow(DWORD pid, const wchar_t* cls, bool needVisible);
std::vector<HWND> AllChildren(HWND parent);
HWND Frame(bool visibleOnly = true);
HWND Control(int id);
bool CmdWaitFrame(const Args&);
bool CmdExpectPage(const Args& a);
bool CmdClick(const Args& a);
bool CmdClickEndWhen(const Args& a);
bool CmdCloseFrame(const Args&);
bool CmdExpectBool(const Args& a, const char* what);
bool CmdExpectText(const Args& a);
bool CmdExpectTextContains(const Args& a, bool contains = true);
bool CmdExpectClass(const Args& a);
bool CmdExpectStatic(const Args& a);
bool CmdExpectCaption(const Args& a);
bool CmdExpectFrameLayout(const Args&);
bool CmdExpectFrameSize(const Args& a);
bool CmdExpectFrameFitsPage(const Args&);
bool CmdScroll(const Args& a);
bool CmdExpectMoved(const Args& a);
bool CmdExpectInView(const Args& a);
bool CmdExpectNoFrame(const Args&);
bool CmdDump(const Args&);

// ---- Dialogs.cpp: message boxes and the installer's other dialogs
extern HWND g_dialog;  // the other dialog the scenario works with (wait-dialog)
struct FindBox {
    DWORD pid;
    HWND skip;
    HWND found;
};
HWND MessageBoxWindow();
bool CmdExpectMsgbox(const Args& a);
bool CmdExpectMsgboxOrExit(const Args& a);
bool CmdExpectNoMsgbox(const Args&);
bool CmdWaitDialog(const Args& a);
bool CmdExpectDialogText(const Args& a);
bool CmdExpectDialogItem(const Args& a);
bool CmdSetDialogText(const Args& a);
bool CmdAnswerDialog(const Args& a);
bool CmdPostDialog(const Args& a);
bool CmdExpectDialogOpen(const Args&);
bool CmdExpectWindowEnabled(const Args& a);

// ---- Keys.cpp: keys and the clipboard
bool CmdPressKey(const Args& a);
bool CmdExpectFocus(const Args& a);
bool CmdSetClipboard(const Args& a);
bool CmdExpectClipboard(const Args& a);

// ---- Files.cpp: disk and registry
bool ReadWhole(const std::wstring& path, std::string& out);
bool CmdLock(const Args& a);
bool CmdExpectFileEquals(const Args& a);
bool CmdExpectFile(const Args& a, bool present);
bool CmdExpectLink(const Args& a);
bool CmdExpectReg(const Args& a);
bool CmdExpectKey(const Args& a, bool present);

// ---- Pictures.cpp: screenshots and what the screen shows
bool SaveBmp(const std::string& path, RECT r);
RECT ScreenRect();
// Which of the system's message-box icons the box shows, or "none" / "unknown".
std::string MessageBoxIcon(HWND box, std::string* detail);
bool CmdScreenshot(const Args& a);

}  // namespace e2e
