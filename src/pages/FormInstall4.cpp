/*
 * The completion page: a click on CLOSE has the application close the wizard, and other commands
 * go to the form view.
 */
#include "pages/FormInstall4.h"

#include "resource.h"

CFormInstall4::CFormInstall4() : CFormView(IDD_COMPLETE) {}

bool CFormInstall4::OnCommand(UINT id, UINT code, HWND control) {
    if (control && IsClicked(code) && id == IDC_CLOSE) {
        OnQuit();
        return true;
    }
    return CFormView::OnCommand(id, code, control);
}

void CFormInstall4::OnQuit() { m_pApp->CloseWizard(); }
