#include "app/InstallApp.h"

#include <commctrl.h>

#include <memory>
#include <utility>

#include "app/AboutBox.h"
#include "app/InstallDoc.h"
#include "app/MainFrm.h"
#include "app/logic/CommandLine.h"
#include "app/logic/DocumentArgument.h"
#include "app/logic/OsKind.h"
#include "app/logic/PageSwitch.h"
#include "app/logic/Startup.h"
#include "install/InstallNames.h"
#include "pages/FormInstall2.h"
#include "pages/FormInstall3.h"
#include "pages/FormInstall4.h"
#include "pages/FormUninstall.h"
#include "pages/InstallView.h"
#include "resource.h"

namespace {

CInstallApp theApp;  // the one application object; WinMain finds it through CWinApp::Instance

struct PageWindow {
    const char* name;
    UINT id;
};
constexpr PageWindow kOtherPages[ql::kWizardPageCount] = {
    {nullptr, AFX_IDW_PANE_FIRST},         {"INSTALL2", AFX_IDW_PANE_FIRST + 1},
    {"INSTALL3", AFX_IDW_PANE_FIRST + 2},  {"INSTALL4", AFX_IDW_PANE_FIRST + 3},
    {"UNINSTALL", AFX_IDW_PANE_FIRST + 4},
};

template <class Page>
void MakePage(CFormView*& view, CWizardPage*& page) {
    Page* p = new Page;
    view = p;
    page = p;
}

}  // namespace

CInstallApp::CInstallApp() : m_szUninstallDir{}, m_pPageView{}, m_pPage{}, m_bRelaunch(0) {
    m_bRefusedUninstall =
        !ql::ParseCommandLine(m_sys, __argc, __argv, m_szUninstallDir, m_bRelaunch);
}

CMainFrame* CInstallApp::MainFrame() const { return static_cast<CMainFrame*>(m_pMainWnd); }

bool CInstallApp::InitInstance() {
    // Three-dimensional dialog controls are the system's own look on every supported system:
    // nothing to switch on.
    // The settings key and the recent-file list of a document application are not set up:
    // nothing in the installer reads them, and they would only leave a registry key behind.

    int osKind = ql::OS_UNSUPPORTED;
    if (!ql::StartupGate(m_sys, m_szUninstallDir, m_bRelaunch, osKind, m_bRefusedUninstall))
        return false;

    // The window libraries are loaded once it is clear that this process shows the wizard: the
    // relaunching instance (-z), which shows none, ends in StartupGate without them and the
    // system theme they bring, and so starts its copy sooner. The manifest asks for version 6 of
    // the common controls; without this call their window classes are not registered on
    // Windows XP and dialogs that use them fail to be created.
    InitCommonControls();
    // The rich-text control's library by its full path: a DLL of the same name lying beside the
    // installer (a downloads folder, say) must never be the one loaded.
    ql::LoadSystemLibrary("RICHED32.DLL");

    if (!CreateMainFrame()) return false;
    CMainFrame* frame = MainFrame();
    frame->m_bWin98SE = osKind == ql::OS_WIN98SE ? 1 : 0;

    // Pages 1 to 4 are hidden until NEXT: in install mode they are made on the message loop's
    // first turn (a posted message, handled before any input the user can give), so that the
    // licence page shows and answers without waiting for four more dialogs. Uninstall mode ends
    // start-up on page 4 and makes them here.
    const bool uninstallMode = m_szUninstallDir[0] != '\0';
    if (uninstallMode) CreateOtherPages();
    LinkPages();

    if (!uninstallMode && !frame->LoadSetupPackage(m_sys)) return false;

    m_pPage[PAGE_LICENSE]->OnShowPage();
    static_cast<CInstallView*>(m_pPageView[PAGE_LICENSE])->LoadLicenceText();

    if (uninstallMode) InitialUpdateOtherPages();

    ShowWindow(frame->m_hWnd, SW_SHOW);
    UpdateWindow(frame->m_hWnd);

    if (uninstallMode)
        SwitchPage(PAGE_UNINSTALL);
    else
        PostMessageA(frame->m_hWnd, WM_QL_MAKE_OTHER_PAGES, 0, 0);
    return true;
}

void CInstallApp::MakeOtherPages() {
    if (m_bOtherPagesMade) return;
    CreateOtherPages();
    LinkPages();
    InitialUpdateOtherPages();
}

void CInstallApp::LinkPages() {
    for (int i = 0; i < ql::kWizardPageCount; ++i) {
        if (!m_pPage[i]) continue;
        m_pPage[i]->m_pApp = this;
        m_pPage[i]->m_pFrame = MainFrame();
    }
}

void CInstallApp::InitialUpdateOtherPages() {
    for (int i = 1; i < ql::kWizardPageCount; ++i)
        if (m_pPageView[i] && m_pPageView[i]->m_hWnd)
            SendMessageA(m_pPageView[i]->m_hWnd, WM_INITIALUPDATE, 0, 0);
}

