// Size rules of the wizard window: where it starts and how it is fitted to the page size.
#pragma once

namespace ql {

struct Size2 {
    int cx = 0;
    int cy = 0;
};

// The frame starts at the top left corner, as large as the screen but at most 1024 x 768.
Size2 InitialFrameSize(int screenWidth, int screenHeight);

// New outer size of a window whose client area should fit a page, shrinking only: in each
// direction in which the client area is larger than the page the window loses the difference;
// where the client area is already the same size or smaller, that side stays.
Size2 ShrinkWindowToPage(Size2 window, Size2 client, Size2 page);

}  // namespace ql
