/*
 * Runs template dialogs and the open-file dialog through the same StaticDialogProc: each hands
 * over its object pointer, the template dialog as the creation parameter, the file dialog through
 * its hook and custom data.
 */
#include "framework/Dialog.h"

INT_PTR CDialog::DoModal() {
    return DialogBoxParamA(ql::ThisModule(), MAKEINTRESOURCEA(m_nIDTemplate), m_hOwner,
                           StaticDialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog() {
    RECT rcDlg, rcOwner;
    GetWindowRect(m_hWnd, &rcDlg);
    // Without an owner, or when its rectangle cannot be read, the dialog is centred on the work
    // area.
    if (!m_hOwner || !GetWindowRect(m_hOwner, &rcOwner))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcOwner, 0);
    // Example: owner left 100 and 800 wide, dialog 300 wide, gives x = 100 + 250 = 350; a dialog
    // wider than its owner can fall left of 0 and is clamped.
    int x = rcOwner.left + ((rcOwner.right - rcOwner.left) - (rcDlg.right - rcDlg.left)) / 2;
    int y = rcOwner.top + ((rcOwner.bottom - rcOwner.top) - (rcDlg.bottom - rcDlg.top)) / 2;
    SetWindowPos(m_hWnd, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

bool CDialog::OnCommand(UINT id, UINT, HWND) {
    if (id == IDOK || id == IDCANCEL) {
        EndDialog(m_hWnd, id);
        return true;
    }
    return false;
}

CFileDialog::CFileDialog(DWORD flags) {
    ZeroMemory(&m_ofn, sizeof m_ofn);
    // The record without the fields added after Windows 98 / NT 4, so that older systems take it.
    m_ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    m_ofn.Flags = flags | OFN_ENABLEHOOK | OFN_EXPLORER | OFN_ENABLESIZING;
    m_ofn.hInstance = ql::ThisModule();
    m_ofn.lpfnHook = StaticHookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

bool CFileDialog::DoModal(HWND owner) {
    m_ofn.hwndOwner = owner;
    BOOL ok = GetOpenFileNameA(&m_ofn);
    // The hook window no longer exists once GetOpenFileNameA returns, so its handle is cleared.
    m_hWnd = nullptr;
    return ok != FALSE;
}

UINT_PTR CALLBACK CFileDialog::StaticHookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // The hook sees the record itself; our object travels in its custom data.
        const OPENFILENAMEA* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        lParam = ofn ? ofn->lCustData : 0;
    }
    return static_cast<UINT_PTR>(StaticDialogProc(hwnd, msg, wParam, lParam));
}
