// The processes a scenario starts or attaches to, and how they end.
#include "Driver.h"

#include <cstdlib>

namespace e2e {

std::map<std::string, Proc> g_procs;
std::string g_current;

Proc* Current() {
    auto it = g_procs.find(g_current);
    return it == g_procs.end() ? nullptr : &it->second;
}

bool Alive(const Proc& p) { return p.process && WaitForSingleObject(p.process, 0) == WAIT_TIMEOUT; }

void EndStartedProcesses() {
    for (auto& kv : g_procs) {
        if (kv.second.started && Alive(kv.second)) {
            TerminateProcess(kv.second.process, 99);
            WaitForSingleObject(kv.second.process, 3000);
        }
    }
}

// start <name> <exe> [tail...]: the exe quoted, then the tail arguments as written.
// start-cmdline <name> <line>: the command line alone, as the system's list of installed
// programs starts a registered uninstall command.
bool CmdStart(const Args& a, bool wholeLine) {
    std::wstring exe = FromUtf8(a[2]);
    std::wstring cmd = wholeLine ? exe : L"\"" + exe + L"\"";
    for (size_t i = 3; i < a.size(); ++i) cmd += L" " + FromUtf8(a[i]);
    std::vector<wchar_t> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // A program opened from its folder runs there; the driver's own folder is no place for it.
    std::wstring dir;
    if (!wholeLine) {
        size_t slash = exe.find_last_of(L"\\/");
        if (slash != std::wstring::npos) dir = exe.substr(0, slash + 1);
    }
    if (!CreateProcessW(wholeLine ? nullptr : exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        return Fail("CreateProcess failed, error %lu", GetLastError());
    }
    CloseHandle(pi.hThread);
    Proc p;
    p.process = pi.hProcess;
    p.pid = pi.dwProcessId;
    p.started = true;
    g_procs[a[1]] = p;
    g_current = a[1];
    return true;
}

// Attaches to the process that shows a frame of our class now (a relaunched copy, for example).
bool CmdAttach(const Args& a) {
    HWND f = nullptr;
    if (!WaitFor([&] { return (f = FindTopWindow(0, kFrameClass, true)) != nullptr; },
                 g_timeoutMs)) {
        // a copy refused at start-up shows a box instead: say which
        HWND box = FindTopWindow(0, L"#32770", true);
        if (box)
            return Fail("no visible %s window appeared, but a box reading %s",
                        ToUtf8(kFrameClass).c_str(),
                        Visible(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
        return Fail("no visible %s window appeared", ToUtf8(kFrameClass).c_str());
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(f, &pid);
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!h) return Fail("OpenProcess(%lu) failed, error %lu", pid, GetLastError());
    Proc p;
    p.process = h;
    p.pid = pid;
    p.started = true;  // ours to end if the scenario fails
    g_procs[a[1]] = p;
    g_current = a[1];
    return true;
}

bool CmdImageName(const Args& a) {
    Proc* p = Current();
    if (!p) return Fail("no process");
    wchar_t buf[MAX_PATH * 2] = {};
    DWORD n = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(p->process, 0, buf, &n))
        return Fail("image name unknown, error %lu", GetLastError());
    std::wstring name = buf, want = FromUtf8(a[1]);
    CharUpperW(&name[0]);
    CharUpperW(&want[0]);
    DWORD attrs = GetFileAttributesW(buf);
    Say("  image: %s, attributes %08lx", ToUtf8(buf).c_str(), attrs);
    if (name.find(want) == std::wstring::npos)
        return Fail("image %s lacks %s", ToUtf8(buf).c_str(), a[1].c_str());
    // the relaunched copy lies hidden in the temporary folder
    if (a.size() > 2 && a[2] == "hidden" &&
        (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_HIDDEN))) {
        return Fail("image %s is not hidden", ToUtf8(buf).c_str());
    }
    return true;
}

// An end by an unhandled exception (0xC0000005, an access violation, and its kin): Wine's
// backtrace of it is in the log, on the installer's standard error.
bool IsCrashCode(DWORD code) { return (code & 0xF0000000u) == 0xC0000000u; }

bool CmdExpectExit(const Args& a) {
    Proc* p = Current();
    if (!p) return Fail("no process");
    if (WaitForSingleObject(p->process, g_timeoutMs) != WAIT_OBJECT_0) {
        HWND box = MessageBoxWindow();
        if (box)
            return Fail("still running, showing %s",
                        Visible(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
        return Fail("still running after %lu ms", g_timeoutMs);
    }
    DWORD code = 0;
    GetExitCodeProcess(p->process, &code);
    Say("  exit code %lu", code);
    if (a.size() > 1 && code != (DWORD)strtoul(a[1].c_str(), nullptr, 0)) {
        return Fail("exit code %lu, expected %s", code, a[1].c_str());
    }
    if (IsCrashCode(code)) return Fail("the process crashed: exception 0x%08lx", code);
    return true;
}

BOOL CALLBACK AnyVisibleProc(HWND h, LPARAM lp) {
    FindBox* x = reinterpret_cast<FindBox*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == x->pid && IsWindowVisible(h)) {
        x->found = h;
        return FALSE;
    }
    return TRUE;
}

// The process ends without ever showing a window of its own while we watch (the relaunching
// instance: it starts the copy and goes).
bool CmdExpectExitNoWindow(const Args&) {
    Proc* p = Current();
    if (!p) return Fail("no process");
    DWORD start = GetTickCount();
    for (;;) {
        HWND w = nullptr;
        FindBox any{p->pid, nullptr, nullptr};
        EnumWindows(AnyVisibleProc, reinterpret_cast<LPARAM>(&any));
        w = any.found;
        if (w)
            return Fail(
                "the process shows a window of class %s reading %s", ToUtf8(ClassOf(w)).c_str(),
                Visible(WindowText(GetDlgItem(w, 0xFFFF) ? GetDlgItem(w, 0xFFFF) : w)).c_str());
        if (WaitForSingleObject(p->process, 10) == WAIT_OBJECT_0) break;
        if (GetTickCount() - start >= g_timeoutMs)
            return Fail("still running after %lu ms", g_timeoutMs);
    }
    DWORD code = 0;
    GetExitCodeProcess(p->process, &code);
    Say("  exit code %lu, no window seen", code);
    if (IsCrashCode(code)) return Fail("the process crashed: exception 0x%08lx", code);
    return true;
}

bool CmdExpectRunning(const Args&) {
    Proc* p = Current();
    if (!p) return Fail("no process");
    if (!Alive(*p)) return Fail("the process has ended");
    return true;
}

bool CmdPrintVersion(const Args&) {
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v)) return Fail("GetVersionExA failed");
    Say("  platform %lu version %lu.%lu build %lu csd \"%s\" acp %u lcid %04lx ui %04x thread-ui "
        "%04x",
        v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber, v.szCSDVersion,
        GetACP(), (unsigned long)GetSystemDefaultLCID(), GetUserDefaultUILanguage(),
        GetThreadUILanguage());
    return true;
}

}  // namespace e2e
