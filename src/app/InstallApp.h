// The application object: run mode from the command line, start-up of the wizard and the page
// table through which the pages switch.
#pragma once
#include "framework/WinApp.h"
#include "wizard/CommandLine.h"
#include "wizard/ExitCode.h"
#include "platform/win32/Win32System.h"
#include "base/Str.h"

#include "pages/WizardPage.h"

class CFormView;
class CMainFrame;

// Posted by start-up to the frame in install mode: make the other pages (MakeOtherPages).
constexpr UINT WM_QL_MAKE_OTHER_PAGES = WM_APP + 1;

// It is the pages' host (CWizardHost), whose functions InstallApp.cpp defines.
class CInstallApp : public CWinApp, public CWizardHost {
public:
    CInstallApp();

    bool InitInstance() override;
    bool OnCommand(UINT id) override;
    void OnMainWindowDestroyed() override;
    bool IsWaitCursorShown() const override { return m_sys.WaitCursorShown(); }
    // The first failure of the run, else 0 once an installation or uninstallation has run, else
    // 1602 (the user left before).
    int ExitCode() override;

    // Shows the page with the given index in place of the current one.
    void SwitchPage(int index);
    // Makes every page but the licence page, hidden, once: start-up leaves them to the message
    // loop in install mode.
    void MakeOtherPages();

    ql::System& Sys() { return m_sys; }
    CMainFrame* MainFrame() const;

    char m_szUninstallDir[ql::kMaxPath];  // "-u" folder ending in a backslash, or empty
    // A page whose window could not be made stays out of both tables (null).
    CFormView* m_pPageView[kWizardPageCount];
    CWizardPage* m_pPage[kWizardPageCount];
    int m_bRelaunch;  // 1 for "-z" / "/z"

private:
    bool CreateMainFrame();
    // The run without windows (/quiet), installation or uninstallation.
    void RunQuiet(int osKind);
    template <class Page>
    void AddPage(int index, const char* windowName, DWORD style);

    ql::Win32System m_sys;
    bool m_bRefusedUninstall = false;  // an "-u" folder too long to hold
    bool m_bOtherPagesMade = false;
    ql::Switches m_switches;

public:
    uint32_t m_nResult = ql::kExitUserQuit;  // the exit code when no failure decides it (RunEnded)
};
