// The dialog manager itself builds every page of every language, as the frame will: each control
// exists as a window with its text, the licence box included (its class comes from riched32).
// Needs a display: CTest runs it a second time under xvfb-run with QL_REQUIRE_DISPLAY set, where
// a missing display is a failure; in the plain run without one it reports itself skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include "Display.h"
#include "ExpectedTexts.h"
#include "ResourceReader.h"
#include "resource.h"

namespace qlres {
namespace {

class PageCreation : public DialogHostTest<::testing::TestWithParam<LanguageTexts>> {};

TEST_P(PageCreation, EveryControlOfEveryPageExistsWithItsText) {
    const LanguageTexts& t = GetParam();
    for (int dialog : {IDD_LICENSE, IDD_OPTIONS, IDD_CONFIRM, IDD_COMPLETE, IDD_UNINSTALL}) {
        SCOPED_TRACE("dialog " + std::to_string(dialog));
        Dialog parsed;
        HWND page = CreatePage(dialog, t.lang, &parsed);
        ASSERT_NE(page, nullptr) << "the template is missing or the dialog manager refused it";
        // A hidden child until the frame shows it.
        EXPECT_FALSE(IsWindowVisible(page));
        EXPECT_EQ(GetParent(page), host_);
        // Controls with ids are found by id, statics by their order among the page's children.
        HWND child = GetWindow(page, GW_CHILD);
        for (const DialogItem& item : parsed.items) {
            ASSERT_NE(child, nullptr) << "fewer windows than controls";
            EXPECT_EQ(GetDlgCtrlID(child), item.id == -1 ? 0xFFFF : item.id);
            EXPECT_EQ(WindowText(child), item.text) << "id " << item.id;
            child = GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_EQ(child, nullptr) << "more windows than controls";
        if (dialog == IDD_LICENSE) {
            HWND box = GetDlgItem(page, IDC_LICENSE_TEXT);
            ASSERT_NE(box, nullptr) << "no RICHEDIT window: the class was not found";
            wchar_t cls[32] = {};
            GetClassNameW(box, cls, 32);
            EXPECT_EQ(lstrcmpiW(cls, L"RICHEDIT"), 0);
        }
        DestroyWindow(page);
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, PageCreation, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return TestName(info.param); });

}  // namespace
}  // namespace qlres
