#include "framework/FormView.h"

#include "framework/FrameWnd.h"

namespace {
constexpr int kLineStep = 16;

bool CanTakeFocus(HWND hwnd) {
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    return (style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}
}  // namespace

bool CFormView::Create(CFrameWnd* parent, const char* windowName, DWORD style, UINT id) {
    m_pParentFrame = parent;
    HWND hwnd =
        CreateDialogParamA(ql::ThisModule(), MAKEINTRESOURCEA(m_nIDTemplate), parent->m_hWnd,
                           StaticDialogProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd) return false;
    m_bAutoDelete = true;
    SetWindowLongPtrA(hwnd, GWLP_ID, static_cast<LONG_PTR>(id));
    if (windowName) SetWindowTextA(hwnd, windowName);
    RECT rw, rc;
    GetWindowRect(hwnd, &rw);
    GetClientRect(hwnd, &rc);
    m_sizeTemplate.cx = rw.right - rw.left;
    m_sizeTemplate.cy = rw.bottom - rw.top;
    m_sizeContent.cx = rc.right;
    m_sizeContent.cy = rc.bottom;
    ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
    return true;
}

INT_PTR CFormView::DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        // A page is created hidden beside the visible one: it must not take the focus.
        return FALSE;
    case WM_INITIALUPDATE: OnInitialUpdate(); return TRUE;
    case WM_SIZE: UpdateScrollBars(); return FALSE;
    case WM_VSCROLL:
        if (lParam == 0) OnScroll(SB_VERT, LOWORD(wParam));
        return TRUE;
    case WM_HSCROLL:
        if (lParam == 0) OnScroll(SB_HORZ, LOWORD(wParam));
        return TRUE;
    default: return CDialogBase::DialogProc(msg, wParam, lParam);
    }
}

bool CFormView::OnCommand(UINT id, UINT code, HWND control) {
    // Enter and Escape on a page without such a button: nothing to do.
    if (control == nullptr && (id == IDOK || id == IDCANCEL)) return true;
    if (m_pParentFrame && m_pParentFrame->m_hWnd && control == nullptr)
        SendMessageA(m_pParentFrame->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), 0);
    return true;
}

void CFormView::OnActivateView(bool activate) {
    if (!m_hWnd) return;
    HWND focus = GetFocus();
    if (!activate) {
        if (focus && IsChild(m_hWnd, focus)) m_hWndLastFocus = focus;
        return;
    }
    if (focus && IsChild(m_hWnd, focus) && CanTakeFocus(focus)) return;
    HWND target = m_hWndLastFocus;
    if (!target || !IsWindow(target) || !IsChild(m_hWnd, target) || !CanTakeFocus(target))
        target = GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    SetFocus(target ? target : m_hWnd);
}

int CFormView::GetCheck(int id) const {
    return static_cast<int>(SendDlgItemMessageA(m_hWnd, id, BM_GETCHECK, 0, 0));
}

void CFormView::SetCheck(int id, int state) {
    SendDlgItemMessageA(m_hWnd, id, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

// The page keeps the size of its template; when the frame's client area is smaller, the content
// scrolls inside the page instead of being cut off.
void CFormView::UpdateScrollBars() {
    if (!m_hWnd || m_sizeContent.cx <= 0 || m_sizeContent.cy <= 0) return;
    // Showing one scroll bar narrows the client area and can call for the other: two passes.
    for (int pass = 0; pass < 2; ++pass) {
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
            int view = bar == SB_HORZ ? rc.right : rc.bottom;
            int content = bar == SB_HORZ ? m_sizeContent.cx : m_sizeContent.cy;
            int maxPos = content > view ? content - view : 0;
            int pos = static_cast<int>(bar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y);
            if (pos > maxPos) ScrollTo(bar, maxPos);
            SCROLLINFO si = {sizeof si,
                             SIF_RANGE | SIF_PAGE | SIF_POS,
                             0,
                             content - 1,
                             static_cast<UINT>(view > 0 ? view : 0),
                             static_cast<int>(bar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y),
                             0};
            SetScrollInfo(m_hWnd, bar, &si, TRUE);
        }
    }
}

void CFormView::ScrollTo(int bar, int pos) {
    LONG& current = bar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y;
    if (pos == current) return;
    int delta = current - pos;
    current = pos;
    ScrollWindowEx(m_hWnd, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr,
                   nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    SetScrollPos(m_hWnd, bar, pos, TRUE);
}

void CFormView::OnScroll(int bar, int request) {
    // Filled field by field: a braced initialiser here becomes a copy of a template kept in a
    // data section of its own, half a kilobyte of file for 28 bytes.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!GetScrollInfo(m_hWnd, bar, &si)) return;
    int maxPos = si.nMax - static_cast<int>(si.nPage) + 1;
    if (maxPos < 0) maxPos = 0;
    int pos = static_cast<int>(bar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y);
    switch (request) {
    case SB_LINEUP: pos -= kLineStep; break;
    case SB_LINEDOWN: pos += kLineStep; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = maxPos; break;
    default: return;
    }
    if (pos < 0) pos = 0;
    if (pos > maxPos) pos = maxPos;
    ScrollTo(bar, pos);
}
