#include "app/MainFrm.h"

#include "app/InstallApp.h"

#include "wizard/WizardLayout.h"
#include "package/PackageLoader.h"
#include "resource.h"

namespace {
// Window class of the wizard, by which other programs and the tests find it.
constexpr char kMainFrameClass[] = "QuilletInstall";

// The frame style bit by which a document application asks for the document's name in the title.
// The frame's style is WS_CAPTION | WS_SYSMENU with this bit, as that of such a frame; this
// framework sets the title itself and does not read the bit.
constexpr DWORD kFrameAddToTitle = 0x8000;
}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    BOOL result = CFrameWnd::PreCreateWindow(cs);
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc;
    if (!GetClassInfoA(inst, kMainFrameClass, &wc)) {
        // The framework's frame class under our own name and icon: procedure, styles, cursor
        // and background stay as they are.
        if (GetClassInfoA(inst, cs.lpszClass, &wc)) {
            wc.lpszClassName = kMainFrameClass;
            wc.hIcon = LoadIconA(inst, MAKEINTRESOURCEA(IDI_FRAME));
            wc.hInstance = inst;
            RegisterClassA(&wc);
        }
    }
    cs.lpszClass = kMainFrameClass;
    cs.x = 0;
    cs.y = 0;
    ql::Size2 size =
        ql::InitialFrameSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    cs.cx = size.cx;
    cs.cy = size.cy;
    cs.hMenu = nullptr;
    cs.style = WS_CAPTION | WS_SYSMENU | kFrameAddToTitle;
    return result;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_QL_MAKE_OTHER_PAGES) {
        if (CInstallApp* app = static_cast<CInstallApp*>(CWinApp::Instance()))
            app->MakeOtherPages();
        return 0;
    }
    return CFrameWnd::WindowProc(msg, wParam, lParam);
}

bool CMainFrame::LoadSetupPackage(ql::System& sys) {
    return ql::LoadSetupPackage(sys, m_bWin98SE != 0, m_payloads, m_strInstallFolder);
}
