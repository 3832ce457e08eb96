// The frame keeps the hourglass that the platform shows during a long operation (loading the
// package) when the mouse moves over it: WM_SETCURSOR must ask the same count that
// System::BeginWaitCursor raises.
#include <gtest/gtest.h>

#include "framework/FrameWnd.h"
#include "framework/WinApp.h"
#include "platform/win32/Win32System.h"
#include "resource.h"

namespace {

// An application that answers for the wait cursor from its platform, as the installer does.
class WaitApp : public CWinApp {
public:
    bool InitInstance() override { return true; }
    bool IsWaitCursorShown() const override { return sys.WaitCursorShown(); }
    ql::Win32System sys{AFX_IDS_APP_TITLE};
};

TEST(FrameWaitCursor, KeptOnMouseMoveWhilePlatformWaitCursorIsShown) {
    WaitApp app;
    ql::Win32System& sys = app.sys;
    CFrameWnd* frame = new CFrameWnd;  // deletes itself with its window
    ASSERT_TRUE(frame->Create("wait"));
    HWND hwnd = frame->m_hWnd;
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    const LPARAM move = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    {
        ql::WaitCursor busy(sys);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));  // as the mouse leaving a child would
        SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), move);
        EXPECT_EQ(GetCursor(), wait);
    }
    SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), move);
    EXPECT_NE(GetCursor(), wait);  // the class cursor again once the operation has ended
    DestroyWindow(hwnd);
}

}  // namespace
