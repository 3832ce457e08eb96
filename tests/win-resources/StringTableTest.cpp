// The string table of each language: every message and label text, the shared title and
// document string, and no stray entries beside them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "ExpectedTexts.h"
#include "ResourceReader.h"
#include "resource.h"

namespace qlres {
namespace {

std::vector<UINT> ProgramStringIds() {
    std::vector<UINT> ids;
    for (UINT id = IDS_SELECT_FOLDER; id <= IDS_CANNOT_DELETE; ++id) ids.push_back(id);
    for (UINT id = IDS_NO_CAB; id <= IDS_UNINSTALL_INFO_FAILED; ++id) ids.push_back(id);
    return ids;
}

class StringTables : public ::testing::TestWithParam<LanguageTexts> {};

TEST_P(StringTables, ProgramTextsReadAsWrittenWithLineBreaksWhereTheyBelong) {
    const LanguageTexts& t = GetParam();
    std::vector<UINT> ids = ProgramStringIds();
    ASSERT_EQ(ids.size(), 18u);
    for (size_t i = 0; i < ids.size(); ++i) {
        auto got = LoadStringExact(GetModuleHandleW(nullptr), ids[i], t.lang);
        ASSERT_TRUE(got) << "string " << ids[i] << " missing";
        EXPECT_EQ(*got, t.strings[i]) << "string " << ids[i] << ": got \"" << Narrow(*got)
                                      << "\", want \"" << Narrow(t.strings[i]) << "\"";
        // The message-box line break of IDS_CANNOT_DELETE is a real line feed, not "\n";
        // the Traditional Chinese text is a single line.
        EXPECT_EQ(got->find(L'\\'), std::wstring::npos) << "string " << ids[i];
        const bool oneLine = ids[i] != IDS_CANNOT_DELETE || t.lang == 0x0404;
        EXPECT_EQ(std::count(got->begin(), got->end(), L'\n'), oneLine ? 0 : 1)
            << "string " << ids[i];
    }
}

// The script has one language-neutral copy of these two; the lookup in each language finds it.
TEST_P(StringTables, TitleAndDocumentStringAreTheSameInEveryLanguage) {
    const LanguageTexts& t = GetParam();
    auto title = LoadStringExact(GetModuleHandleW(nullptr), AFX_IDS_APP_TITLE, t.lang);
    auto doc = LoadStringExact(GetModuleHandleW(nullptr), IDR_MAINFRAME, t.lang);
    ASSERT_TRUE(title);
    ASSERT_TRUE(doc);
    EXPECT_EQ(*title, kAppTitle);
    EXPECT_EQ(*doc, kDocumentString);
}

// An id typed wrongly in a script would land beside the right ones in the same block.
TEST_P(StringTables, BlocksHoldOnlyTheKnownIds) {
    const LanguageTexts& t = GetParam();
    HMODULE self = GetModuleHandleW(nullptr);
    EXPECT_EQ(StringIdsInBlock(self, IDR_MAINFRAME, t.lang), std::vector<UINT>{IDR_MAINFRAME});
    EXPECT_EQ(StringIdsInBlock(self, AFX_IDS_APP_TITLE, t.lang),
              std::vector<UINT>{AFX_IDS_APP_TITLE});
    std::vector<UINT> ids = StringIdsInBlock(self, IDS_SELECT_FOLDER, t.lang);
    std::vector<UINT> more = StringIdsInBlock(self, IDS_NO_CAB, t.lang);
    ids.insert(ids.end(), more.begin(), more.end());
    EXPECT_EQ(ids, ProgramStringIds());
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, StringTables, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return TestName(info.param); });

// Through the ordinary lookup, whatever the locale of the test run, the message-box title comes
// back as the program will see it.
TEST(StringLookup, LoadStringFindsTheTitle) {
    wchar_t buffer[64] = {};
    int n = LoadStringW(GetModuleHandleW(nullptr), AFX_IDS_APP_TITLE, buffer, 64);
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(buffer, kAppTitle);
}

}  // namespace
}  // namespace qlres
