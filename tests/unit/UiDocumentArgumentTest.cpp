// Which argument start-up takes for a document to open (and so may fail on).
#include <gtest/gtest.h>

#include <vector>

#include "wizard/DocumentArgument.h"

namespace ql {
namespace {

// The first argument that is no flag; none when there is none.
TEST(UiDocumentArgument, FirstPlainArgumentIsTheDocument) {
    const struct {
        std::vector<const char*> argv;
        const char* document;
    } cases[] = {
        {{"Install.exe"}, nullptr},
        {{"Install.exe", "-z"}, nullptr},
        {{"QLT1.tmp", "/uC:\\Program Files\\Quillet\""}, nullptr},
        {{"Install.exe", ""}, nullptr},
        {{"Install.exe", "notes.txt"}, "notes.txt"},
        {{"Install.exe", "x"}, "x"},  // a one-character argument is no flag either
        {{"Install.exe", "-Z", "a.doc", "b.doc"}, "a.doc"},
        // C:\Program Files\Quillet\Install.exe -z started without quotes arrives split in three:
        // the second piece is taken for a document, which cannot be opened.
        {{"C:\\Program", "Files\\Quillet\\Install.exe", "-z"}, "Files\\Quillet\\Install.exe"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(DocumentArgument(static_cast<int>(c.argv.size()), c.argv.data()), c.document)
            << c.argv.back();
    EXPECT_EQ(DocumentArgument(0, nullptr), nullptr);
}

}  // namespace
}  // namespace ql