// The document, the frame and the licence page as its first view, made the way a
// single-document application makes them: the view's initial update runs before the frame is
// first shown.
bool CInstallApp::CreateMainFrame() {
    m_hAccelTable = LoadAcceleratorsA(m_hInstance, MAKEINTRESOURCEA(IDR_MAINFRAME));

    std::unique_ptr<CDocument> doc(new CInstallDoc);
    const char* docName = ql::DocumentArgument(__argc, __argv);
    if (!(docName ? doc->OnOpenDocument(docName) : doc->OnNewDocument())) return false;

    std::unique_ptr<CMainFrame> owned(new CMainFrame);
    CMainFrame* frame = owned.get();
    frame->m_pDocument = std::move(doc);
    m_pMainWnd = frame;
    const bool created = frame->Create("Install");
    // Once its window exists the frame deletes itself with its last message, which also clears
    // m_pMainWnd; a frame without a window is deleted here, clearing it the same way.
    if (created || m_pMainWnd != frame) owned.release();
    if (!created) return false;
    m_sys.SetMainWindow(frame->m_hWnd);

    // A view is the caller's until its window exists, and its window's from then on.
    std::unique_ptr<CInstallView> ownedView(new CInstallView);
    if (!ownedView->Create(frame, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, AFX_IDW_PANE_FIRST))
        return false;
    CInstallView* view = ownedView.release();
    m_pPageView[PAGE_LICENSE] = view;
    m_pPage[PAGE_LICENSE] = view;
    frame->SetActiveView(view, false);
    SendMessageA(view->m_hWnd, WM_INITIALUPDATE, 0, 0);
    frame->SetActiveView(view, true);
    // Shown here as the document template shows its frame, but not yet painted: start-up paints
    // it once, when the package and the licence text are in (a paint now would draw the page
    // without its text and be drawn over a moment later).
    ShowWindow(frame->m_hWnd, SW_SHOW);
    return true;
}

// Pages 1 to 4, hidden. A page whose window cannot be made stays out of the table, so that
// nothing switches to it.
void CInstallApp::CreateOtherPages() {
    if (m_bOtherPagesMade) return;
    m_bOtherPagesMade = true;
    MakePage<CFormInstall2>(m_pPageView[1], m_pPage[1]);
    MakePage<CFormInstall3>(m_pPageView[2], m_pPage[2]);
    MakePage<CFormInstall4>(m_pPageView[3], m_pPage[3]);
    MakePage<CFormUninstall>(m_pPageView[4], m_pPage[4]);
    for (int i = 1; i < ql::kWizardPageCount; ++i) {
        // A page is the caller's until its window exists, and its window's from then on.
        std::unique_ptr<CFormView> page(m_pPageView[i]);
        if (page->Create(MainFrame(), kOtherPages[i].name, WS_CHILD | WS_BORDER,
                         kOtherPages[i].id)) {
            page.release();
        } else {
            m_pPageView[i] = nullptr;
            m_pPage[i] = nullptr;
        }
    }
}

// The frame's page table seen as the window operations of a page switch.
class CInstallApp::PageTableWindows : public ql::PageWindows {
public:
    PageTableWindows(CInstallApp& app, CMainFrame& frame) : m_app(app), m_frame(frame) {}

    int ActivePage() override {
        CFormView* active = m_frame.GetActiveView();
        for (int i = 0; i < ql::kWizardPageCount; ++i)
            if (active && m_app.m_pPageView[i] == active) return i;
        return -1;
    }
    int GetChildId(int page) override {
        return static_cast<int>(GetWindowLongPtrA(Hwnd(page), GWLP_ID));
    }
    void SetChildId(int page, int id) override { SetWindowLongPtrA(Hwnd(page), GWLP_ID, id); }
    void Hide(int page) override { ShowWindow(Hwnd(page), SW_HIDE); }
    void Activate(int page) override { m_frame.SetActiveView(m_app.m_pPageView[page], true); }
    void Layout() override { m_frame.RecalcLayout(); }
    void Show(int page) override { ShowWindow(Hwnd(page), SW_SHOW); }
    void CallShowPage(int page) override { m_app.m_pPage[page]->OnShowPage(); }
    void Invalidate(int page) override { InvalidateRect(Hwnd(page), nullptr, TRUE); }

private:
    HWND Hwnd(int page) const { return m_app.m_pPageView[page]->m_hWnd; }
    CInstallApp& m_app;
    CMainFrame& m_frame;
};

void CInstallApp::SwitchPage(int index) {
    if (index < 0 || index >= ql::kWizardPageCount) return;
    MakeOtherPages();  // a switch that comes before the posted message still finds its page
    CMainFrame* frame = MainFrame();
    // Only pages whose windows exist take part (a page that could not be made is left out).
    if (!frame || !frame->m_hWnd || !m_pPageView[index] || !m_pPageView[index]->m_hWnd ||
        !m_pPage[index])
        return;
    ql::WaitCursor wait(m_sys);
    PageTableWindows windows(*this, *frame);
    ql::SwitchToPage(windows, index);
}

bool CInstallApp::OnCommand(UINT id) {
    switch (id) {
    case ID_FILE_NEW: {
        // A new document of a program that keeps nothing in it: nothing to reset.
        CFrameWnd* frame = m_pMainWnd;
        if (frame && frame->m_pDocument) frame->m_pDocument->OnNewDocument();
        return true;
    }
    case ID_APP_ABOUT: {
        CAboutBox about(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr);
        about.DoModal();
        return true;
    }
    default: return false;
    }
}

void CInstallApp::OnMainWindowDestroyed() { m_sys.SetMainWindow(nullptr); }
