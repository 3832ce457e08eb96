#include "framework/Wnd.h"

INT_PTR CALLBACK CDialogBase::StaticDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CDialogBase* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialogBase*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        if (self) self->m_hWnd = hwnd;
    } else {
        self = reinterpret_cast<CDialogBase*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    }
    if (!self) return FALSE;  // messages before WM_INITDIALOG (WM_SETFONT) and after the end
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, DWLP_USER, 0);
        self->m_hWnd = nullptr;
        self->PostNcDestroy();  // may delete the object
        return FALSE;
    }
    // A handler may destroy the main window and with it this object: nothing here touches the
    // object after the call.
    return self->DialogProc(msg, wParam, lParam);
}

INT_PTR CDialogBase::DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE
                                                                                         : FALSE;
    default: return FALSE;
    }
}

bool CDialogBase::OnCommand(UINT, UINT, HWND) { return false; }

void LoadResString(UINT id, char* buffer, int cap) {
    if (cap <= 0) return;
    buffer[0] = '\0';
    if (LoadStringA(ql::ThisModule(), id, buffer, cap) <= 0) buffer[0] = '\0';
}
