// What every wizard page offers besides being a view: links to the application and the frame,
// and a call each time it becomes the visible page.
#pragma once

class CInstallApp;
class CMainFrame;

class CWizardPage {
public:
    CInstallApp* m_pApp = nullptr;   // for SwitchPage
    CMainFrame* m_pFrame = nullptr;  // the shared wizard state

    virtual void OnShowPage() = 0;
    virtual ~CWizardPage() = default;
};

// Ends the program the way every Quit, Close and the frame's close box do: the main window goes,
// its pages with it.
void DestroyMainWindow(CMainFrame* frame);
