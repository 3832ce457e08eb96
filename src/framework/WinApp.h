// The application object: start-up, the message loop and application-wide commands. There is
// exactly one; WinMain finds it through Instance().
#pragma once
#include "framework/Wnd.h"

class CFrameWnd;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    static CWinApp* Instance() { return s_pInstance; }

    // Start-up: true runs the message loop, false ends the program at once.
    virtual bool InitInstance() = 0;
    // The message loop. Keys go through the frame's accelerators, then to the active view's
    // dialog manager (Tab, Enter, Escape), before normal dispatch.
    int Run();
    // Commands that neither the view nor the frame handled; true when handled.
    virtual bool OnCommand(UINT id);
    // The main window is being destroyed: nothing may use it as an owner any more.
    virtual void OnMainWindowDestroyed() {}
    // True while a long operation shows the wait cursor: the frame then keeps it when the mouse
    // moves over it, also under the message boxes that such an operation may show.
    virtual bool IsWaitCursorShown() const { return false; }
    // What the process ends with, after start-up failed or the message loop ended.
    virtual int ExitCode() { return 0; }

    HINSTANCE m_hInstance = nullptr;
    CFrameWnd* m_pMainWnd = nullptr;
    HACCEL m_hAccelTable = nullptr;

private:
    bool PreTranslateMessage(MSG& msg);
    static CWinApp* s_pInstance;
};
