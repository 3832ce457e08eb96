// Program entry: runs the one application object's start-up and, when it succeeds, its message
// loop.
#include "framework/FrameWnd.h"
#include "framework/WinApp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    CWinApp* app = CWinApp::Instance();
    if (!app) return 1;
    app->m_hInstance = hInstance;
    if (!app->InitInstance()) {
        // A start-up that stopped half way may have made the main window: take it down so that
        // its pages and buffers are released in order.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) DestroyWindow(app->m_pMainWnd->m_hWnd);
        return 0;
    }
    return app->Run();
}
