// Cases that fuzz_foldername found or guards, kept as unit tests: the cleaned FOLDERNAME stays
// one path component also when a file name is appended behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeSystem.h"
#include "base/Path.h"
#include "base/Str.h"
#include "install/InstallNames.h"
#include "package/FolderName.h"

namespace ql {
namespace {

// Found by fuzz_foldername: "abc" followed by a lone lead byte of code page 932 (a value cut in
// the middle of a character). Appending "\quillet.exe" turned the lead byte and the backslash
// into one double-byte character, so the installed files would land beside the folder.
TEST(FolderNameFuzz, CutLeadByteAtTheEndIsDroppedInEveryDoubleByteCodePage) {
    for (uint32_t acp : {932u, 936u, 949u, 950u}) {
        FakeSystem sys;
        sys.SetLocale(0x0411, acp);
        char name[kMaxPath] = "abc\x83";
        char folder[kMaxPath];
        ASSERT_TRUE(ComposeDefaultFolder(sys, "C:\\Program Files", name, folder, sizeof folder));
        EXPECT_STREQ(folder, "C:\\Program Files\\abc") << acp;
        Path file;
        ASSERT_TRUE(file.Join(sys, folder, "quillet.exe"));
        EXPECT_STREQ(file.c_str(), "C:\\Program Files\\abc\\quillet.exe") << acp;
        // A name made only of a cut lead byte leaves the bare Program Files folder.
        char lone[kMaxPath] = "\x83";
        ASSERT_TRUE(ComposeDefaultFolder(sys, "C:\\Program Files", lone, folder, sizeof folder));
        EXPECT_STREQ(folder, "C:\\Program Files") << acp;
    }
    // In code page 1252 0x83 is a character of its own and stays.
    FakeSystem sys;
    char name[kMaxPath] = "abc\x83";
    ASSERT_TRUE(CleanFolderName(sys, name));
    EXPECT_STREQ(name, "abc\x83");
}

TEST(FolderNameFuzz, TrailBytesThatLookLikeSeparatorsStayWhileRealOnesAreReplaced) {
    FakeSystem sys;
    sys.SetLocale(0x0411, 932);
    char name[kMaxPath] = "\x83\x5C/\x95\x7C\\x|";
    ASSERT_TRUE(CleanFolderName(sys, name));
    EXPECT_STREQ(name, "\x83\x5C \x95\x7C;x");  // the bar at the end became a blank, then went
}

}  // namespace
}  // namespace ql
