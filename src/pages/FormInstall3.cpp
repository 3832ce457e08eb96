/*
 * The confirmation page. OnShowPage shows the frame's three shortcut choices as apply or
 * not-applicable labels, next to the install folder. OnExecute copies those same frame fields into
 * InstallChoices and runs the installation with the frame's loaded payloads. Only a successful run
 * is reported to the application and moves on to the completion page.
 */
#include "pages/FormInstall3.h"

#include "platform/System.h"
#include "install/InstallEngine.h"
#include "resource.h"

CFormInstall3::CFormInstall3() : CFormView(IDD_CONFIRM) {}

void CFormInstall3::OnShowPage() {
    char szApply[ql::kMaxPath];
    char szNotApplicable[ql::kMaxPath];
    LoadResString(IDS_APPLY, szApply, sizeof szApply);
    LoadResString(IDS_NOT_APPLICABLE, szNotApplicable, sizeof szNotApplicable);
    SetDlgItemTextA(m_hWnd, IDC_STATUS_STARTUP, m_pFrame->m_bStartup ? szApply : szNotApplicable);
    SetDlgItemTextA(m_hWnd, IDC_STATUS_PROGRAMS,
                    m_pFrame->m_bProgramsMenu ? szApply : szNotApplicable);
    SetDlgItemTextA(m_hWnd, IDC_STATUS_DESKTOP, m_pFrame->m_bDesktop ? szApply : szNotApplicable);
    SetDlgItemTextA(m_hWnd, IDC_FOLDER, m_pFrame->m_strInstallFolder.c_str());
}

bool CFormInstall3::OnCommand(UINT id, UINT code, HWND control) {
    if (control && IsClicked(code)) {
        switch (id) {
        case IDC_EXECUTE: OnExecute(); return true;
        case IDC_BACK: OnBack(); return true;
        default: break;
        }
    }
    return CFormView::OnCommand(id, code, control);
}

void CFormInstall3::OnExecute() {
    // The run's message boxes pump messages; a second click must not start a run inside the run.
    if (m_bRunning) return;
    m_bRunning = true;
    // ok is set inside the block so the wait cursor is gone before the page switches.
    int ok;
    {
        ql::WaitCursor wait(m_pApp->Sys());
        ql::InstallChoices choices;
        choices.installFolder = m_pFrame->m_strInstallFolder.c_str();
        choices.startup = m_pFrame->m_bStartup;
        choices.programsMenu = m_pFrame->m_bProgramsMenu;
        choices.desktop = m_pFrame->m_bDesktop;
        ok = ql::RunInstall(m_pApp->Sys(), choices, m_pFrame->m_payloads, m_hWnd);
    }
    m_bRunning = false;
    // On failure the page stays and m_bRunning is already cleared, so EXECUTE or BACK can be used
    // again.
    if (!ok) return;
    m_pApp->RunEnded(true);
    m_pApp->SwitchPage(PAGE_COMPLETE);
}

void CFormInstall3::OnBack() { m_pApp->SwitchPage(PAGE_OPTIONS); }
