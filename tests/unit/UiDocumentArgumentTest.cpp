// Which argument start-up takes for a document to open (and so may fail on).
#include <gtest/gtest.h>

#include "wizard/DocumentArgument.h"

namespace ql {
namespace {

TEST(UiDocumentArgument, FlagsAndNoArgumentsNameNoDocument) {
    const char* none[] = {"Install.exe"};
    EXPECT_EQ(DocumentArgument(1, none), nullptr);
    const char* relaunch[] = {"Install.exe", "-z"};
    EXPECT_EQ(DocumentArgument(2, relaunch), nullptr);
    const char* uninstall[] = {"QLT1.tmp", "/uC:\\Program Files\\Quillet\""};
    EXPECT_EQ(DocumentArgument(2, uninstall), nullptr);
    const char* empty[] = {"Install.exe", ""};
    EXPECT_EQ(DocumentArgument(2, empty), nullptr);
    EXPECT_EQ(DocumentArgument(0, nullptr), nullptr);
}

TEST(UiDocumentArgument, FirstPlainArgumentIsTheDocument) {
    const char* one[] = {"Install.exe", "notes.txt"};
    EXPECT_STREQ(DocumentArgument(2, one), "notes.txt");
    // A one-character argument is no flag either.
    const char* single[] = {"Install.exe", "x"};
    EXPECT_STREQ(DocumentArgument(2, single), "x");
    const char* several[] = {"Install.exe", "-Z", "a.doc", "b.doc"};
    EXPECT_STREQ(DocumentArgument(4, several), "a.doc");
}

TEST(UiDocumentArgument, UnquotedPathWithASpaceBeforeTheFlagNamesADocument) {
    // C:\Program Files\Quillet\Install.exe -z started without quotes arrives split in three:
    // the second piece is taken for a document, which cannot be opened.
    const char* split[] = {"C:\\Program", "Files\\Quillet\\Install.exe", "-z"};
    EXPECT_STREQ(DocumentArgument(3, split), "Files\\Quillet\\Install.exe");
}

}  // namespace
}  // namespace ql
