// Page 1: the install folder (browse or, on Windows 98 SE, name a new one) and the three
// shortcut choices.
#pragma once
#include "framework/FormView.h"
#include "pages/WizardPage.h"

class CFormInstall2 : public CFormView, public CWizardPage {
public:
    CFormInstall2();

    void OnInitialUpdate() override;
    void OnShowPage() override;

protected:
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnNext();
    void OnBack();
    void OnReferFolder();
    void OnCreateNewFolder();
};
