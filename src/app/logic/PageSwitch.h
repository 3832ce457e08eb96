// Switching the wizard from one page to another: the order of the window operations and the
// exchange of child ids that keeps the visible page on the pane id that the frame lays out.
#pragma once

namespace ql {

// The window operations a switch needs, by page index (0 to 4).
class PageWindows {
public:
    virtual ~PageWindows() = default;
    virtual int ActivePage() = 0;  // the frame's active view, -1 when none
    virtual int GetChildId(int page) = 0;
    virtual void SetChildId(int page, int id) = 0;
    virtual void Hide(int page) = 0;
    virtual void Activate(int page) = 0;  // make it the active view, notifying both views
    virtual void Layout() = 0;            // the pane id fills the frame's client area
    virtual void Show(int page) = 0;
    virtual void CallShowPage(int page) = 0;
    virtual void Invalidate(int page) = 0;  // whole window, with erase
};

constexpr int kWizardPageCount = 5;

// Shows page `next` in place of the active page: the two pages exchange their child ids, the
// old one is hidden, the new one becomes active, is laid out, shown, told that it is shown and
// repainted. Switching to the page already shown runs the same steps on that page alone.
// False (nothing done) for an index outside 0 to 4.
bool SwitchToPage(PageWindows& w, int next);

}  // namespace ql
