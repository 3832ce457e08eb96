// Folder paths whose last character is a double-byte one with the trail byte 0x5C ("ソ" is
// 0x83 0x5C in code page 932): every place that adds a backslash before a file name must still
// add it, or the file name is glued onto the folder's last character and names another file.
#include <gtest/gtest.h>

#include <string>

#include "FakeSystem.h"
#include "base/MbText.h"
#include "wizard/CommandLine.h"
#include "wizard/NewFolderName.h"
#include "install/InstallNames.h"
#include "package/FolderName.h"
#include "package/Payload.h"
#include "resource.h"
#include "uninstall/UninstallEngine.h"

namespace ql {
namespace {

const std::string kSo = "\x83\x5C";    // "ソ" in code page 932
const std::string kHyou = "\x95\x5C";  // "表", the other classic one

struct Cp932 : ::testing::Test {
    FakeSystem sys;
    void SetUp() override { sys.SetLocale(0x0411, 932); }
};

// A full buffer (259 bytes and the NUL) is never cut: the call fails and leaves it.
TEST_F(Cp932, AddBackslashStepsOverDoubleByteCharactersAndNeverCuts) {
    const std::string full = "C:\\" + std::string(kMaxPath - 6, 'a') + kSo;
    struct Case {
        std::string in, out;
        bool fits = true;
    };
    const Case cases[] = {
        {"C:\\" + kSo, "C:\\" + kSo + "\\"},
        {"C:\\Apps\\" + kHyou, "C:\\Apps\\" + kHyou + "\\"},
        {"C:\\" + kSo + kSo, "C:\\" + kSo + kSo + "\\"},
        {"C:\\" + kSo + "\\", "C:\\" + kSo + "\\"},  // a real backslash after it: nothing added
        {"C:\\a\\", "C:\\a\\"},
        {"C:\\a", "C:\\a\\"},
        {"", ""},
        {full, full, false},
    };
    ASSERT_EQ(full.size(), kMaxPath - 1);
    for (const Case& c : cases) {
        char buf[kMaxPath];
        std::snprintf(buf, sizeof buf, "%s", c.in.c_str());
        EXPECT_EQ(AddBackslashMb(sys, buf, sizeof buf), c.fits) << c.in;
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
    // Code page 1252 has no lead bytes: 0x83 0x5C is two characters, the last a backslash.
    sys.SetLocale(0x0409, 1252);
    char buf[kMaxPath];
    std::snprintf(buf, sizeof buf, "C:\\%s", kSo.c_str());
    ASSERT_TRUE(AddBackslashMb(sys, buf, sizeof buf));
    EXPECT_EQ(std::string(buf), "C:\\" + kSo);
}

TEST_F(Cp932, UninstallArgumentEndingInTrailByte5CGetsItsBackslash) {
    const std::string plain = "-uC:\\Apps\\" + kSo;
    const std::string quoted = "-uC:\\Program Files\\" + kSo + "\"";  // as the C runtime splits it
    for (const std::string& arg : {plain, quoted}) {
        const char* argv[] = {"Install.exe", arg.c_str()};
        char dir[kMaxPath];
        int relaunch = 0;
        ASSERT_TRUE(ParseCommandLine(sys, 2, argv, dir, relaunch)) << arg;
        const std::string got = dir;
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got.substr(got.size() - 3), kSo + "\\") << arg;
    }
}

TEST_F(Cp932, DefaultFolderUnderAProgramFilesFolderEndingInTrailByte5C) {
    char name[kMaxPath] = "Quillet";
    char folder[kMaxPath];
    const std::string pf = "C:\\" + kSo;
    ASSERT_TRUE(ComposeDefaultFolder(sys, pf.c_str(), name, folder, sizeof folder));
    EXPECT_EQ(std::string(folder), pf + "\\Quillet");
}

TEST_F(Cp932, NewFolderNameIsCheckedInsideAFolderEndingInTrailByte5C) {
    const std::string parent = "C:\\" + kSo;
    sys.AddFolder(parent + "\\New");
    EXPECT_TRUE(RefuseExistingFolder(sys, parent.c_str(), "New"));
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_EQ(sys.messages[0].id, unsigned(IDS_FOLDER_EXISTS));
    sys.messages.clear();
    EXPECT_FALSE(RefuseExistingFolder(sys, parent.c_str(), "Other"));
    EXPECT_TRUE(sys.messages.empty());
}

// The uninstallation of a folder and a Desktop that both end in "ソ": the seven files are
// looked for inside the folder, not beside it, and the recorded Desktop link to the folder's
// application counts as ours.
TEST_F(Cp932, UninstallInsideAFolderEndingInTrailByte5C) {
    const std::string dir = "C:\\Q" + kSo;  // as a caller might pass it, without the backslash
    const std::string desktop = "C:\\D" + kSo;
    sys.SetSpecialFolder(kCsidlDesktopDirectory, desktop);
    for (const char* f : kInstalledFiles) sys.AddFile(dir + "\\" + f, "x");
    sys.AddFile(dir + "\\Setup.ini", "[INSTALL]\r\nDESKTOP=" + desktop + "\\Quillet.lnk\r\n");
    sys.AddFile(desktop + "\\Quillet.lnk", FakeSystem::LinkBytes(dir + "\\quillet.exe"));
    RunUninstall(sys, dir.c_str());
    // The fake reads names by characters of the code page: a file name glued onto "ソ" would
    // name another file, and this one would stay.
    for (const char* f : kInstalledFiles) EXPECT_FALSE(sys.FileExists(dir + "\\" + f)) << f;
    EXPECT_FALSE(sys.FileExists(desktop + "\\Quillet.lnk"));
    EXPECT_TRUE(sys.messages.empty());
}

}  // namespace
}  // namespace ql
