// Page 3: the installation is done; Close ends the program.
#pragma once
#include "framework/FormView.h"
#include "pages/WizardPage.h"

class CFormInstall4 : public CFormView, public CWizardPage {
public:
    CFormInstall4();

    void OnShowPage() override {}

protected:
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnQuit();
};
