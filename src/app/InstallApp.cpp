#include "app/InstallApp.h"

#include <commctrl.h>

#include <memory>
#include <utility>

#include "app/AboutBox.h"
#include "app/InstallDoc.h"
#include "app/MainFrm.h"
#include "install/InstallEngine.h"
#include "wizard/CommandLine.h"
#include "wizard/DocumentArgument.h"
#include "wizard/OsKind.h"
#include "wizard/Startup.h"
#include "install/InstallNames.h"
#include "package/PackageLoader.h"
#include "pages/FormInstall2.h"
#include "pages/FormInstall3.h"
#include "pages/FormInstall4.h"
#include "pages/FormUninstall.h"
#include "pages/InstallView.h"
#include "pages/WizardPage.h"
#include "resource.h"
#include "uninstall/Relocation.h"
#include "uninstall/UninstallEngine.h"

namespace {

CInstallApp theApp;  // the one application object; WinMain finds it through CWinApp::Instance

}  // namespace

CInstallApp::CInstallApp()
    : m_szUninstallDir{},
      m_pPageView{},
      m_pPage{},
      m_bRelaunch(0),
      m_sys(AFX_IDS_APP_TITLE, ql::ExitCodeOfMessage) {
    m_bRefusedUninstall =
        !ql::ParseCommandLine(m_sys, __argc, __argv, m_szUninstallDir, m_bRelaunch, &m_switches);
}

int CInstallApp::ExitCode() {
    return static_cast<int>(m_sys.ExitCode() ? m_sys.ExitCode() : m_nResult);
}

CMainFrame* CInstallApp::MainFrame() const { return static_cast<CMainFrame*>(m_pMainWnd); }

// Start-up, in order: the checks that may end the run before any window; the window libraries;
// the frame with the licence page; the package; the licence text; then, in uninstall mode, the
// other pages and the switch to the uninstall page. In install mode the other pages are made on
// the message loop's first turn (a posted message, handled before any input the user can give),
// so that the licence page shows and answers without waiting for four more dialogs.
bool CInstallApp::InitInstance() {
    // The log before anything it should tell of.
    if (m_switches.log[0] && !m_sys.OpenLog(m_switches.log)) {
        m_sys.NoteExitCode(ql::kExitLogFailed);
        return false;
    }
    m_sys.SetQuiet(m_switches.quiet);
    // A folder the run would refuse ends it here, before anything is written, as a bad line.
    const bool bad =
        m_switches.bad || (m_switches.dir[0] && !ql::IsUsableInstallFolder(m_sys, m_switches.dir));
    if (bad || m_switches.help) {
        if (bad) m_sys.NoteExitCode(ql::kExitBadCommandLine);
        m_sys.MessageBoxText(ql::kCommandLineHelp + (bad ? 0 : ql::kCommandLineHelpIntro),
                             bad ? ql::kMbIconHand : ql::kMbOk);
        m_nResult = ql::kExitDone;
        return false;
    }

    int osKind = ql::OS_UNSUPPORTED;
    const bool gate = ql::StartupGate(m_sys, m_szUninstallDir, m_bRelaunch, osKind,
                                      m_bRefusedUninstall, &m_switches);
    // A refusal has noted its code; the relaunch ends with 0, or with its waited-for copy's code.
    if (!gate) m_nResult = ql::kExitDone;
    if (!gate || m_switches.quiet) {
        if (gate) RunQuiet(osKind);
        return false;
    }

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

    const bool uninstallMode = m_szUninstallDir[0] != '\0';
    if (!uninstallMode && !frame->LoadSetupPackage(m_sys)) return false;
    if (m_switches.dir[0]) frame->m_strInstallFolder.Assign(m_switches.dir);

    m_pPage[PAGE_LICENSE]->OnShowPage();
    static_cast<CInstallView*>(m_pPageView[PAGE_LICENSE])->LoadLicenceText();

    if (uninstallMode) MakeOtherPages();
    // The frame's first paint, with the package and the licence text in.
    UpdateWindow(frame->m_hWnd);

    if (uninstallMode)
        SwitchPage(PAGE_UNINSTALL);
    else
        PostMessageA(frame->m_hWnd, WM_QL_MAKE_OTHER_PAGES, 0, 0);
    return true;
}

// No frame, page or box. An uninstalling copy leaves
// Install.exe to a thread that deletes it once the waiting relaunch has ended, and ends its main
// thread with the result, which that process takes for its own.
void CInstallApp::RunQuiet(int osKind) {
    if (m_szUninstallDir[0]) {
        ql::RunUninstall(m_sys, m_szUninstallDir, true);
        ql::SelfDelete(m_sys, m_szUninstallDir, osKind == ql::OS_WIN98SE);
        m_sys.EndMainThread(m_szUninstallDir, ql::kInstalledFiles[ql::kFileInstaller],
                            m_sys.ExitCode());
    }
    ql::PackagePayload payloads[ql::kPayloadCount];
    ql::Str folder;
    if (!ql::LoadSetupPackage(m_sys, osKind == ql::OS_WIN98SE, payloads, folder)) return;
    const int shortcuts = m_switches.shortcuts;
    const ql::InstallChoices choices = {m_switches.dir[0] ? m_switches.dir : folder.c_str(),
                                        shortcuts & 1, (shortcuts >> 1) & 1, (shortcuts >> 2) & 1};
    if (ql::RunInstall(m_sys, choices, payloads, nullptr)) RunEnded(true);
}

