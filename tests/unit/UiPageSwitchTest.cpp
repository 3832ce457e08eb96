// Page switching: order of the window operations and the child-id invariant (the visible page
// carries the pane id 59648; the five pages always carry 59648 to 59652 between them).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/PageSwitch.h"

namespace ql {
namespace {

// Drives SwitchToPage against a recording fake of the five page windows and checks both the exact
// order of window calls and the id invariant afterwards. FakePages starts in the post-start-up
// state and records each call as a "verb page" string in steps. Its ExpectInvariant checks that
// the ids are a permutation of kPane to kPane + 4, and that exactly one page is visible, holds
// kPane and is active. Each test builds a fresh fake, switches, then compares steps or state.
constexpr int kPane = 59648;

// Five page windows as the frame holds them after start-up: page 0 visible and active.
class FakePages : public PageWindows {
public:
    FakePages() {
        // Page i starts with kPane + i, so page 0 holds the pane id and the ids already form the
        // permutation ExpectInvariant requires.
        for (int i = 0; i < kWizardPageCount; ++i) ids[i] = kPane + i;
        visible[0] = true;
    }
    int ActivePage() override { return active; }
    int GetChildId(int page) override { return ids[page]; }
    void SetChildId(int page, int id) override {
        ids[page] = id;
        Note("id", page);
    }
    void Hide(int page) override {
        visible[page] = false;
        Note("hide", page);
    }
    void Activate(int page) override {
        active = page;
        Note("activate", page);
    }
    void Layout() override {
        // The layout sizes whichever page now carries the pane id.
        laidOut = -1;
        for (int i = 0; i < kWizardPageCount; ++i)
            if (ids[i] == kPane) laidOut = i;
        Note("layout", laidOut);
    }
    void Show(int page) override {
        visible[page] = true;
        Note("show", page);
    }
    void CallShowPage(int page) override {
        // Counted per page so a test can see that a page is told it is shown on every switch to
        // it, a repeated one included.
        ++shown[page];
        Note("onshow", page);
    }
    void Invalidate(int page) override { Note("invalidate", page); }

    void Note(const char* what, int page) { steps.push_back(std::string(what) + " " + std::to_string(page)); }

    void ExpectInvariant() const {
        // Sorting a copy compares the ids as a set: after a switch from page 0 to 1, {59649,
        // 59648, 59650, 59651, 59652} sorts back to 59648 to 59652.
        std::vector<int> sorted(ids, ids + kWizardPageCount);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < kWizardPageCount; ++i) EXPECT_EQ(sorted[i], kPane + i);
        int visibleCount = 0;
        for (int i = 0; i < kWizardPageCount; ++i) {
            if (!visible[i]) continue;
            ++visibleCount;
            EXPECT_EQ(ids[i], kPane) << "visible page " << i;
            // Checked inside the loop, so with a single visible page this ties the active page to
            // it.
            EXPECT_EQ(active, i);
        }
        // No visible page at all, as after a switch that skipped Show, fails here.
        EXPECT_EQ(visibleCount, 1);
    }

    int ids[kWizardPageCount];
    bool visible[kWizardPageCount] = {};
    int shown[kWizardPageCount] = {};
    int active = 0;
    int laidOut = -1;
    std::vector<std::string> steps;
};

TEST(UiPageSwitch, StepsRunInOrderAndTheNewPageIsLaidOutWithThePaneId) {
    FakePages w;
    ASSERT_TRUE(SwitchToPage(w, 1));
    // Page 1 takes kPane before page 0 takes page 1's old id, 59649, so for a moment both carry
    // kPane; layout runs only after both id steps, which is why it finds page 1.
    EXPECT_EQ(w.steps, (std::vector<std::string>{"id 1", "id 0", "hide 0", "activate 1",
                                                  "layout 1", "show 1", "onshow 1",
                                                  "invalidate 1"}));
    EXPECT_EQ(w.ids[1], kPane);
    EXPECT_EQ(w.ids[0], kPane + 1);
    w.ExpectInvariant();
}

TEST(UiPageSwitch, ForwardAndBackKeepsTheInvariantAndShowsEachTime) {
    FakePages w;
    // 1, 2, 1, 0 revisits page 1 and returns to the start page, so page 1 is shown twice and page
    // 0 once; its start-up visibility does not count as a show.
    for (int page : {1, 2, 1, 0}) {
        ASSERT_TRUE(SwitchToPage(w, page));
        w.ExpectInvariant();
    }
    EXPECT_TRUE(w.visible[0]);
    EXPECT_EQ(w.ids[0], kPane);
    EXPECT_EQ(w.shown[0], 1);
    EXPECT_EQ(w.shown[1], 2);
    EXPECT_EQ(w.shown[2], 1);
}

TEST(UiPageSwitch, UninstallStartGoesFromTheLicencePageToPageFour) {
    FakePages w;
    // Skipping pages 1 to 3, page 0 ends with page 4's old id, 59652.
    ASSERT_TRUE(SwitchToPage(w, 4));
    w.ExpectInvariant();
    EXPECT_EQ(w.ids[4], kPane);
    EXPECT_EQ(w.ids[0], kPane + 4);
    EXPECT_FALSE(w.visible[0]);
}

TEST(UiPageSwitch, SwitchingToTheShownPageRunsItsStepsAgain) {
    FakePages w;
    SwitchToPage(w, 2);
    w.steps.clear();
    ASSERT_TRUE(SwitchToPage(w, 2));
    // Page 2 exchanges ids with itself, so both id steps name page 2, and it is hidden and shown
    // again, which counts as a second show.
    EXPECT_EQ(w.steps, (std::vector<std::string>{"id 2", "id 2", "hide 2", "activate 2",
                                                  "layout 2", "show 2", "onshow 2",
                                                  "invalidate 2"}));
    EXPECT_EQ(w.shown[2], 2);
    w.ExpectInvariant();
}

TEST(UiPageSwitch, IndexOutsideTheTableChangesNothing) {
    FakePages w;
    // 5 is one past the last page and -1 one before the first; both must return false before any
    // window call.
    EXPECT_FALSE(SwitchToPage(w, 5));
    EXPECT_FALSE(SwitchToPage(w, -1));
    EXPECT_TRUE(w.steps.empty());
    w.ExpectInvariant();
}

TEST(UiPageSwitch, WithoutAnActiveViewThePageIsStillShownAndNoIdMoves) {
    FakePages w;
    // -1 means no active view; page 0 is hidden too, so nothing is shown yet.
    w.active = -1;
    w.visible[0] = false;
    ASSERT_TRUE(SwitchToPage(w, 0));
    // With no active page there is no outgoing page, so no id step or hide comes first; page 0
    // already carries kPane, so the invariant still holds.
    EXPECT_EQ(w.steps.front(), "activate 0");
    w.ExpectInvariant();
}

}  // namespace
}  // namespace ql
