// What a wizard page knows of the program that shows it: the page table's indices, the state the
// pages share, and the application's few services (switching the page, the platform, the
// uninstall folder, the frame's window, the end of the wizard). A page includes nothing of app/:
// the application implements the host, and the frame keeps the state.
#pragma once
#include <windows.h>

#include "base/Str.h"
#include "package/Payload.h"

namespace ql {
class System;
}

// The wizard's pages, by their place in the page table. Each page's window has the child id
// AFX_IDW_PANE_FIRST plus its index until it is shown in place of another.
enum WizardPageIndex {
    PAGE_LICENSE,
    PAGE_OPTIONS,
    PAGE_CONFIRM,
    PAGE_COMPLETE,
    PAGE_UNINSTALL,
    kWizardPageCount
};

// The state the pages share, kept by the frame for as long as its window lives.
struct CWizardState {
    int m_bWin98SE = 0;
    int m_bStartup = 0;
    int m_bProgramsMenu = 0;
    int m_bDesktop = 0;
    ql::Str m_strInstallFolder;
    ql::PackagePayload m_payloads[ql::kPayloadCount];
};

// The application's side, as the pages see it. It has one implementation, the application
// object, which defines these functions: no page needs a virtual call to reach it.
class CWizardHost {
public:
    // Shows the page with the given index in place of the current one.
    void SwitchPage(int index);
    ql::System& Sys();
    // The "-u" folder, ending in a backslash; empty unless this is an uninstalling run.
    const char* UninstallDir();
    // The frame, owner of the pages' dialogs; null once it is gone.
    HWND FrameWindow();
    // Ends the program the way every Quit, Close and the frame's close box do: the main window
    // goes, its pages with it.
    void CloseWizard();
    // An installation completed (earlier failures of this run are past then) or an
    // uninstallation ran (a file it could not delete still decides the exit code).
    void RunEnded(bool completed);

protected:
    CWizardHost() = default;
    ~CWizardHost() = default;
};

class CWizardPage {
public:
    CWizardHost* m_pApp = nullptr;     // for SwitchPage
    CWizardState* m_pFrame = nullptr;  // the shared wizard state

    virtual void OnShowPage() = 0;
    virtual ~CWizardPage() = default;
};