// The document, the frame and the licence page as its first view, made the way a
// single-document application makes them: the view's initial update runs before the frame is
// first shown.
bool CInstallApp::CreateMainFrame() {
    m_hAccelTable = LoadAcceleratorsA(m_hInstance, MAKEINTRESOURCEA(IDR_MAINFRAME));

    std::unique_ptr<CDocument> doc(new CInstallDoc);
    const char* docName = ql::DocumentArgument(__argc, __argv);
    if (!(docName ? doc->OnOpenDocument(docName) : doc->OnNewDocument())) return false;

    // From here the frame owns itself: it is deleted with its window's last message, also when
    // that window is destroyed while being created, and its destructor clears m_pMainWnd. Only a
    // frame whose window was never made is still ours to delete.
    CMainFrame* frame = new CMainFrame;
    frame->m_pDocument = std::move(doc);
    m_pMainWnd = frame;
    if (!frame->Create("Install")) {
        if (m_pMainWnd == frame) delete frame;
        return false;
    }
    m_sys.SetMainWindow(frame->m_hWnd);

    AddPage<CInstallView>(PAGE_LICENSE, nullptr, WS_VISIBLE);
    if (!m_pPageView[PAGE_LICENSE]) return false;
    frame->SetActiveView(m_pPageView[PAGE_LICENSE], true);
    // Shown here as the document template shows its frame, but not yet painted: start-up paints
    // it once, when the package and the licence text are in (a paint now would draw the page
    // without its text and be drawn over a moment later).
    ShowWindow(frame->m_hWnd, SW_SHOW);
    return true;
}

void CInstallApp::MakeOtherPages() {
    if (m_bOtherPagesMade) return;
    m_bOtherPagesMade = true;
    AddPage<CFormInstall2>(PAGE_OPTIONS, "INSTALL2", 0);
    AddPage<CFormInstall3>(PAGE_CONFIRM, "INSTALL3", 0);
    AddPage<CFormInstall4>(PAGE_COMPLETE, "INSTALL4", 0);
    AddPage<CFormUninstall>(PAGE_UNINSTALL, "UNINSTALL", 0);
}

// Makes one page's window as a child of the frame, links the page to the application and the
// frame, and gives it its initial update. A page is the caller's until its window exists, and
// its window's from then on; one whose window cannot be made stays out of the table, so that
// nothing switches to it.
template <class Page>
void CInstallApp::AddPage(int index, const char* windowName, DWORD style) {
    std::unique_ptr<Page> page(new Page);
    if (!page->Create(MainFrame(), windowName, WS_CHILD | WS_BORDER | style,
                      AFX_IDW_PANE_FIRST + index))
        return;
    Page* made = page.release();
    made->m_pApp = this;
    made->m_pFrame = MainFrame();
    m_pPageView[index] = made;
    m_pPage[index] = made;
    SendMessageA(made->m_hWnd, WM_INITIALUPDATE, 0, 0);
}

// Shows page `index` in place of the active page. The frame lays out the child with the pane id
// to fill its client area, so the two pages exchange their child ids; the old page is hidden,
// the new one becomes the active view, is laid out, shown, told that it is shown and repainted.
// Switching to the page already shown runs the same steps on that page alone.
void CInstallApp::SwitchPage(int index) {
    if (index < 0 || index >= kWizardPageCount) return;
    MakeOtherPages();  // a switch that comes before the posted message still finds its page
    CMainFrame* frame = MainFrame();
    CFormView* next = m_pPageView[index];
    if (!frame || !frame->m_hWnd || !next || !next->m_hWnd) return;
    ql::WaitCursor wait(m_sys);

    if (CFormView* current = frame->GetActiveView()) {
        const LONG_PTR idCurrent = GetWindowLongPtrA(current->m_hWnd, GWLP_ID);
        const LONG_PTR idNext = GetWindowLongPtrA(next->m_hWnd, GWLP_ID);
        SetWindowLongPtrA(next->m_hWnd, GWLP_ID, idCurrent);
        SetWindowLongPtrA(current->m_hWnd, GWLP_ID, idNext);
        ShowWindow(current->m_hWnd, SW_HIDE);
    }
    frame->SetActiveView(next, true);
    frame->RecalcLayout();
    ShowWindow(next->m_hWnd, SW_SHOW);
    m_pPage[index]->OnShowPage();
    InvalidateRect(next->m_hWnd, nullptr, TRUE);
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

// The pages' host: the one application object.
static CInstallApp& App(CWizardHost* host) { return *static_cast<CInstallApp*>(host); }

void CWizardHost::SwitchPage(int index) { App(this).SwitchPage(index); }

ql::System& CWizardHost::Sys() { return App(this).Sys(); }

const char* CWizardHost::UninstallDir() { return App(this).m_szUninstallDir; }

HWND CWizardHost::FrameWindow() {
    CMainFrame* frame = App(this).MainFrame();
    return frame ? frame->m_hWnd : nullptr;
}

void CWizardHost::CloseWizard() {
    // Through the frame's own close, which waits while a modal dialog runs over it.
    if (HWND frame = FrameWindow()) SendMessageA(frame, WM_CLOSE, 0, 0);
}

void CWizardHost::RunEnded(bool completed) {
    if (completed) Sys().ClearExitCode();
    App(this).m_nResult = ql::kExitDone;
}
