// Page 2: shows the chosen folder and shortcuts; EXECUTE installs, BACK returns to page 1.
#pragma once
#include "framework/FormView.h"
#include "pages/WizardPage.h"

class CFormInstall3 : public CFormView, public CWizardPage {
public:
    CFormInstall3();

    void OnShowPage() override;

protected:
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnExecute();
    void OnBack();
    bool m_bRunning = false;
};
