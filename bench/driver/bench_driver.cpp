// Timing driver for the benchmarks: starts an installer under Wine, watches its windows and
// files, clicks where a human would, and prints what it measured as one line of key=value pairs.
//
// All times come from QueryPerformanceCounter in this process, from just before CreateProcess.
// Memory is the child's PeakWorkingSetSize (GetProcessMemoryInfo on the handle we own; Wine's
// server reads it from the Linux process's VmHWM), read the same way for every installer: at the
// moment named in each mode, or, for a process that ends by itself, the last reading taken while
// it was still running (sampled at every poll, about once a millisecond).
//
// Modes (command lines are passed whole, as a shell would write them for Windows):
//   first-page ours|nsis <cmdline>         launch to first page visible; then the process is ended
//   install-ours <cmdline>                 our wizard from launch to the completion page
//   run <cmdline>                          launch to exit (silent installs, cmd /c copy)
//   uninstall-ours z|u <cmdline> <folder> <file>...   our uninstall page's EXECUTE, until the
//                                          files are gone; z: the registered "-z" road (the page
//                                          belongs to the relaunched copy), u: "-u" directly
//   until-gone <cmdline> <folder> <file>...            launch until the files are gone
// Exit code 0 when the line holds figures, 1 with "error=..." otherwise.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const wchar_t kOurFrame[] = L"QuilletInstall";
const wchar_t kDialogClass[] = L"#32770";
const int kPane = 59648;  // the id of the visible page in our frame
const DWORD kTimeoutMs = 300000;

// Our controls, by page: licence accept radio and NEXT; options check boxes and NEXT;
// confirmation EXECUTE; completion Close; uninstall EXECUTE.
const int kAccept = 1001, kNext = 1004, kStartup = 1008, kPrograms = 1009, kDesktop = 1010;
const int kExecute = 1010, kClose = 1011;

LARGE_INTEGER g_freq, g_t0;

double Ms() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart - g_t0.QuadPart) * 1000.0 / double(g_freq.QuadPart);
}

std::string g_out;
void Put(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (!g_out.empty()) g_out += ' ';
    g_out += buf;
}

void Emit() {
    g_out += "\n";
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), g_out.data(), (DWORD)g_out.size(), &n, nullptr);
}

int Error(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    for (char* p = buf; *p; ++p) if (*p == ' ') *p = '_';
    Put("error=%s", buf);
    Emit();
    return 1;
}

struct Child {
    HANDLE process = nullptr;
    DWORD pid = 0;
    SIZE_T peak = 0;  // largest PeakWorkingSetSize seen
    bool Alive() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }
    void Sample() {
        PROCESS_MEMORY_COUNTERS pmc = {};
        pmc.cb = sizeof pmc;
        if (process && GetProcessMemoryInfo(process, &pmc, sizeof pmc) && pmc.PeakWorkingSetSize > peak)
            peak = pmc.PeakWorkingSetSize;
    }
    void End() {
        if (Alive()) {
            TerminateProcess(process, 99);
            WaitForSingleObject(process, 5000);
        }
    }
};

// A line for the step profile (bench/trace_work.py): with QB_MARKS set, Wine prints it with its
// timestamp (WINEDEBUG=+timestamp,+debugstr) in the same log as the installer's own calls, so
// that the driver's click and its sight of the page share one clock with them.
void Mark(const char* what) {
    static const bool on = [] {
        const char* v = getenv("QB_MARKS");
        return v && *v;
    }();
    if (on) OutputDebugStringA(what);
}

bool Launch(const std::wstring& cmdline, Child& c) {
    std::vector<wchar_t> line(cmdline.begin(), cmdline.end());
    line.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    Mark("qb: launch");
    QueryPerformanceCounter(&g_t0);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    c.process = pi.hProcess;
    c.pid = pi.dwProcessId;
    return true;
}

struct FindTop {
    DWORD pid;          // 0: any process
    DWORD notPid;       // a process to skip (0: none)
    const wchar_t* cls;
    HWND found;
};

BOOL CALLBACK FindTopProc(HWND h, LPARAM lp) {
    FindTop* f = reinterpret_cast<FindTop*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if ((f->pid && pid != f->pid) || (f->notPid && pid == f->notPid)) return TRUE;
    if (!IsWindowVisible(h)) return TRUE;
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 63);
    if (lstrcmpW(cls, f->cls) != 0) return TRUE;
    f->found = h;
    return FALSE;
}

