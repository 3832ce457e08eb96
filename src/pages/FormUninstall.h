// Page 4, the only page of an uninstall run: EXECUTE removes the installation, QUIT leaves it.
// Either way the running temporary copy of the installer is handed over for deletion when the
// page goes.
#pragma once
#include "framework/FormView.h"
#include "pages/WizardPage.h"

class CFormUninstall : public CFormView, public CWizardPage {
public:
    CFormUninstall();
    ~CFormUninstall() override;

    void OnShowPage() override;

protected:
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnExecute();
    void OnQuit();
};
