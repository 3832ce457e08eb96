// The frame window: a top-level window whose client area is filled by one view, the child with
// id AFX_IDW_PANE_FIRST (59648). The frame keeps the active view and the document.
#pragma once
#include <memory>

#include "framework/Document.h"
#include "framework/Wnd.h"

// Ids the framework acts on by itself. An application's resource script names the same numbers
// (its accelerators send the edit commands, its first view takes the pane id).
#define AFX_IDW_PANE_FIRST 59648
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643

class CFormView;

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Lets PreCreateWindow adjust the creation parameters, then creates the window with this
    // object as its creation parameter. False when the window could not be made.
    bool Create(const char* title);

    CFormView* GetActiveView() const { return m_pActiveView; }
    // Makes view the active one; with notify, the old view is told it lost and the new one that
    // it gained the activation (which moves the keyboard focus into it).
    void SetActiveView(CFormView* view, bool notify = true);
    // Sizes the pane child (id 59648) to the whole client area.
    void RecalcLayout();

    std::unique_ptr<CDocument> m_pDocument;

protected:
    // Fills in the framework's frame class (registered once) and, unless one is given, an
    // overlapped style.
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    // Commands from accelerators and the view's unhandled controls; true when handled.
    virtual bool OnCommand(UINT id, UINT code);
    // WM_CLOSE destroys the frame, but not while a modal dialog or box that it owns runs: the
    // close is then carried out once that dialog has ended and its caller has returned.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override { delete this; }

    static const char kFrameClass[];

private:
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    CFormView* m_pActiveView = nullptr;
    bool m_bInLayout = false;
    bool m_bCloseDeferred = false;  // a close that came while a modal dialog ran
    HWND m_hWndFocusSave = nullptr;
};
