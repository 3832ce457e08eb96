// The new-folder dialog's result and where the two folder dialogs start.
#include <gtest/gtest.h>

#include <string>

#include "FakeSystem.h"
#include "wizard/NewFolderName.h"

namespace ql {
namespace {

std::string Result(FakeSystem& sys, const char* path, const char* before = "C:\\Old") {
    Str out(before);
    NewFolderFromDialogPath(sys, path, out);
    return out.c_str();
}

TEST(UiNewFolderName, LastExtensionOfTheLastComponentIsDropped) {
    FakeSystem sys;
    EXPECT_EQ(Result(sys, "C:\\Apps\\My.Tools"), "C:\\Apps\\My");
    EXPECT_EQ(Result(sys, "C:\\Apps\\readme.txt"), "C:\\Apps\\readme");
    EXPECT_EQ(Result(sys, "C:\\Apps\\Tools"), "C:\\Apps\\Tools");
    EXPECT_EQ(Result(sys, "C:\\Apps\\a.b.c"), "C:\\Apps\\a.b");
    EXPECT_EQ(Result(sys, "C:\\Apps\\Tools.zzzz"), "C:\\Apps\\Tools");
    // A dot in a parent folder is not an extension of the new one.
    EXPECT_EQ(Result(sys, "C:\\My.Apps\\Tools"), "C:\\My.Apps\\Tools");
    EXPECT_EQ(Result(sys, "C:/My.Apps/Tools"), "C:/My.Apps/Tools");
    // The drive's colon ends the drive, not the name.
    EXPECT_EQ(Result(sys, "D:Tools.x"), "D:Tools");
    EXPECT_EQ(Result(sys, "\\\\server\\share\\New.Folder"), "\\\\server\\share\\New");
    // Trailing blanks and dots go, as Windows drops them from the folder it makes.
    EXPECT_EQ(Result(sys, "C:\\Apps\\Tools ."), "C:\\Apps\\Tools");
    EXPECT_EQ(Result(sys, "C:\\Apps\\My .Tools"), "C:\\Apps\\My");
    EXPECT_EQ(Result(sys, "C:\\Apps\\. ."), "C:\\Old");
}

TEST(UiNewFolderName, EmptyOrOverlongPathChangesNothing) {
    FakeSystem sys;
    EXPECT_EQ(Result(sys, ""), "C:\\Old");
    EXPECT_EQ(Result(sys, nullptr), "C:\\Old");
    std::string tooLong = "C:\\" + std::string(kMaxPath, 'a');
    EXPECT_EQ(Result(sys, tooLong.c_str()), "C:\\Old");
    std::string longest = "C:\\" + std::string(kMaxPath - 4, 'a');
    EXPECT_EQ(Result(sys, longest.c_str()), longest);
}

TEST(UiNewFolderName, DoubleByteTrailBytesAreNeitherSeparatorsNorDots) {
    FakeSystem sys;
    sys.SetLocale(0x0411, 932);
    // 0x95 0x5C is one Japanese character whose second byte is the backslash's code.
    const char withTrailBackslash[] = "C:\\Apps\\My.\x95\x5C";
    EXPECT_EQ(Result(sys, withTrailBackslash), "C:\\Apps\\My");
    const char folderWithTrail[] = "C:\\\x95\x5C\\Tools.txt";
    EXPECT_EQ(Result(sys, folderWithTrail), "C:\\\x95\x5C\\Tools");
    // 0x81 0x2E: the trail byte has the dot's code and is not an extension.
    const char trailDot[] =
        "C:\\Apps\\A\x81\x2E"
        "B";
    EXPECT_EQ(Result(sys, trailDot), trailDot);
    // In a single-byte code page the same bytes are plain characters.
    FakeSystem western;
    EXPECT_EQ(Result(western, withTrailBackslash), "C:\\Apps\\My.\x95\\");
}

// Browsing starts in the install folder only when it exists; the new-folder dialog even when it
// is missing.
TEST(UiFolderDialogStart, BrowseWhenTheFolderExistsNewFolderAlways) {
    FakeSystem sys;
    sys.SetSpecialFolder(kCsidlProgramFiles, "D:\\Programme");
    sys.AddFolder("C:\\Apps\\Quillet");
    char out[kMaxPath];

    BrowseStartFolder(sys, "C:\\Apps\\Quillet", false, out);
    EXPECT_STREQ(out, "C:\\Apps\\Quillet");
    // The default folder before installation does not exist yet.
    BrowseStartFolder(sys, "C:\\Apps\\Missing", false, out);
    EXPECT_STREQ(out, "D:\\Programme");
    BrowseStartFolder(sys, "C:\\Apps\\Missing", true, out);
    EXPECT_STREQ(out, "C:\\Program Files");
    // A file of that name is not a folder to start in.
    sys.AddFile("C:\\Apps\\file");
    BrowseStartFolder(sys, "C:\\Apps\\file", false, out);
    EXPECT_STREQ(out, "D:\\Programme");
    BrowseStartFolder(sys, "", false, out);
    EXPECT_STREQ(out, "D:\\Programme");

    NewFolderStartDir(sys, "C:\\Apps\\NotYet", false, out);
    EXPECT_STREQ(out, "C:\\Apps\\NotYet");
    NewFolderStartDir(sys, "", true, out);
    EXPECT_STREQ(out, "C:\\Program Files");
    NewFolderStartDir(sys, "", false, out);
    EXPECT_STREQ(out, "D:\\Programme");
    // An install folder too long for the dialog's buffer is not cut: the default is used.
    std::string tooLong = "C:\\" + std::string(kMaxPath, 'x');
    NewFolderStartDir(sys, tooLong.c_str(), false, out);
    EXPECT_STREQ(out, "D:\\Programme");
}

TEST(UiNewFolderCheck, ExistingFolderIsRefusedWithOneMessage) {
    FakeSystem sys;
    sys.AddFolder("C:\\Apps\\Existing");
    EXPECT_TRUE(RefuseExistingFolder(sys, "C:\\Apps", "Existing"));
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_TRUE(sys.messages[0].byId);
    EXPECT_EQ(sys.messages[0].id, 1030u);
    EXPECT_EQ(sys.messages[0].type, 0x10u);
    // A folder path that already ends in a backslash (a drive's root) gets no second one.
    sys.AddFolder("D:\\Tools");
    EXPECT_TRUE(RefuseExistingFolder(sys, "D:\\", "Tools"));
    EXPECT_EQ(sys.messages.size(), 2u);
}

TEST(UiNewFolderCheck, NewNamesFilesAndEmptyNamesPass) {
    FakeSystem sys;
    sys.AddFolder("C:\\Apps");
    sys.AddFile("C:\\Apps\\readme.txt");
    EXPECT_FALSE(RefuseExistingFolder(sys, "C:\\Apps", "Tools"));
    EXPECT_FALSE(RefuseExistingFolder(sys, "C:\\Apps", "readme.txt"));  // a file, not a folder
    EXPECT_FALSE(RefuseExistingFolder(sys, "C:\\Apps", ""));
    EXPECT_FALSE(RefuseExistingFolder(sys, "C:\\Apps", nullptr));
    EXPECT_TRUE(sys.messages.empty());
}

TEST(UiNewFolderCheck, NamesBeyondAPathLengthNeverOverrunTheBuffer) {
    FakeSystem sys;
    std::string folder = "C:\\" + std::string(200, 'f');
    sys.AddFolder(folder);
    std::string name(kMaxPath - 1, 'n');  // as long as the name field can give
    EXPECT_FALSE(RefuseExistingFolder(sys, folder.c_str(), name.c_str()));
    // Exactly filling the buffer is still checked.
    std::string fits(kMaxPath - 1 - folder.size() - 1, 'x');
    sys.AddFolder(folder + "\\" + fits);
    EXPECT_TRUE(RefuseExistingFolder(sys, folder.c_str(), fits.c_str()));
    EXPECT_EQ(sys.messages.size(), 1u);
}

TEST(UiNewFolderCheck, WithoutAFolderPathTheNameIsTakenAsItIs) {
    FakeSystem sys;
    sys.AddFolder("C:\\Here");
    sys.SetCurrentDirectory("C:\\");
    // The file dialog could not say which folder it shows: the name alone is looked up.
    EXPECT_TRUE(RefuseExistingFolder(sys, "", "C:\\Here"));
    EXPECT_FALSE(RefuseExistingFolder(sys, "", "Nowhere"));
}

}  // namespace
}  // namespace ql
