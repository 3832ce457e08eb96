// The application object: run mode from the command line, start-up of the wizard and the page
// table through which the pages switch.
#pragma once
#include "app/logic/PageSwitch.h"
#include "framework/WinApp.h"
#include "platform/win32/Win32System.h"
#include "base/Str.h"

class CFormView;
class CWizardPage;
class CMainFrame;

// Page indices.
constexpr int PAGE_LICENSE = 0;
constexpr int PAGE_OPTIONS = 1;
constexpr int PAGE_CONFIRM = 2;
constexpr int PAGE_COMPLETE = 3;
constexpr int PAGE_UNINSTALL = 4;

class CInstallApp : public CWinApp {
public:
    CInstallApp();

    bool InitInstance() override;
    bool OnCommand(UINT id) override;
    void OnMainWindowDestroyed() override;

    // Shows the page with the given index in place of the current one.
    void SwitchPage(int index);

    ql::System& Sys() { return m_sys; }
    CMainFrame* MainFrame() const;

    char m_szUninstallDir[ql::kMaxPath];  // "-u" folder ending in a backslash, or empty
    CFormView* m_pPageView[ql::kWizardPageCount];
    CWizardPage* m_pPage[ql::kWizardPageCount];
    int m_bRelaunch;                       // 1 for "-z" / "/z"

private:
    class PageTableWindows;
    bool CreateMainFrame();
    void CreateOtherPages();

    ql::Win32System m_sys;
    bool m_bRefusedUninstall = false;  // an "-u" folder too long to hold
};
