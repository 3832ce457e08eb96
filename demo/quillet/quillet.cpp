// The demo application that the demo package installs: one window titled "Quillet" that greets
// the user in the language of the installed quillet.dll. "-s" (the Startup shortcut's argument)
// starts it minimised, as a program started at logon should be.
#include <windows.h>

#include "../lang/lang_ids.h"

namespace {

wchar_t g_greeting[256] = L"Quillet";

// Reads the greeting from quillet.dll beside the executable; the built-in text stays when the
// library is missing.
void LoadGreeting() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    wchar_t* slash = path;
    for (wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') slash = p + 1;
    const wchar_t kName[] = L"quillet.dll";
    if (static_cast<size_t>(slash - path) + sizeof kName / sizeof kName[0] > MAX_PATH) return;
    lstrcpyW(slash, kName);
    HMODULE lib = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!lib) return;
    wchar_t text[256];
    if (LoadStringW(lib, IDS_QUILLET_GREETING, text, 256) > 0) lstrcpyW(g_greeting, text);
    FreeLibrary(lib);
}

LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT rc;
        GetClientRect(wnd, &rc);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, g_greeting, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

bool StartedFromStartup() {
    const char* cmd = GetCommandLineA();
    // Skip the program name, quoted or not, then look for the one switch.
    if (*cmd == '"') {
        ++cmd;
        while (*cmd && *cmd != '"') ++cmd;
        if (*cmd) ++cmd;
    } else {
        while (*cmd && *cmd != ' ' && *cmd != '\t') ++cmd;
    }
    while (*cmd == ' ' || *cmd == '\t') ++cmd;
    return (cmd[0] == '-' || cmd[0] == '/') && (cmd[1] == 's' || cmd[1] == 'S') &&
           (cmd[2] == '\0' || cmd[2] == ' ');
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
    LoadGreeting();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"QuilletDemo";
    if (!RegisterClassW(&wc)) return 1;
    HWND wnd = CreateWindowW(L"QuilletDemo", L"Quillet", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 400, 200, nullptr, nullptr, inst, nullptr);
    if (!wnd) return 1;
    ShowWindow(wnd, StartedFromStartup() ? SW_SHOWMINNOACTIVE : show);
    UpdateWindow(wnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
