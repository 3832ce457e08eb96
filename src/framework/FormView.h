// A view made from a dialog template: a modeless child dialog of the frame. It keeps the size its
// template gave it, scrolls its content when the frame is smaller than that, and takes the
// initial-update message (WM_INITIALUPDATE) like any view.
#pragma once
#include "framework/Wnd.h"

class CFrameWnd;

constexpr UINT WM_INITIALUPDATE = 0x0364;

class CFormView : public CDialogBase {
public:
    explicit CFormView(UINT idTemplate) : m_nIDTemplate(idTemplate) {}

    // Creates the window from the template as a child of parent with the given window name,
    // style (WS_VISIBLE decides whether it is shown) and child id. False on failure.
    bool Create(CFrameWnd* parent, const char* windowName, DWORD style, UINT id);

    virtual void OnInitialUpdate() {}
    // Told by the frame when it becomes (activate) or stops being the active view.
    virtual void OnActivateView(bool activate);

    CFrameWnd* GetParentFrame() const { return m_pParentFrame; }
    // The page's size in pixels as its template made it, border included.
    SIZE GetTemplateSize() const { return m_sizeTemplate; }

protected:
    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Commands without a control (accelerators) go on to the frame; Enter and Escape, on a page
    // without such a button, do nothing. Control commands a page does not handle end here.
    bool OnCommand(UINT id, UINT code, HWND control) override;
    // Once created, the view lives as long as its window; a view whose window could not be
    // made stays with the caller, who deletes it.
    void PostNcDestroy() override {
        if (m_bAutoDelete) delete this;
    }

    bool IsClicked(UINT code) const { return code == BN_CLICKED; }
    int GetCheck(int id) const;
    void SetCheck(int id, int state);

private:
    void UpdateScrollBars();
    void ScrollTo(int bar, int pos);
    void OnScroll(int bar, int request);

    UINT m_nIDTemplate;
    CFrameWnd* m_pParentFrame = nullptr;
    SIZE m_sizeTemplate = {0, 0};
    SIZE m_sizeContent = {0, 0};  // client size at creation: what scrolling must reach
    POINT m_ptScroll = {0, 0};
    HWND m_hWndLastFocus = nullptr;
    bool m_bAutoDelete = false;
};