HWND TopWindow(DWORD pid, const wchar_t* cls, DWORD notPid = 0) {
    FindTop f{pid, notPid, cls, nullptr};
    EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

BOOL CALLBACK VisibleDialogChildProc(HWND h, LPARAM lp) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 63);
    if (lstrcmpW(cls, kDialogClass) == 0 && IsWindowVisible(h)) {
        *reinterpret_cast<HWND*>(lp) = h;
        return FALSE;
    }
    return TRUE;
}

// Our first page: the frame of our class is visible and its pane 59648 is a visible page.
HWND OurPage(DWORD pid) {
    HWND f = TopWindow(pid, kOurFrame);
    if (!f) return nullptr;
    HWND page = GetDlgItem(f, kPane);
    return page && IsWindowVisible(page) ? page : nullptr;
}

// NSIS's first page: its top-level dialog is visible and holds a visible inner page dialog.
HWND NsisPage(DWORD pid) {
    HWND outer = TopWindow(pid, kDialogClass);
    if (!outer) return nullptr;
    HWND inner = nullptr;
    EnumChildWindows(outer, VisibleDialogChildProc, reinterpret_cast<LPARAM>(&inner));
    return inner;
}

std::string MessageBoxText(DWORD pid) {
    HWND box = TopWindow(pid, kDialogClass);
    if (!box) return "";
    char text[256] = {};
    GetDlgItemTextA(box, 0xFFFF, text, 255);
    return text;
}

// Polls until cond() holds, sampling the child's memory; false after the timeout or when the
// child has ended (unless endOk).
DWORD PollSleepMs() {
    static DWORD ms = [] {
        const char* v = getenv("QB_POLL_MS");
        return v && *v ? (DWORD)atoi(v) : (DWORD)1;
    }();
    return ms;
}

template <class F>
bool Poll(Child& c, F cond, bool endOk = false) {
    DWORD start = GetTickCount();
    for (;;) {
        c.Sample();
        if (cond()) return true;
        if (!endOk && !c.Alive()) return false;
        if (GetTickCount() - start > kTimeoutMs) return false;
        Sleep(PollSleepMs());
    }
}

// Posts a click on a control of our visible page and waits until the pane shows another page.
bool ClickToNextPage(Child& c, HWND frame, int id) {
    HWND before = GetDlgItem(frame, kPane);
    HWND ctl = GetDlgItem(before, id);
    if (!ctl) return false;
    PostMessageW(ctl, BM_CLICK, 0, 0);
    return Poll(c, [&] {
        HWND now = GetDlgItem(frame, kPane);
        return now && now != before && IsWindowVisible(now);
    });
}

// Clicks a check box and waits until it reads checked (sent, so it returns after the handler).
bool Check(HWND page, int id) {
    HWND ctl = GetDlgItem(page, id);
    if (!ctl) return false;
    if (SendMessageW(ctl, BM_GETCHECK, 0, 0) != BST_CHECKED) SendMessageW(ctl, BM_CLICK, 0, 0);
    return SendMessageW(ctl, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A window whose thread has finished start-up and runs its message loop: a sent WM_NULL returns
// only once that thread takes messages again. A frame may be visible while start-up is still
// loading the package; the first page counts as shown when it is visible and answers.
bool Responds(HWND h) {
    DWORD_PTR r = 0;
    return SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &r) != 0;
}


// Development aid: the windows of a process, with class, id, visibility and text.
BOOL CALLBACK DumpChildProc(HWND h, LPARAM lp) {
    wchar_t cls[64] = {}, text[80] = {};
    GetClassNameW(h, cls, 63);
    GetWindowTextW(h, text, 79);
    char line[400];
    snprintf(line, sizeof line, "  %p parent=%p id=%d vis=%d cls=%ls text=%ls\n", (void*)h, (void*)GetParent(h),
             GetDlgCtrlID(h), IsWindowVisible(h) ? 1 : 0, cls, text);
    std::string* out = reinterpret_cast<std::string*>(lp);
    *out += line;
    return TRUE;
}

BOOL CALLBACK DumpTopProc(HWND h, LPARAM lp) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    std::pair<DWORD, std::string*>* p = reinterpret_cast<std::pair<DWORD, std::string*>*>(lp);
    if (p->first && pid != p->first) return TRUE;
    wchar_t cls[64] = {}, text[80] = {};
    GetClassNameW(h, cls, 63);
    GetWindowTextW(h, text, 79);
    char line[400];
    snprintf(line, sizeof line, "top %p pid=%lu vis=%d cls=%ls text=%ls\n", (void*)h, pid, IsWindowVisible(h) ? 1 : 0,
             cls, text);
    *p->second += line;
    EnumChildWindows(h, DumpChildProc, reinterpret_cast<LPARAM>(p->second));
    return TRUE;
}

