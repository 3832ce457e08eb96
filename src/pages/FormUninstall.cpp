/*
 * The uninstall page. EXECUTE runs the uninstallation on the application's uninstall folder,
 * reports the run as ended and closes the wizard, while QUIT only closes it. The destructor then
 * hands the folder to SelfDelete, whichever button was used.
 */
#include "pages/FormUninstall.h"

#include "resource.h"
#include "uninstall/Relocation.h"
#include "uninstall/UninstallEngine.h"

CFormUninstall::CFormUninstall() : CFormView(IDD_UNINSTALL) {}

CFormUninstall::~CFormUninstall() {
    // Runs in every process, also when the page was never shown; without an uninstall folder
    // there is nothing to hand over.
    if (m_pApp && m_pFrame)
        ql::SelfDelete(m_pApp->Sys(), m_pApp->UninstallDir(), m_pFrame->m_bWin98SE != 0);
}

void CFormUninstall::OnShowPage() { SetWindowTextA(m_pApp->FrameWindow(), "Uninstall"); }

bool CFormUninstall::OnCommand(UINT id, UINT code, HWND control) {
    if (control && IsClicked(code)) {
        switch (id) {
        case IDC_EXECUTE: OnExecute(); return true;
        case IDC_QUIT: OnQuit(); return true;
        default: break;
        }
    }
    return CFormView::OnCommand(id, code, control);
}

void CFormUninstall::OnExecute() {
    // An empty uninstall folder skips the run and the report, but the wizard still closes.
    if (m_pApp->UninstallDir()[0] != '\0') {
        ql::WaitCursor wait(m_pApp->Sys());
        ql::RunUninstall(m_pApp->Sys(), m_pApp->UninstallDir());
        m_pApp->RunEnded(false);
    }
    m_pApp->CloseWizard();
}

void CFormUninstall::OnQuit() { m_pApp->CloseWizard(); }
