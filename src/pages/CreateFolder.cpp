#include "pages/CreateFolder.h"

#include <dlgs.h>
#include <cstring>

#include "pages/WizardPage.h"
#include "wizard/NewFolderName.h"
#include "resource.h"

namespace {

// The one running dialog and the file dialog's own window procedure, for the subclass below.
// The dialog is modal, so there is never more than one.
CCreateFolder* s_pRunning = nullptr;
WNDPROC s_pfnPrevious = nullptr;

// OK of the file dialog (Create button or Enter) first asks whether the name is taken.
LRESULT CALLBACK CreateFolderWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK && s_pRunning && s_pRunning->IsExistingFolder())
        return 0;
    return CallWindowProcA(s_pfnPrevious, hwnd, msg, wParam, lParam);
}

// "create folder\0*.zzzz\0\0": an extension no ordinary file has, so only folders are listed.
void BuildFilter(char (&filter)[ql::kMaxPath]) {
    static const char kText[] = "create folder\0*.zzzz\0";
    std::memset(filter, 0, sizeof filter);
    std::memcpy(filter, kText, sizeof kText);
}

}  // namespace

CCreateFolder::CCreateFolder(CWizardState* frame, ql::System& sys)
    : CFileDialog(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), m_pFrame(frame), m_sys(sys) {}

bool CCreateFolder::Run(HWND owner) {
    BuildFilter(m_szFilter);
    ql::NewFolderStartDir(m_sys, m_pFrame->m_strInstallFolder.c_str(), m_pFrame->m_bWin98SE != 0,
                          m_szInitialDir);
    m_szFile[0] = '\0';
    m_ofn.lpstrFilter = m_szFilter;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_szFile;
    m_ofn.nMaxFile = sizeof m_szFile;
    m_ofn.lpstrInitialDir = m_szInitialDir;
    m_ofn.lpstrDefExt = m_szDefExt;  // present but empty
    m_ofn.lpstrTitle = nullptr;
    m_ofn.Flags |= OFN_EXPLORER | OFN_HIDEREADONLY;

    bool ok = DoModal(owner);
    s_pRunning = nullptr;
    if (!ok) return false;
    m_szFile[sizeof m_szFile - 1] = '\0';
    ql::NewFolderFromDialogPath(m_sys, m_szFile, m_pFrame->m_strInstallFolder);
    return true;
}

BOOL CCreateFolder::OnInitDialog() {
    CFileDialog::OnInitDialog();
    s_pRunning = this;
    HWND dlg = FileDialogWindow();
    char text[ql::kMaxPath];
    LoadResString(IDS_CREATE_NEW_FOLDER, text, sizeof text);
    SetWindowTextA(dlg, text);
    LoadResString(IDS_CREATE, text, sizeof text);
    SetDlgItemTextA(dlg, IDOK, text);
    LoadResString(IDS_CREATE_IN, text, sizeof text);
    SetDlgItemTextA(dlg, stc4, text);
    LoadResString(IDS_FOLDER_NAME, text, sizeof text);
    SetDlgItemTextA(dlg, stc3, text);
    ShowWindow(::GetDlgItem(dlg, stc2), SW_HIDE);
    ShowWindow(::GetDlgItem(dlg, cmb1), SW_HIDE);
    s_pfnPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(dlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CreateFolderWndProc)));
    return TRUE;
}

int CCreateFolder::IsExistingFolder() {
    HWND dlg = FileDialogWindow();
    char szCurrent[ql::kMaxPath] = {};
    // A folder of the shell that is none of the disk (My Computer, Network Neighborhood) has no
    // path, or one such as "::{20D04FE0-...}" from Wine, and the dialog would hand back a name
    // under it that no folder can have: Create is refused there, and the list of places opens
    // for a drive to be chosen.
    LRESULT shown =
        SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof szCurrent, reinterpret_cast<LPARAM>(szCurrent));
    szCurrent[sizeof szCurrent - 1] = '\0';
    if (shown <= 0 || !ql::IsFolder(m_sys, szCurrent)) {
        SendMessageA(::GetDlgItem(dlg, cmb2), CB_SHOWDROPDOWN, TRUE, 0);
        return 1;
    }

    // The name field is an edit box in the older dialog and a combo box in the newer one; if the
    // expected one is missing, the other is read, so that the check is never skipped silently.
    int nameId = m_pFrame->m_bWin98SE ? edt1 : cmb13;
    HWND field = ::GetDlgItem(dlg, nameId);
    if (!field) field = ::GetDlgItem(dlg, nameId == edt1 ? cmb13 : edt1);
    char szName[ql::kMaxPath] = {};
    if (field) GetWindowTextA(field, szName, sizeof szName);

    return ql::RefuseExistingFolder(m_sys, szCurrent, szName) ? 1 : 0;
}