std::string DumpWindows(DWORD pid) {
    std::string out;
    std::pair<DWORD, std::string*> p(pid, &out);
    EnumWindows(DumpTopProc, reinterpret_cast<LPARAM>(&p));
    return out;
}

double KB(SIZE_T bytes) { return double(bytes) / 1024.0; }

// CPU time the child has used so far (user and kernel, in ms): less sensitive than wall time
// to what else runs on the machine.
double CpuMs(HANDLE process) {
    FILETIME c, e, k, u;
    if (!GetProcessTimes(process, &c, &e, &k, &u)) return -1;
    auto q = [](FILETIME f) { return (double)(((ULONGLONG)f.dwHighDateTime << 32) | f.dwLowDateTime) / 1e4; };
    return q(k) + q(u);
}

int FirstPage(bool ours, const std::wstring& cmd) {
    Child c;
    if (!Launch(cmd, c)) return Error("CreateProcess failed %lu", GetLastError());
    HWND page = nullptr;
    bool ok = Poll(c, [&] { return (page = ours ? OurPage(c.pid) : NsisPage(c.pid)) != nullptr; });
    double tVisible = Ms();
    ok = ok && Responds(page);
    double t = Ms();
    Mark("qb: first page answers");
    c.Sample();
    if (!ok) {
        std::string box = MessageBoxText(c.pid);
        c.End();
        return Error("no first page%s%s", box.empty() ? "" : ", box: ", box.c_str());
    }
    Put("first_ms=%.1f visible_ms=%.1f cpu_ms=%.1f peak_kb=%.0f", t, tVisible, CpuMs(c.process), KB(c.peak));
    c.End();
    Emit();
    return 0;
}

int InstallOurs(const std::wstring& cmd) {
    Child c;
    if (!Launch(cmd, c)) return Error("CreateProcess failed %lu", GetLastError());
    HWND first = nullptr;
    if (!Poll(c, [&] { return (first = OurPage(c.pid)) != nullptr; }) || !Responds(first)) {
        std::string box = MessageBoxText(c.pid);
        c.End();
        return Error("no first page %s", box.c_str());
    }
    double tFirst = Ms();
    // The frame may be visible while start-up still loads the package; the page that answers
    // may then be answering from a message box's loop (a package refused at start-up).
    std::string box = MessageBoxText(c.pid);
    if (!box.empty()) {
        c.End();
        return Error("no first page %s", box.c_str());
    }
    HWND frame = TopWindow(c.pid, kOurFrame);
    // Licence: accept, then NEXT to the options page.
    HWND page = GetDlgItem(frame, kPane);
    SendMessageW(GetDlgItem(page, kAccept), BM_CLICK, 0, 0);
    if (!ClickToNextPage(c, frame, kNext)) { c.End(); return Error("licence NEXT did not lead on"); }
    page = GetDlgItem(frame, kPane);
    if (!Check(page, kStartup) || !Check(page, kPrograms) || !Check(page, kDesktop)) {
        c.End();
        return Error("shortcut check boxes not found on the options page");
    }
    if (!ClickToNextPage(c, frame, kNext)) { c.End(); return Error("options NEXT did not lead on"); }
    Mark("qb: EXECUTE clicked");
    double tExecute = Ms();
    // The completion page counts when it is visible and answers, as NSIS's finish page does.
    if (!ClickToNextPage(c, frame, kExecute) || !Responds(GetDlgItem(frame, kPane))) {
        std::string box = MessageBoxText(c.pid);
        c.End();
        return Error("EXECUTE did not reach the completion page %s", box.c_str());
    }
    double tDone = Ms();
    Mark("qb: completion page answers");
    c.Sample();
    if (!MessageBoxText(c.pid).empty()) { c.End(); return Error("message box after EXECUTE"); }
    Put("first_ms=%.1f clicks_ms=%.1f execute_ms=%.1f total_ms=%.1f peak_kb=%.0f", tFirst,
        tExecute - tFirst, tDone - tExecute, tDone, KB(c.peak));
    page = GetDlgItem(frame, kPane);
    Mark("qb: Close clicked");
    PostMessageW(GetDlgItem(page, kClose), BM_CLICK, 0, 0);
    if (WaitForSingleObject(c.process, 10000) != WAIT_OBJECT_0) c.End();
    Mark("qb: process ended");
    Emit();
    return 0;
}

