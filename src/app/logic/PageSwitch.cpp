/*
 * Carries out a page switch through PageWindows calls only, so the order of the window steps is
 * fixed here and no frame or window handle appears.
 */
#include "app/logic/PageSwitch.h"

namespace ql {

bool SwitchToPage(PageWindows& w, int next) {
    if (next < 0 || next >= kWizardPageCount) return false;
    int current = w.ActivePage();
    if (current >= 0 && current < kWizardPageCount) {
        // Swapping the ids before Layout gives the new page the old page's pane id, which Layout
        // fills; with no valid active page the ids stay as they are.
        int idCurrent = w.GetChildId(current);
        int idNext = w.GetChildId(next);
        w.SetChildId(next, idCurrent);
        w.SetChildId(current, idNext);
        w.Hide(current);
    }
    w.Activate(next);
    w.Layout();
    w.Show(next);
    w.CallShowPage(next);
    w.Invalidate(next);
    return true;
}

}  // namespace ql
