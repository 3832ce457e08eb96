// Profile text engine: lookups as the profile functions do them, edits that touch one line only.
#include <gtest/gtest.h>

#include <string>

#include "package/IniWriter.h"
#include "package/Ini.h"

namespace ql {
namespace {

std::string Get(const std::string& text, const char* section, const char* key, const char* def = "",
                size_t cap = 260) {
    char buf[300];
    std::memset(buf, 'x', sizeof buf);
    IniGetString(text.data(), text.size(), section, key, def, buf, cap);
    return cap ? std::string(buf) : std::string("(untouched)");
}

std::string Set(const std::string& text, const char* section, const char* key, const char* value) {
    Str out;
    EXPECT_TRUE(IniSetString(text.data(), text.size(), section, key, value, out));
    return std::string(out.c_str(), out.size());
}

const char kSetup[] =
    "; package settings\r\n"
    "[Other]\r\n"
    "  FolderName = Talvenor Quillet  \r\n"
    "SoftName=\"Quillet.exe\"\r\n"
    "\r\n"
    "[INSTALL]\r\n"
    "STARTUP=C:\\Start\\Quillet.lnk\r\n";

// How values are read (names, blanks, quotes, repeated keys and sections, defaults) is stated
// for the platform and this engine alike in tests/contract (ProfileReadingRules).

TEST(Ini, ValueIsCutToTheBuffer) {
    std::string longValue(400, 'v');
    std::string text = "[OTHER]\r\nFOLDERNAME=" + longValue + "\r\n";
    EXPECT_EQ(Get(text, "OTHER", "FOLDERNAME", "", 260), std::string(259, 'v'));
    EXPECT_EQ(Get(text, "OTHER", "FOLDERNAME", "", 4), "vvv");
    EXPECT_EQ(Get(text, "OTHER", "FOLDERNAME", "", 1), "");
    EXPECT_EQ(Get(text, "OTHER", "FOLDERNAME", "", 0), "(untouched)");
    EXPECT_EQ(Get(text, "OTHER", "NONE", "default", 4), "def");
}

TEST(Ini, WriteReplacesAValueAndKeepsEverythingElse) {
    std::string t = Set(kSetup, "install", "startup", "D:\\x.lnk");
    EXPECT_EQ(t,
              std::string(kSetup).replace(std::string(kSetup).find("C:\\Start"), 20, "D:\\x.lnk"));
    // Only the first of repeated keys changes.
    EXPECT_EQ(Set("[S]\nK=1\nK=2\n", "S", "k", "9"), "[S]\nK=9\nK=2\n");
}

TEST(Ini, WriteAddsAKeyToItsSectionAndASectionAtTheEnd) {
    // Added after the section's last entry, before the blank line that separates sections.
    std::string t = Set(kSetup, "OTHER", "DESKTOP", "C:\\d.lnk");
    std::string want = kSetup;
    want.insert(want.find("\r\n\r\n[INSTALL]") + 2, "DESKTOP=C:\\d.lnk\r\n");
    EXPECT_EQ(t, want);
    EXPECT_EQ(Get(t, "OTHER", "DESKTOP"), "C:\\d.lnk");

    t = Set(kSetup, "NEW", "K", "v");
    EXPECT_EQ(t, std::string(kSetup) + "[NEW]\r\nK=v\r\n");
    // The file's own line ending, and a last line without a break is completed first.
    EXPECT_EQ(Set("[A]\nX=1", "B", "K", "v"), "[A]\nX=1\n[B]\nK=v\n");
    EXPECT_EQ(Set("[A]\nX=1", "A", "K", "v"), "[A]\nX=1\nK=v\n");
    EXPECT_EQ(Set("", "INSTALL", "SOFTNAME", "Quillet"), "[INSTALL]\r\nSOFTNAME=Quillet\r\n");
    EXPECT_EQ(Set("[A]\r\n[B]\r\n", "A", "K", "v"), "[A]\r\nK=v\r\n[B]\r\n");
}

TEST(Ini, NullValueRemovesKeyAndNullKeyRemovesSection) {
    EXPECT_EQ(Set("[S]\nK=1\nL=2\nk=3\n[T]\nK=4\n", "S", "K", nullptr), "[S]\nL=2\n[T]\nK=4\n");
    EXPECT_EQ(Set("[S]\nK=1\n[T]\nK=4\n", "s", nullptr, nullptr), "[T]\nK=4\n");
    EXPECT_EQ(Set("[S]\nK=1\n", "X", nullptr, nullptr), "[S]\nK=1\n");
}

TEST(Ini, AValueCannotStartANewLineAndBadNamesAreRefused) {
    // A value with a line break would otherwise plant a section or key of its own.
    std::string t = Set("[S]\r\n", "S", "K", "a\r\n[INSTALL]\r\nSOFTNAME=evil");
    EXPECT_EQ(t, "[S]\r\nK=a\r\n");
    EXPECT_EQ(Get(t, "INSTALL", "SOFTNAME", "none"), "none");
    Str out;
    EXPECT_FALSE(IniSetString("", 0, "S]", "K", "v", out));
    EXPECT_FALSE(IniSetString("", 0, "S", "K=", "v", out));
    EXPECT_FALSE(IniSetString("", 0, "", "K", "v", out));
    EXPECT_FALSE(IniSetString("", 0, nullptr, "K", "v", out));
    // A key that would come back as a section header; a blank one.
    EXPECT_FALSE(IniSetString("", 0, "S", "[INSTALL", "v", out));
    EXPECT_FALSE(IniSetString("", 0, "S", "  ", "v", out));
    // ";" starts no comment: such a key is written and found again.
    EXPECT_EQ(Get(Set("", "S", ";K", "v"), "S", ";K"), "v");
    // A name given with blanks around it is the same name.
    EXPECT_EQ(Set("[S]\nK=1\n", " s ", " k", "2"), "[S]\nK=2\n");
    // A last line ending in a lone carriage return is completed, not doubled.
    EXPECT_EQ(Set("[S]\r", "S", "K", "v"), "[S]\r\nK=v\r\n");
    EXPECT_EQ(Get(Set("[S]\r", "T", "K", "v"), "S", "K", "d"), "d");
}

TEST(Ini, GarbageNeverCrashes) {
    const std::string samples[] = {
        std::string("\0\0[\0]=\n", 7),
        "[",
        "]",
        "=",
        "[[]]]=]\n=\n",
        "[S",
        "[S]\r",
        "\r\r\r\n",
        "[S]\n=\n==\n K =",
        std::string(1000, '['),
        std::string("[S]\nK=\0v\n", 10),
    };
    for (const std::string& s : samples) {
        char buf[8];
        IniGetString(s.data(), s.size(), "S", "K", "d", buf, sizeof buf);
        EXPECT_LT(std::strlen(buf), sizeof buf);
        Str out;
        EXPECT_TRUE(IniSetString(s.data(), s.size(), "S", "K", "v", out));
        EXPECT_EQ(Get(std::string(out.c_str(), out.size()), "S", "K"), "v") << s;
    }
    // A header without "]" is skipped; brackets inside names.
    EXPECT_EQ(Get("[T]\n[S\nK=1\n", "S", "K", "d"), "d");
    EXPECT_EQ(Get("[T]\n[S\nK=1\n", "T", "K", "d"), "1");
    EXPECT_EQ(Get("[a]b]\nK=1\n", "a]b", "K", "d"), "1");
    char buf[4];
    IniGetString(nullptr, 5, "S", "K", "d", buf, sizeof buf);
    EXPECT_STREQ(buf, "d");
}

}  // namespace
}  // namespace ql
