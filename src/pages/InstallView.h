// Page 0: the licence text and the accept / refuse choice that opens the way to page 1.
#pragma once
#include "framework/FormView.h"
#include "pages/WizardPage.h"

class CInstallView : public CFormView, public CWizardPage {
public:
    CInstallView();

    void OnInitialUpdate() override;
    void OnShowPage() override;
    // Streams the licence payload (rich text) into the text box; called once at start-up.
    void LoadLicenceText();
    // NEXT is enabled exactly while "I ACCEPT" is selected.
    void UpdateNextButton();

protected:
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnAcceptRefuse();
    void OnNext();
    void OnQuit();
    void FitFrameToPage();
};
