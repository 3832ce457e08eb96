// Plain new that finds no memory ends the program with a message in the system's words and the
// system's exit code for it, instead of handing back null to code that never checks.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Runs oom_probe.exe from the test executable's folder and polls it in up to 400 rounds of 50 ms.
// In each round, EnumWindows hands a BoxSearch to FindBox, which looks for a visible dialog-class
// window of that process id and stores it. Once the box is found, the test checks its title and
// text, presses OK, and expects the process to exit with ERROR_NOT_ENOUGH_MEMORY.
struct BoxSearch {
    DWORD pid;
    HWND box;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
    BoxSearch* s = reinterpret_cast<BoxSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[16] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (pid == s->pid && IsWindowVisible(hwnd) && lstrcmpA(cls, "#32770") == 0) {
        s->box = hwnd;
        // Returning FALSE stops EnumWindows at the first match.
        return FALSE;
    }
    return TRUE;
}

std::string Text(HWND w) {
    char buffer[512] = "";
    GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
}

TEST(OutOfMemory, PlainNewEndsTheProgramWithTheSystemsMessage) {
    char probe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, probe, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::string path(probe, n);
    // With no backslash, npos + 1 wraps to 0, so only the bare name remains.
    path = path.substr(0, path.find_last_of('\\') + 1) + "oom_probe.exe";

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi))
        << path << ": error " << GetLastError();
    CloseHandle(pi.hThread);

    BoxSearch s = {pi.dwProcessId, nullptr};
    for (int i = 0; i < 400 && !s.box; ++i) {
        // If the probe ends early, the loop stops waiting and the failure branch reports its exit
        // code.
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&s));
    }
    DWORD code = 0;
    if (!s.box) {
        GetExitCodeProcess(pi.hProcess, &code);
        // FAIL() returns from the test, so the probe is ended and its handle closed first.
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        FAIL() << "no message box; the program ended with 0x" << std::hex << code;
    }
    char expected[256] = "";
    ASSERT_TRUE(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               ERROR_NOT_ENOUGH_MEMORY, 0, expected, sizeof expected, nullptr));
    EXPECT_EQ(Text(s.box), "Install");
    EXPECT_EQ(Text(GetDlgItem(s.box, 0xFFFF)), expected);

    // Posting returns at once, without waiting for the probe's thread to handle the click.
    PostMessageA(s.box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0) << "still running after OK";
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

}  // namespace
