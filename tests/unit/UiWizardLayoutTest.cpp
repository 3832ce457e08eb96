// Window size of the wizard: the screen's size up to 1024 x 768, then shrunk to the page.
#include <gtest/gtest.h>

#include "app/logic/WizardLayout.h"

namespace ql {
namespace {

TEST(UiWizardLayout, FrameIsTheScreenUpTo1024By768) {
    Size2 s = InitialFrameSize(800, 600);
    EXPECT_EQ(s.cx, 800);
    EXPECT_EQ(s.cy, 600);
    s = InitialFrameSize(1280, 1024);
    EXPECT_EQ(s.cx, 1024);
    EXPECT_EQ(s.cy, 768);
    s = InitialFrameSize(1024, 768);
    EXPECT_EQ(s.cx, 1024);
    EXPECT_EQ(s.cy, 768);
    s = InitialFrameSize(1920, 600);  // each side on its own
    EXPECT_EQ(s.cx, 1024);
    EXPECT_EQ(s.cy, 600);
}

TEST(UiWizardLayout, WindowShrinksToThePageButNeverGrows) {
    // Window 1024 x 768 with a client area of 1018 x 742; the page is 368 x 430.
    Size2 s = ShrinkWindowToPage({1024, 768}, {1018, 742}, {368, 430});
    EXPECT_EQ(s.cx, 1024 - (1018 - 368));
    EXPECT_EQ(s.cy, 768 - (742 - 430));
    // A screen smaller than the page: that side keeps its size (the page scrolls instead).
    s = ShrinkWindowToPage({320, 768}, {314, 742}, {368, 430});
    EXPECT_EQ(s.cx, 320);
    EXPECT_EQ(s.cy, 768 - (742 - 430));
    // Already fitting: unchanged.
    s = ShrinkWindowToPage({374, 456}, {368, 430}, {368, 430});
    EXPECT_EQ(s.cx, 374);
    EXPECT_EQ(s.cy, 456);
}

}  // namespace
}  // namespace ql