int RunToExit(const std::wstring& cmd) {
    Child c;
    if (!Launch(cmd, c)) return Error("CreateProcess failed %lu", GetLastError());
    if (!Poll(c, [&] { return !c.Alive(); }, true)) { c.End(); return Error("did not end"); }
    double t = Ms();
    DWORD code = 0;
    GetExitCodeProcess(c.process, &code);
    if (code != 0) return Error("exit code %lu", code);
    Put("exit_ms=%.1f peak_kb=%.0f", t, KB(c.peak));
    Emit();
    return 0;
}

bool AllGone(const std::wstring& folder, const std::vector<std::wstring>& files) {
    for (const auto& f : files) {
        if (GetFileAttributesW((folder + L"\\" + f).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    }
    return true;
}

int UninstallOurs(bool zRoad, const std::wstring& cmd, const std::wstring& folder,
                  const std::vector<std::wstring>& files) {
    Child first;
    if (!Launch(cmd, first)) return Error("CreateProcess failed %lu", GetLastError());
    Child c;
    if (zRoad) {
        // The relaunching process ends without a window; its hidden copy shows the page.
        HWND f = nullptr;
        if (!Poll(first, [&] { return (f = TopWindow(0, kOurFrame, first.pid)) != nullptr; }, true))
            return Error("no uninstall window from the relaunched copy");
        GetWindowThreadProcessId(f, &c.pid);
        c.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE,
                                FALSE, c.pid);
        if (!c.process) return Error("OpenProcess failed %lu", GetLastError());
    } else {
        c = first;
    }
    HWND frame = nullptr;
    if (!Poll(c, [&] {
            HWND p = OurPage(c.pid);
            if (!p || !GetDlgItem(p, kExecute) || !GetDlgItem(p, 1003)) return false;  // page 4
            frame = GetParent(p);
            return true;
        })) {
        c.End();
        return Error("no uninstall page");
    }
    if (!Responds(frame)) { c.End(); return Error("uninstall page does not answer"); }
    double tPage = Ms();
    HWND page = GetDlgItem(frame, kPane);
    PostMessageW(GetDlgItem(page, kExecute), BM_CLICK, 0, 0);
    if (!Poll(c, [&] { return AllGone(folder, files); }, true)) {
        std::string box = MessageBoxText(c.pid);
        c.End();
        return Error("files still there %s", box.c_str());
    }
    double tGone = Ms();
    WaitForSingleObject(c.process, 10000);
    double tExit = Ms();
    Put("page_ms=%.1f execute_ms=%.1f gone_ms=%.1f exit_ms=%.1f", tPage, tGone - tPage, tGone, tExit);
    if (zRoad) {
        // Where the time to the page goes: the relaunching process's life, and when the copy
        // was created, both from the system's process times (100 ns units).
        FILETIME fc, fe, fk, fu, cc, ce, ck, cu;
        if (GetProcessTimes(first.process, &fc, &fe, &fk, &fu) && GetProcessTimes(c.process, &cc, &ce, &ck, &cu)) {
            auto q = [](FILETIME f) { return (double)(((ULONGLONG)f.dwHighDateTime << 32) | f.dwLowDateTime) / 1e4; };
            Put("relaunch_life_ms=%.1f copy_created_ms=%.1f", q(fe) - q(fc), q(cc) - q(fc));
        }
    }
    c.End();
    Emit();
    return 0;
}

int UntilGone(const std::wstring& cmd, const std::wstring& folder, const std::vector<std::wstring>& files) {
    Child c;
    if (!Launch(cmd, c)) return Error("CreateProcess failed %lu", GetLastError());
    if (!Poll(c, [&] { return AllGone(folder, files); }, true)) return Error("files still there");
    double t = Ms();
    Put("gone_ms=%.1f", t);
    Emit();
    return 0;
}

// ---- NSIS wizards, driven through their own pages ------------------------------------------
// An NSIS wizard is one top-level dialog whose buttons stay (Next/Install/Finish id 1, Cancel
// id 2, Back id 3) and one inner dialog per page, made anew at each page change. A page is told
// by a control that only it has.
const int kNsisNext = 1;
const int kNsisLicenceText = 1000, kNsisAccept = 1034, kNsisTree = 1032, kNsisDir = 1019,
          kNsisProgress = 1004;

struct NsisWizard {
    HWND outer = nullptr;
    HWND inner = nullptr;
};

NsisWizard FindNsisPage(DWORD pid, DWORD notPid = 0) {
    NsisWizard p;
    p.outer = TopWindow(pid, kDialogClass, notPid);
    if (p.outer) EnumChildWindows(p.outer, VisibleDialogChildProc, reinterpret_cast<LPARAM>(&p.inner));
    return p;
}

bool Has(HWND page, int id) { return page && GetDlgItem(page, id) != nullptr; }

// The finish page of Modern UI: a page of its own after the progress page, with none of the
// controls of the pages before it.
bool IsNsisFinish(HWND page) {
    return page && !Has(page, kNsisLicenceText) && !Has(page, kNsisTree) && !Has(page, kNsisDir) &&
           !Has(page, kNsisProgress);
}

// Waits for the next page that satisfies is(): visible, and its wizard answering.
template <class F>
bool WaitNsisPage(Child& c, NsisWizard& p, F is, DWORD notPid = 0) {
    return Poll(c, [&] {
        p = FindNsisPage(c.pid, notPid);
        return p.inner && IsWindowVisible(p.inner) && is(p.inner);
    }) && Responds(p.outer);
}

int Fail(Child& c, const char* what) {
    const char* dump = getenv("QB_DUMP");
    if (dump && *dump) {
        std::string out = DumpWindows(0);
        DWORD n = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), out.data(), (DWORD)out.size(), &n, nullptr);
    }
    std::string box = MessageBoxText(c.pid);
    c.End();
    return Error("%s%s%s", what, box.empty() ? "" : " box: ", box.c_str());
}

