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
#include "record/Record.h"

namespace ql {

TEST(InstallNames, ExtensionIsTheLastDotOfTheLastComponentWithoutABlankAfterIt) {
    FakeSystem fs;
    struct Case {
        const char* name;
        const char* link;
        const char* stem;
    } cases[] = {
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

    // Byte by byte, a name is usable exactly when the system can make its link in one folder:
    // the set of refused characters is the platform's own (control characters included).
    fs.AddFolder("C:\\Links");
    for (int b = 1; b < 256; ++b) {
        const std::string name = std::string("Q") + static_cast<char>(b) + "x";
        const std::string link = "C:\\Links\\" + name + ".lnk";
        std::unique_ptr<WritableFile> file;
        const bool made = static_cast<bool>(fs.CreateAlways(link.c_str(), file));
        file.reset();
        EXPECT_EQ(IsUsableSoftName(fs, name.c_str()), made) << "byte " << b;
        if (made) fs.DeleteFile(link.c_str());
    }
}

// The name that becomes the uninstall key reads back from the installed Setup.ini as itself, so
// the uninstaller finds the key; blanks and quotes may enclose each other to any depth.
TEST(InstallNames, ReadBackFormReadsBackAsItself) {
    FakeSystem fs;
    fs.AddFolder("C:\\Q");
    const char* ini = "C:\\Q\\Setup.ini";
    for (const char* configured : {"Quillet", " Quillet ", "'Quillet'", "' Quillet '", "\" 'Q' \"",
                                   "\t\"Q\"\t", "'Q\"", "''", "Q'"}) {
        char name[kMaxPath];
        std::strcpy(name, configured);
        ProfileReadBackForm(name);
        ASSERT_TRUE(fs.WriteProfileString("INSTALL", "SOFTNAME", name, ini));
        char back[kMaxPath];
        fs.ReadProfileString("INSTALL", "SOFTNAME", "<none>", back, sizeof back, ini);
        EXPECT_STREQ(back, name) << configured;
    }
}

// A key name holds up to 255 characters: a configured name that long is kept, a longer one
// gives way to the default.
TEST(InstallNames, SoftNameUpToTheKeyNameLimit) {
    FakeSystem fs;
    for (size_t n : {kMaxKeyNameLength, kMaxKeyNameLength + 1}) {
        const std::string name(n, 'q');
        fs.AddFile("C:\\Setup.ini", "[OTHER]\r\nSOFTNAME=" + name + ".exe\r\n");
        SoftNames out;
        ReadSoftNames(fs, fs, "C:\\Setup.ini", out);
        EXPECT_STREQ(out.softwareName, n <= kMaxKeyNameLength ? name.c_str() : "Quillet") << n;
    }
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
