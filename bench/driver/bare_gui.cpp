// A bare Wine GUI process, the baseline of the memory and start-up figures: one window of the
// size, class and pane id of our wizard's frame (so that the driver finds it the same way) with
// one static child, shown and updated, then the message loop. It imports nothing beyond what
// every Windows GUI program needs (kernel32, user32 and the C runtime); what Install.exe costs
// above this is what our program adds to Wine's own GUI process.
#include <windows.h>

namespace {
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
}
}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = inst;
    wc.lpszClassName = "QuilletInstall";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    // Our frame's size: the screen, at most 1024 x 768.
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    HWND frame = CreateWindowA("QuilletInstall", "Install", WS_CAPTION | WS_SYSMENU, 0, 0,
                               cx < 1024 ? cx : 1024, cy < 768 ? cy : 768, nullptr, nullptr, inst, nullptr);
    if (!frame) return 1;
    CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame,
                  reinterpret_cast<HMENU>(59648), inst, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