// The components page lists the three shortcuts, unchosen, as a tree with check marks; the
// wizard toggles the selected entry on the space key. Each entry is selected and toggled in
// turn (item handles and states pass between processes as plain numbers), one keystroke per
// shortcut where our options page takes one click per check box. True when all three read
// checked afterwards (state image 2 of the wizard's image list; 1 is unchecked).
bool CheckThreeNsisComponents(Child& c, HWND tree) {
    HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    for (int i = 0; i < 3; ++i) {
        if (!item) return false;
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
        PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
        PostMessageW(tree, WM_KEYUP, VK_SPACE, 0);
        // Posted keys are handled after any message sent meanwhile: wait for the mark instead.
        if (!Poll(c, [&] {
                UINT state = (UINT)SendMessageW(tree, TVM_GETITEMSTATE, (WPARAM)item, TVIS_STATEIMAGEMASK);
                return (state >> 12) == 2;
            }))
            return false;
        item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item);
    }
    return true;
}

int InstallNsis(const std::wstring& cmd) {
    Child c;
    if (!Launch(cmd, c)) return Error("CreateProcess failed %lu", GetLastError());
    NsisWizard p;
    if (!WaitNsisPage(c, p, [](HWND h) { return Has(h, kNsisLicenceText) && Has(h, kNsisAccept); }))
        return Fail(c, "no licence page");
    double tFirst = Ms();
    // Licence: accept, then Next.
    SendMessageW(GetDlgItem(p.inner, kNsisAccept), BM_CLICK, 0, 0);
    PostMessageW(GetDlgItem(p.outer, kNsisNext), BM_CLICK, 0, 0);
    if (!WaitNsisPage(c, p, [](HWND h) { return Has(h, kNsisTree); })) return Fail(c, "no components page");
    if (!CheckThreeNsisComponents(c, GetDlgItem(p.inner, kNsisTree))) return Fail(c, "shortcut entries not checked");
    PostMessageW(GetDlgItem(p.outer, kNsisNext), BM_CLICK, 0, 0);
    if (!WaitNsisPage(c, p, [](HWND h) { return Has(h, kNsisDir); })) return Fail(c, "no folder page");
    double tExecute = Ms();
    PostMessageW(GetDlgItem(p.outer, kNsisNext), BM_CLICK, 0, 0);  // Install
    if (!WaitNsisPage(c, p, IsNsisFinish)) return Fail(c, "no finish page");
    double tDone = Ms();
    c.Sample();
    Put("first_ms=%.1f clicks_ms=%.1f execute_ms=%.1f total_ms=%.1f peak_kb=%.0f", tFirst,
        tExecute - tFirst, tDone - tExecute, tDone, KB(c.peak));
    PostMessageW(GetDlgItem(p.outer, kNsisNext), BM_CLICK, 0, 0);  // Finish
    if (WaitForSingleObject(c.process, 10000) != WAIT_OBJECT_0) c.End();
    Emit();
    return 0;
}

