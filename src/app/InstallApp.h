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

// Posted by start-up to the frame in install mode: make pages 1 to 4 (CInstallApp::MakeOtherPages).
constexpr UINT WM_QL_MAKE_OTHER_PAGES = WM_APP + 1;

class CInstallApp : public CWinApp {
public:
    CInstallApp();

    bool InitInstance() override;
    bool OnCommand(UINT id) override;
    void OnMainWindowDestroyed() override;
    bool IsWaitCursorShown() const override { return m_sys.WaitCursorShown(); }

    // Shows the page with the given index in place of the current one.
    void SwitchPage(int index);
    // Makes pages 1 to 4 if start-up left them for the message loop (install mode); once.
    void MakeOtherPages();

    ql::System& Sys() { return m_sys; }
    CMainFrame* MainFrame() const;

    char m_szUninstallDir[ql::kMaxPath];  // "-u" folder ending in a backslash, or empty
    CFormView* m_pPageView[ql::kWizardPageCount];
    CWizardPage* m_pPage[ql::kWizardPageCount];
    int m_bRelaunch;  // 1 for "-z" / "/z"

private:
    class PageTableWindows;
    bool CreateMainFrame();
    void CreateOtherPages();
    void LinkPages();
    void InitialUpdateOtherPages();

    ql::Win32System m_sys;
    bool m_bRefusedUninstall = false;  // an "-u" folder too long to hold
    bool m_bOtherPagesMade = false;
};
