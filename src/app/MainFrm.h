// The wizard window: a fixed-size frame that shows one page at a time and holds the state that
// the pages and the engines share.
#pragma once
#include "framework/FrameWnd.h"
#include "pages/WizardPage.h"

namespace ql {
class System;
}

// The shared state is the frame's, as long as its window lives.
class CMainFrame : public CFrameWnd, public CWizardState {
public:
    CMainFrame() = default;

    // Reads the setup package beside the executable into m_payloads and proposes the default
    // folder; on failure the reason has been shown.
    bool LoadSetupPackage(ql::System& sys);

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