// The NSIS uninstaller copies itself to the temporary folder and starts the copy, as ours does;
// the copy shows the confirmation page, whose button (id 1) uninstalls.
int UninstallNsis(const std::wstring& cmd, const std::wstring& folder, const std::vector<std::wstring>& files) {
    Child first;
    if (!Launch(cmd, first)) return Error("CreateProcess failed %lu", GetLastError());
    Child c;
    HWND outer = nullptr;
    if (!Poll(first, [&] { return (outer = TopWindow(0, kDialogClass, first.pid)) != nullptr; }, true))
        return Error("no window from the uninstaller's copy");
    GetWindowThreadProcessId(outer, &c.pid);
    c.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE,
                            FALSE, c.pid);
    if (!c.process) return Error("OpenProcess failed %lu", GetLastError());
    NsisWizard p;
    if (!WaitNsisPage(c, p, [](HWND h) { return h != nullptr; })) return Fail(c, "no confirmation page");
    double tPage = Ms();
    PostMessageW(GetDlgItem(p.outer, kNsisNext), BM_CLICK, 0, 0);  // Uninstall
    if (!Poll(c, [&] { return AllGone(folder, files); }, true)) return Fail(c, "files still there");
    double tGone = Ms();
    Put("page_ms=%.1f execute_ms=%.1f gone_ms=%.1f", tPage, tGone - tPage, tGone);
    c.End();
    Emit();
    return 0;
}

// Keeps the Wine desktop (explorer.exe /desktop) alive for the whole benchmark. Wine starts that
// process for the first program that uses a window and ends it when the last such program has
// ended, so without a holder every measured launch would pay for starting it anew, or race with
// the driver that is starting it; on Windows the desktop is always there.
int Hold() {
    GetDesktopWindow();
    CreateWindowW(L"STATIC", L"bench hold", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    Sleep(INFINITE);
    return 0;
}

int Dump(const std::wstring& cmd, int ms) {
    Child c;
    if (!Launch(cmd, c)) return Error("CreateProcess failed %lu", GetLastError());
    Sleep(ms);
    std::string out = DumpWindows(0);
    c.End();
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), (DWORD)out.size(), &n, nullptr);
    return 0;
}

}  // namespace

int main() {
    QueryPerformanceFrequency(&g_freq);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 2 && std::wstring(argv[1]) == L"hold") return Hold();
    if (argc < 3) {
        const char usage[] = "usage: bench_driver first-page|install-ours|run|uninstall-ours|until-gone ...\n";
        DWORD n;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), usage, sizeof usage - 1, &n, nullptr);
        return 2;
    }
    std::wstring mode = argv[1];
    std::vector<std::wstring> files;
    if (mode == L"dump" && argc >= 4) return Dump(argv[2], _wtoi(argv[3]));
    if (mode == L"first-page" && argc >= 4) return FirstPage(std::wstring(argv[2]) == L"ours", argv[3]);
    if (mode == L"install-ours") return InstallOurs(argv[2]);
    if (mode == L"install-nsis") return InstallNsis(argv[2]);
    if (mode == L"uninstall-nsis" && argc >= 5) {
        for (int i = 4; i < argc; ++i) files.push_back(argv[i]);
        return UninstallNsis(argv[2], argv[3], files);
    }
    if (mode == L"run") return RunToExit(argv[2]);
    if (mode == L"uninstall-ours" && argc >= 6) {
        for (int i = 5; i < argc; ++i) files.push_back(argv[i]);
        return UninstallOurs(std::wstring(argv[2]) == L"z", argv[3], argv[4], files);
    }
    if (mode == L"until-gone" && argc >= 5) {
        for (int i = 4; i < argc; ++i) files.push_back(argv[i]);
        return UntilGone(argv[2], argv[3], files);
    }
    return Error("bad arguments");
}
