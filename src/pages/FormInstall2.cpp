#include "pages/FormInstall2.h"

#include <shlobj.h>

#include "wizard/NewFolderName.h"
#include "pages/CreateFolder.h"
#include "winbase/Scoped.h"
#include "resource.h"

namespace {

// Preselects the start folder (the callback data) when the browse dialog opens; everything
// else the dialog does on its own.
int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    if (msg == BFFM_INITIALIZED) SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

}  // namespace

CFormInstall2::CFormInstall2() : CFormView(IDD_OPTIONS) {}

void CFormInstall2::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    // Later systems make new folders inside the browse dialog itself.
    if (!m_pFrame || !m_pFrame->m_bWin98SE) ShowWindow(GetDlgItem(IDC_CREATE_FOLDER), SW_HIDE);
}

void CFormInstall2::OnShowPage() {
    EnableWindow(GetDlgItem(IDC_NEXT), !m_pFrame->m_strInstallFolder.empty());
    SetDlgItemTextA(m_hWnd, IDC_FOLDER, m_pFrame->m_strInstallFolder.c_str());
}

bool CFormInstall2::OnCommand(UINT id, UINT code, HWND control) {
    if (control && IsClicked(code)) {
        switch (id) {
        case IDC_NEXT: OnNext(); return true;
        case IDC_BACK: OnBack(); return true;
        case IDC_REFER_FOLDER: OnReferFolder(); return true;
        case IDC_CREATE_FOLDER: OnCreateNewFolder(); return true;
        default: break;
        }
    }
    return CFormView::OnCommand(id, code, control);
}

void CFormInstall2::OnNext() {
    if (m_pFrame->m_strInstallFolder.empty()) return;  // NEXT is only for a chosen folder
    m_pFrame->m_bStartup = GetCheck(IDC_CHK_STARTUP) == BST_CHECKED ? 1 : 0;
    m_pFrame->m_bProgramsMenu = GetCheck(IDC_CHK_PROGRAMS) == BST_CHECKED ? 1 : 0;
    m_pFrame->m_bDesktop = GetCheck(IDC_CHK_DESKTOP) == BST_CHECKED ? 1 : 0;
    m_pApp->SwitchPage(PAGE_CONFIRM);
}

void CFormInstall2::OnBack() { m_pApp->SwitchPage(PAGE_LICENSE); }

void CFormInstall2::OnReferFolder() {
    ql::System& sys = m_pApp->Sys();
    char szPath[ql::kMaxPath] = {};
    char szDisplay[ql::kMaxPath] = {};
    char szTitle[ql::kMaxPath];
    LoadResString(IDS_SELECT_FOLDER, szTitle, sizeof szTitle);
    char szStart[ql::kMaxPath];
    ql::BrowseStartFolder(sys, m_pFrame->m_strInstallFolder.c_str(), m_pFrame->m_bWin98SE != 0,
                          szStart);

    // The new-style dialog is built from COM objects and needs COM on this thread.
    ql::ScopedCoInit com;
    // Without My Computer's item list the tree starts at the desktop, which still holds it.
    ql::ScopedItemList root;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, root.out()))) root.release();

    BROWSEINFOA bi;
    ZeroMemory(&bi, sizeof bi);
    // Owned by the frame, the dialog is modal to the wizard: the pages cannot be left or closed
    // under it while this call runs.
    bi.hwndOwner = m_pApp->FrameWindow();
    bi.pidlRoot = root.get();
    // The dialog writes the chosen item's display name here, which is not a path: it is kept
    // apart so that only a real file-system path can become the install folder.
    bi.pszDisplayName = szDisplay;
    bi.lpszTitle = szTitle;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | (m_pFrame->m_bWin98SE ? 0 : BIF_NEWDIALOGSTYLE);
    bi.lpfn = BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(szStart);

    ql::ScopedItemList chosen(SHBrowseForFolderA(&bi));
    if (chosen.valid() && !SHGetPathFromIDListA(chosen.get(), szPath)) szPath[0] = '\0';
    if (szPath[0]) m_pFrame->m_strInstallFolder.Assign(szPath);
    OnShowPage();
}

void CFormInstall2::OnCreateNewFolder() {
    CCreateFolder dlg(m_pFrame, m_pApp->Sys());
    if (dlg.Run(m_pApp->FrameWindow())) OnShowPage();
}
