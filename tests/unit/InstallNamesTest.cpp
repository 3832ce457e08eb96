// Name and path editing of the installation: the shell's extension rules, double-byte
// characters whose trail byte looks like a backslash, and refusals instead of cut paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeSystem.h"
#include "base/MbText.h"
#include "base/Path.h"
#include "base/Str.h"
#include "install/InstallNames.h"
#include "install/Registration.h"

namespace ql {

TEST(InstallNames, ExtensionIsTheLastDotOfTheLastComponentWithoutABlankAfterIt) {
    FakeSystem fs;
    struct Case { const char* name; const char* link; const char* stem; } cases[] = {
        {"Quillet", "Quillet.lnk", "Quillet"},
        {"Quillet Pro.exe", "Quillet Pro.lnk", "Quillet Pro"},
        {"a.b.c", "a.b.lnk", "a.b"},
        {"Quillet 2.0 Beta", "Quillet 2.0 Beta.lnk", "Quillet 2.0 Beta"},
        {"v1. x", "v1. x.lnk", "v1. x"},
        {"dir.d\\name", "dir.d\\name.lnk", "dir.d\\name"},
        {".lnk", ".lnk", ""},
    };
    for (const Case& c : cases) {
        char link[kMaxPath], stem[kMaxPath];
        std::strcpy(link, c.name);
        std::strcpy(stem, c.name);
        ASSERT_TRUE(RenameExtension(fs, link, sizeof link, ".lnk"));
        RemoveExtension(fs, stem);
        EXPECT_STREQ(link, c.link) << c.name;
        EXPECT_STREQ(stem, c.stem) << c.name;
    }
    char small[8] = "abcd.e";
    EXPECT_FALSE(RenameExtension(fs, small, sizeof small, ".lnk"));
    EXPECT_STREQ(small, "abcd.e");
}

TEST(InstallNames, DoubleByteTrailBackslashIsNoSeparator) {
    FakeSystem fs;
    const char hyo[] = "\x95\x5c";  // one character in code page 932
    fs.SetLocale(0x0411, 932);
    EXPECT_TRUE(IsUsableSoftName(fs, hyo));
    std::string named = std::string("a.b") + hyo + "c";  // the trail byte starts no component
    EXPECT_STREQ(FindExtension(fs, named.c_str()), (std::string(".b") + hyo + "c").c_str());

    fs.SetLocale(0x0409, 1252);  // the same bytes are a real backslash here
    EXPECT_FALSE(IsUsableSoftName(fs, hyo));
    EXPECT_STREQ(FindExtension(fs, named.c_str()), "");
}

TEST(InstallNames, UnusableSoftNamesAreRecognised) {
    FakeSystem fs;
    for (const char* bad : {"Tools\\Quillet", "..\\..\\Evil", "a/b", "C:x", "q*", "q?", "\"q\"",
                            "<q>", "a|b", "tab\there", ".lnk", "..", " . ", "...exe"})
        EXPECT_FALSE(IsUsableSoftName(fs, bad)) << bad;
    for (const char* good : {"Quillet", "Quillet Pro.exe", "Quillet 2.0 Beta", ".Quillet.x", "Q."})
        EXPECT_TRUE(IsUsableSoftName(fs, good)) << good;
}

TEST(InstallNames, ComposedPathsAreRefusedRatherThanCut) {
    FakeSystem fs;
    Path out;
    EXPECT_TRUE(out.Join(fs, "C:\\ab\\", "c.txt"));
    EXPECT_STREQ(out.c_str(), "C:\\ab\\c.txt");
    const std::string folder = "C:\\" + std::string(250, 'a');  // + "\\" + 8 = 261 bytes
    EXPECT_TRUE(out.Join(fs, folder.c_str(), "c.txt"));
    EXPECT_FALSE(out.Join(fs, folder.c_str(), "abcd.txt"));
    EXPECT_STREQ(out.c_str(), "");

    char quoted[12] = "";
    ASSERT_TRUE(AppendQuotedIfBlank(quoted, sizeof quoted, "C:\\a b"));
    EXPECT_STREQ(quoted, "\"C:\\a b\"");
    char tight[9] = "";
    EXPECT_FALSE(AppendQuotedIfBlank(tight, sizeof tight, "C:\\ab cd"));
    char cmd[20];
    EXPECT_TRUE(BuildUninstallCommand("C:\\A\\Install.exe", cmd, sizeof cmd));
    EXPECT_STREQ(cmd, "C:\\A\\Install.exe -z");
    EXPECT_FALSE(BuildUninstallCommand("C:\\A B\\Install.exe", cmd, sizeof cmd));
    EXPECT_STREQ(cmd, "");
}

}  // namespace ql
