// The five wizard pages in each language: the template's form, and every control's id, class,
// the style bits that change behaviour, position, size and text, in tab order.
#include <gtest/gtest.h>

#include <windows.h>
#include <richedit.h>

#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "ResourceReader.h"
#include "resource.h"

namespace qlres {
namespace {

// Reads each of the five wizard dialog templates from this executable's resources for every
// language in kLanguages, parses them, and compares the dialog header and each control against a
// table built by ExpectedControls. The Want helpers build expected controls from shared positions
// and the language's texts. BitsThatMatter masks each control's style to the bits its class acts
// on before comparing. Controls are compared by index, so the table order is the template's tab
// order.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// WS_POPUP and WS_DISABLED are in the mask although no expected control sets them, so a control
// carrying either fails.
constexpr DWORD kWindowBits = WS_CHILD | WS_POPUP | WS_VISIBLE | WS_DISABLED | WS_TABSTOP |
                              WS_GROUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL;

// Only the bits that change how a control of this class behaves or looks are compared, so that
// a harmless bit the compiler adds does not fail the test but a wrong kind of control does.
DWORD BitsThatMatter(const std::wstring& cls) {
    if (cls == L"BUTTON") return kWindowBits | BS_TYPEMASK | BS_NOTIFY | BS_MULTILINE;
    if (cls == L"STATIC")
        return kWindowBits | SS_TYPEMASK | SS_SUNKEN | SS_CENTERIMAGE | SS_NOPREFIX;
    // Any class but BUTTON and STATIC, here only RICHEDIT, is masked with the edit bits.
    return kWindowBits | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY |
           ES_WANTRETURN | ES_PASSWORD;
}

struct Want {
    int id;
    const wchar_t* cls;
    DWORD style;
    short x, y, cx, cy;
    std::wstring text;
};

Want Label(const wchar_t* text, short x, short y, short cx, short cy) {
    // Labels carry id -1 and no WS_TABSTOP; WS_GROUP starts a new group at each one.
    return {-1, L"STATIC", kShown | SS_LEFT | WS_GROUP, x, y, cx, cy, text};
}
Want Push(int id, const wchar_t* text, short x, short y, short cx, short cy) {
    return {id, L"BUTTON", kShown | BS_PUSHBUTTON | WS_TABSTOP, x, y, cx, cy, text};
}
Want DefPush(int id, const wchar_t* text, short x, short y, short cx, short cy) {
    return {id, L"BUTTON", kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, x, y, cx, cy, text};
}
Want Check(int id, const wchar_t* text, short y) {
    // Check boxes share x 7 and width 229; only the row differs, e.g. 123, 142 and 161 on the
    // options page.
    return {id, L"BUTTON", kShown | BS_AUTOCHECKBOX | WS_TABSTOP, 7, y, 229, 15, text};
}
Want Status(int id, const LanguageTexts& t, short y) {
    // x and width vary by language and come from t; height is 15 and the text empty.
    return {id, L"STATIC", kShown | SS_CENTER | SS_SUNKEN | WS_GROUP, t.statusX, y, t.statusCx,
            15, L""};
}
Want WithStyle(Want w, DWORD extra) {
    // Adds bits to a helper's style, e.g. WS_GROUP on the licence page's NEXT.
    w.style |= extra;
    return w;
}

// Returns an empty list for any other dialog, which the size check then compares against.
std::vector<Want> ExpectedControls(int dialog, const LanguageTexts& t) {
    switch (dialog) {
    case IDD_LICENSE:
        return {
            Label(t.license[0], 7, 7, 229, 16),
            {IDC_LICENSE_TEXT, L"RICHEDIT",
             kShown | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_BORDER | WS_VSCROLL |
                 WS_TABSTOP,
             7, 25, 229, 197, L""},
            {IDC_ACCEPT, L"BUTTON", kShown | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 229,
             229, 14, t.license[1]},
            {IDC_REFUSE, L"BUTTON", kShown | BS_AUTORADIOBUTTON, 7, 244, 229, 14, t.license[2]},
            // NEXT closes the radio group, so the arrow keys stay on the two choices.
            WithStyle(DefPush(IDC_NEXT, t.license[3], 161, 261, 34, 17), WS_GROUP),
            Push(IDC_QUIT, t.license[4], 202, 261, 34, 17),
        };
    case IDD_OPTIONS:
        // IDC_FOLDER here uses SS_LEFTNOWORDWRAP and on the confirm page SS_LEFT; both lie in
        // SS_TYPEMASK, so the mask tells them apart.
        return {
            Label(t.options[0], 7, 7, 229, 16),
            Label(t.options[1], 7, 34, 229, 16),
            {IDC_FOLDER, L"STATIC",
             kShown | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_SUNKEN | WS_GROUP, 7, 51, 229, 16,
             L""},
            Push(IDC_CREATE_FOLDER, t.options[2], t.createFolderX, 73, t.createFolderCx, 17),
            Push(IDC_REFER_FOLDER, t.options[3], 165, 73, 71, 17),
            Check(IDC_CHK_STARTUP, t.options[4], 123),
            Check(IDC_CHK_PROGRAMS, t.options[5], 142),
            Check(IDC_CHK_DESKTOP, t.options[6], 161),
            DefPush(IDC_NEXT, t.options[7], 161, 261, 34, 17),
            Push(IDC_BACK, t.options[8], 202, 261, 34, 17),
        };
    case IDD_CONFIRM:
        // Rows 123, 142 and 159 each pair a 154-wide label with its status field.
        return {
            Label(t.confirm[0], 7, 7, 229, 16),
            Label(t.confirm[1], 7, 34, 229, 16),
            {IDC_FOLDER, L"STATIC", kShown | SS_LEFT | SS_CENTERIMAGE | SS_SUNKEN | WS_GROUP, 7, 51,
             229, 16, L""},
            Label(t.confirm[2], 7, 123, 154, 16),
            Status(IDC_STATUS_STARTUP, t, 123),
            Label(t.confirm[3], 7, 142, 154, 16),
            Status(IDC_STATUS_PROGRAMS, t, 142),
            Label(t.confirm[4], 7, 159, 154, 16),
            Status(IDC_STATUS_DESKTOP, t, 159),
            DefPush(IDC_EXECUTE, t.confirm[5], 161, 261, 34, 17),
            Push(IDC_BACK, t.confirm[6], 202, 261, 34, 17),
        };
    case IDD_COMPLETE:
        // The last two pages add SS_CENTERIMAGE to their label and BS_NOTIFY to their buttons.
        return {
            WithStyle(Label(t.complete[0], 7, 7, 229, 16), SS_CENTERIMAGE),
            WithStyle(DefPush(IDC_CLOSE, t.complete[1], 202, 261, 34, 17), BS_NOTIFY),
        };
    case IDD_UNINSTALL:
        return {
            WithStyle(Label(t.uninstall[0], 7, 7, 229, 16), SS_CENTERIMAGE),
            WithStyle(DefPush(IDC_EXECUTE, t.uninstall[1], 161, 261, 34, 17), BS_NOTIFY),
            WithStyle(Push(IDC_QUIT, t.uninstall[2], 202, 261, 34, 17), BS_NOTIFY),
        };
    }
    return {};
}

class PageTemplates : public ::testing::TestWithParam<LanguageTexts> {};

TEST_P(PageTemplates, EveryPageHasItsFormAndControls) {
    const LanguageTexts& t = GetParam();
    for (int dialog : {IDD_LICENSE, IDD_OPTIONS, IDD_CONFIRM, IDD_COMPLETE, IDD_UNINSTALL}) {
        SCOPED_TRACE("dialog " + std::to_string(dialog));
        // Matched on t.lang exactly, so a template present only in another language does not
        // count.
        auto bytes =
            FindExact(GetModuleHandleW(nullptr), RT_DIALOG, MAKEINTRESOURCEW(dialog), t.lang);
        ASSERT_TRUE(bytes) << "missing in this language";
        auto d = ParseDialog(*bytes);
        ASSERT_TRUE(d) << "template does not parse";

        // A hidden child form with a border and no caption, in the size and font of every page.
        EXPECT_EQ(d->style & (WS_CHILD | WS_BORDER | DS_SETFONT),
                  DWORD(WS_CHILD | WS_BORDER | DS_SETFONT));
        // The page must start hidden and be a child, with no popup frame or system menu.
        EXPECT_EQ(d->style & (WS_VISIBLE | WS_POPUP | WS_DLGFRAME | WS_SYSMENU), 0u);
        EXPECT_EQ(d->caption, L"");
        EXPECT_EQ(d->menu, L"");
        EXPECT_EQ(d->className, L"");
        // 243 x 285 dialog units on every page; the bounds check below keeps each control inside
        // them.
        EXPECT_EQ(d->cx, 243);
        EXPECT_EQ(d->cy, 285);
        EXPECT_EQ(d->pointSize, 9);
        EXPECT_EQ(d->faceName, L"MS UI Gothic");

        std::vector<Want> want = ExpectedControls(dialog, t);
        // An ASSERT, so the loop never indexes past the shorter list.
        ASSERT_EQ(d->items.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const DialogItem& got = d->items[i];
            const Want& w = want[i];
            SCOPED_TRACE("control #" + std::to_string(i) + " id " + std::to_string(w.id));
            EXPECT_EQ(got.id, w.id);
            EXPECT_EQ(got.className, w.cls);
            DWORD mask = BitsThatMatter(w.cls);
            // Every bit of w.style must lie inside the mask, or this comparison cannot pass.
            EXPECT_EQ(got.style & mask, w.style) << std::hex << "style 0x" << got.style;
            // No control may carry an extended style.
            EXPECT_EQ(got.exStyle, 0u);
            EXPECT_EQ(got.x, w.x);
            EXPECT_EQ(got.y, w.y);
            EXPECT_EQ(got.cx, w.cx);
            EXPECT_EQ(got.cy, w.cy);
            EXPECT_EQ(got.text, w.text)
                << "got \"" << Narrow(got.text) << "\", want \"" << Narrow(w.text) << "\"";
            // Inside the page, so that nothing is cut off at the border.
            EXPECT_TRUE(got.x >= 0 && got.y >= 0 && got.x + got.cx <= d->cx &&
                        got.y + got.cy <= d->cy);
        }
    }
}

// One test instance per entry of kLanguages, named by TestName so a failure shows its language.
INSTANTIATE_TEST_SUITE_P(AllLanguages, PageTemplates, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return TestName(info.param); });

}  // namespace
}  // namespace qlres
