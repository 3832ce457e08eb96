/*
 * The constructor records the last-built application object as the instance, and the message loop
 * passes each message for the main frame through its accelerators, then the active view's dialog
 * manager, before normal dispatch.
 */
#include "framework/WinApp.h"

#include "framework/FormView.h"
#include "framework/FrameWnd.h"

CWinApp* CWinApp::s_pInstance = nullptr;

CWinApp::CWinApp() { s_pInstance = this; }

CWinApp::~CWinApp() {
    // A later application object may have replaced the instance; only clear it when it is still
    // this one.
    if (s_pInstance == this) s_pInstance = nullptr;
}

bool CWinApp::OnCommand(UINT) { return false; }

bool CWinApp::PreTranslateMessage(MSG& msg) {
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd) return false;
    HWND frame = m_pMainWnd->m_hWnd;
    if (msg.hwnd != frame && !IsChild(frame, msg.hwnd)) return false;  // other top-level windows
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && m_hAccelTable &&
        TranslateAcceleratorA(frame, m_hAccelTable, &msg))
        return true;
    CFormView* view = m_pMainWnd->GetActiveView();
    return view && view->m_hWnd && IsDialogMessageA(view->m_hWnd, &msg);
}

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // Zero means WM_QUIT; its wParam is the code given to PostQuitMessage, 0 from the frame's
        // WM_DESTROY.
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return -1;
        if (PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
