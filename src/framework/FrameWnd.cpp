#include "framework/FrameWnd.h"

#include "framework/FormView.h"
#include "framework/WinApp.h"

namespace {

// Clipboard and undo commands of the accelerator table go to the control with the focus, so
// that copying from a read-only text works with the usual keys.
bool ForwardEditCommand(HWND frame, UINT id) {
    UINT msg;
    switch (id) {
    case ID_EDIT_COPY: msg = WM_COPY; break;
    case ID_EDIT_CUT: msg = WM_CUT; break;
    case ID_EDIT_PASTE: msg = WM_PASTE; break;
    case ID_EDIT_UNDO: msg = WM_UNDO; break;
    default: return false;
    }
    HWND focus = GetFocus();
    if (focus && IsChild(frame, focus)) SendMessageA(focus, msg, 0, 0);
    return true;
}
}  // namespace

const char CFrameWnd::kFrameClass[] = "QlFrameWnd";

CFrameWnd::~CFrameWnd() {
    CWinApp* app = CWinApp::Instance();
    if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) { return UseFrameClass(cs, kFrameClass, 0); }

BOOL CFrameWnd::UseFrameClass(CREATESTRUCTA& cs, const char* className, UINT iconId) {
    HINSTANCE inst = ql::ThisModule();
    WNDCLASSA wc;
    if (!GetClassInfoA(inst, className, &wc)) {
        ZeroMemory(&wc, sizeof wc);
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = StaticWndProc;
        wc.hInstance = inst;
        if (iconId) wc.hIcon = LoadIconA(inst, MAKEINTRESOURCEA(iconId));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = className;
        if (!RegisterClassA(&wc)) return FALSE;
    }
    cs.lpszClass = className;
    cs.hInstance = inst;
    if (cs.style == 0) cs.style = WS_OVERLAPPEDWINDOW;
    return TRUE;
}

bool CFrameWnd::Create(const char* title) {
    CREATESTRUCTA cs;
    ZeroMemory(&cs, sizeof cs);
    cs.lpszName = title;
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.lpCreateParams = this;
    if (!PreCreateWindow(cs)) return false;
    HWND hwnd = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, this);
    return hwnd != nullptr;
}

LRESULT CALLBACK CFrameWnd::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CFrameWnd* self;
    if (msg == WM_NCCREATE) {
        self = static_cast<CFrameWnd*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (self) {
            self->m_hWnd = hwnd;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<CFrameWnd*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        self->PostNcDestroy();
        return r;
    }
    return self->WindowProc(msg, wParam, lParam);
}

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) RecalcLayout();
        return 0;
    case WM_ACTIVATE:
        // Remember where the keys went, to give them back there when the frame is active again.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(m_hWnd, focus)) m_hWndFocusSave = focus;
        }
        break;
    case WM_SETFOCUS:
        // The frame itself takes no keys: the active view gets the focus back.
        if (m_pActiveView && m_pActiveView->m_hWnd) {
            if (m_hWndFocusSave && IsWindow(m_hWndFocusSave) &&
                IsChild(m_pActiveView->m_hWnd, m_hWndFocusSave) &&
                IsWindowEnabled(m_hWndFocusSave) && IsWindowVisible(m_hWndFocusSave))
                SetFocus(m_hWndFocusSave);
            else
                m_pActiveView->OnActivateView(true);
        }
        return 0;
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam), HIWORD(wParam))) return 0;
        break;
    case WM_SETCURSOR:
        // Message boxes of a long operation pump messages: the hourglass stays meanwhile.
        if (CWinApp* app = CWinApp::Instance(); app && app->IsWaitCursorShown()) {
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // A modal dialog or message box owned by the frame has disabled it, and the code that
        // opened it is still running in a page: destroying the frame now would delete that page
        // under it. The close waits until the dialog has ended.
        if (!IsWindowEnabled(m_hWnd)) {
            m_bCloseDeferred = true;
            return 0;
        }
        DestroyWindow(m_hWnd);
        return 0;
    case WM_ENABLE:
        // The last modal dialog has ended. Posted, so that the close comes after the handler that
        // opened the dialog has returned; if it opens another one first, the close waits again.
        if (wParam && m_bCloseDeferred) {
            m_bCloseDeferred = false;
            PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        }
        break;
    case WM_DESTROY: {
        CWinApp* app = CWinApp::Instance();
        if (app && app->m_pMainWnd == this) {
            app->OnMainWindowDestroyed();
            PostQuitMessage(0);
        }
        m_pActiveView = nullptr;
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

bool CFrameWnd::OnCommand(UINT id, UINT) {
    if (ForwardEditCommand(m_hWnd, id)) return true;
    CWinApp* app = CWinApp::Instance();
    return app && app->OnCommand(id);
}

void CFrameWnd::SetActiveView(CFormView* view, bool notify) {
    CFormView* old = m_pActiveView;
    if (old == view) {
        if (notify && view) view->OnActivateView(true);
        return;
    }
    m_pActiveView = view;
    if (notify) {
        if (old && old->m_hWnd) old->OnActivateView(false);
        if (view && view->m_hWnd) view->OnActivateView(true);
    }
}

void CFrameWnd::RecalcLayout() {
    if (m_bInLayout || !m_hWnd) return;
    m_bInLayout = true;
    HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (pane) {
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        SetWindowPos(pane, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_bInLayout = false;
}
