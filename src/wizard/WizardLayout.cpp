/*
 * Size arithmetic for the wizard frame: a start size clamped per side, and an outer size reduced
 * by how far the client area exceeds the page.
 */
#include "wizard/WizardLayout.h"

namespace ql {

Size2 InitialFrameSize(int screenWidth, int screenHeight) {
    Size2 s;
    s.cx = screenWidth < 1024 ? screenWidth : 1024;
    s.cy = screenHeight < 768 ? screenHeight : 768;
    return s;
}

Size2 ShrinkWindowToPage(Size2 window, Size2 client, Size2 page) {
    Size2 s = window;
    // Example: window width 800, client 700, page 640 gives 800 - 60 = 740.
    if (client.cx > page.cx) s.cx -= client.cx - page.cx;
    if (client.cy > page.cy) s.cy -= client.cy - page.cy;
    return s;
}

}  // namespace ql
