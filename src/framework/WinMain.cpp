// Program entry: narrows where DLLs are looked for, then runs the one application object's
// start-up and, when it succeeds, its message loop.
#include "framework/FrameWnd.h"
#include "framework/WinApp.h"

namespace {

// An installer is started from a downloads folder, and its uninstalling copy from the temporary
// folder: both are places where other programs drop files. A DLL lying there under the name of
// one that the system loads on demand (version, uxtheme, dwmapi, riched32...) must never be the
// one that is loaded. Where the system can, later loads by name look in the system folder only;
// where it can at least drop the current folder from the search, it does that. Both functions
// are newer than the oldest supported systems, so they are looked up, never imported: on
// Windows 98 SE and 2000 the installer simply starts without them.
void RestrictDllSearch() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (!kernel) return;
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
    const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    SetDefaultDllDirectoriesFn setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault) setDefault(kSearchSystem32);
    SetDllDirectoryFn setDir = reinterpret_cast<SetDllDirectoryFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (setDir) setDir("");
}

// Runs before every other static object of the program (the application object's constructor
// included), so that nothing can load a DLL by name before the search is narrowed.
struct EarlyDllSearch {
    EarlyDllSearch() { RestrictDllSearch(); }
};
EarlyDllSearch g_earlyDllSearch __attribute__((init_priority(101)));

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    CWinApp* app = CWinApp::Instance();
    if (!app) return 1;
    app->m_hInstance = hInstance;
    if (!app->InitInstance()) {
        // A start-up that stopped half way may have made the main window: take it down so that
        // its pages and buffers are released in order.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) DestroyWindow(app->m_pMainWnd->m_hWnd);
        return app->ExitCode();
    }
    app->Run();
    return app->ExitCode();
}
