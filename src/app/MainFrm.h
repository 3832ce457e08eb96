// The wizard window: a fixed-size frame that shows one page at a time and holds the state that
// the pages and the engines share.
#pragma once
#include "framework/FrameWnd.h"
#include "base/Str.h"
#include "package/Payload.h"

namespace ql {
class System;
}

class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;

    // Reads the setup package beside the executable into m_payloads and proposes the default
    // folder; on failure the reason has been shown.
    bool LoadSetupPackage(ql::System& sys);

    int m_bWin98SE = 0;
    int m_bStartup = 0;
    int m_bProgramsMenu = 0;
    int m_bDesktop = 0;
    ql::Str m_strInstallFolder;
    ql::PackagePayload m_payloads[ql::kPayloadCount];

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
