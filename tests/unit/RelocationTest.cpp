// Relaunch from a hidden temporary copy, and the hand-over of that copy for deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeSystem.h"
#include "resource.h"
#include "uninstall/Relocation.h"

namespace ql {
namespace {

// Sets up a fake system in which the running program is `exe`, with a small file body at that
// path, and `temp` both exists as a folder and is reported as the temporary path. Each Relaunch
// test starts from this state.
void Installed(FakeSystem& sys, const std::string& exe, const std::string& temp) {
    sys.SetModuleFileName(exe);
    sys.AddFile(exe, "MZ image");
    sys.AddFolder(temp);
    sys.SetTempPath(temp);
}

// Requires exactly one message: the uninstall-info failure string, shown with the given box style.
// ASSERT_EQ stops the test before `messages[0]` is read from an empty list.
void ExpectRefused(const FakeSystem& sys, unsigned type) {
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_EQ(sys.messages[0].id, unsigned(IDS_UNINSTALL_INFO_FAILED));
    EXPECT_EQ(sys.messages[0].type, type);
}

TEST(Relaunch, PathsWithoutBlanksAreNotQuoted) {
    FakeSystem sys;
    Installed(sys, "D:\\Other\\Install.exe", "C:\\TEMP\\");
    Relaunch(sys);
    EXPECT_TRUE(sys.messages.empty());
    ASSERT_EQ(sys.processes.size(), 1u);
    const auto& p = sys.processes[0];
    // Neither path has a blank, so both appear unquoted. The folder passed after -u is the module
    // path up to and including its last backslash, so `D:\Other\Install.exe` gives `D:\Other\`.
    EXPECT_EQ(p.commandLine, "C:\\TEMP\\QLT1.tmp -uD:\\Other\\");
    EXPECT_EQ(p.appName, "C:\\TEMP\\QLT1.tmp");
    EXPECT_FALSE(p.inheritHandles);
    EXPECT_EQ(p.creationFlags, 0x4000220u);
    EXPECT_EQ(p.showWindow, kSwShowNormal);
    // The copy must hold the program's own bytes and be hidden.
    EXPECT_EQ(sys.FileBytes("C:\\TEMP\\QLT1.tmp"), "MZ image");
    EXPECT_EQ(sys.Attributes("C:\\TEMP\\QLT1.tmp"), kAttrHidden);
}

// A path with a blank is wrapped in double quotes inside the command line, while appName keeps the
// bare path because it is passed on its own.
TEST(Relaunch, PathsWithBlanksAreQuotedInTheCommandLineOnly) {
    FakeSystem sys;
    Installed(sys, "C:\\Program Files\\Quillet\\Install.exe",
              "C:\\Documents and Settings\\u\\Temp\\");
    Relaunch(sys);
    ASSERT_EQ(sys.processes.size(), 1u);
    // The folder argument keeps its trailing backslash right before the closing quote, so the line
    // ends in `\"`.
    EXPECT_EQ(
        sys.processes[0].commandLine,
        "\"C:\\Documents and Settings\\u\\Temp\\QLT1.tmp\" -u\"C:\\Program Files\\Quillet\\\"");
    EXPECT_EQ(sys.processes[0].appName, "C:\\Documents and Settings\\u\\Temp\\QLT1.tmp");
}

TEST(Relaunch, LongPathsAreNeitherCutNorRefused) {
    // The folder is 3 + 120 + 3 + 120 + 1 = 247 characters and the temporary folder 3 + 200 + 3 =
    // 206. Both contain a blank, so the expected command line is 1 + 206 + 8 + 1 + 4 + 247 + 1 =
    // 468 characters, well past 260, yet it must arrive whole.
    const std::string dir = "C:\\" + std::string(120, 'd') + " x\\" + std::string(120, 'e') + "\\";
    const std::string temp = "C:\\" + std::string(200, 't') + " y\\";
    FakeSystem sys;
    Installed(sys, dir + "Install.exe", temp);
    Relaunch(sys);
    ASSERT_EQ(sys.processes.size(), 1u);
    EXPECT_EQ(sys.processes[0].commandLine, "\"" + temp + "QLT1.tmp\" -u\"" + dir + "\"");
}

TEST(Relaunch, FolderIsFoundPastDoubleByteCharacters) {
    // In code page 932, 0x95 0x5C is one character whose trail byte is a backslash.
    FakeSystem sys;
    // Switches the fake to code page 932 so that lead bytes are recognised when the folder is cut
    // from the module path.
    sys.SetLocale(0x0411, 932);
    Installed(sys, "C:\\Apps\\\x95\\.exe", "C:\\TEMP\\");
    Relaunch(sys);
    ASSERT_EQ(sys.processes.size(), 1u);
    // The backslash after `\x95` is a trail byte, so the last real separator is the one after Apps
    // and the folder is `C:\Apps\`.
    EXPECT_EQ(sys.processes[0].commandLine, "C:\\TEMP\\QLT1.tmp -uC:\\Apps\\");
}

TEST(Relaunch, FailuresShowIdsUninstallInfoFailedAndStartNothing) {
    struct Case {
        FakeSystem::Op op;
        // Only a failed process start is expected with the hand icon. Every earlier failure shows
        // a plain OK box.
        unsigned type;
    } cases[] = {
        {FakeSystem::Op::GetTempFileName, kMbOk},  // temporary folder not writable
        {FakeSystem::Op::CopyFile, kMbOk},          {FakeSystem::Op::GetModuleFileName, kMbOk},
        {FakeSystem::Op::SetFileAttributes, kMbOk}, {FakeSystem::Op::CreateProcess, kMbIconHand},
    };
    for (const Case& c : cases) {
        FakeSystem sys;
        Installed(sys, "C:\\Apps\\Install.exe", "C:\\TEMP\\");
        sys.Fail(c.op);
        Relaunch(sys);
        ExpectRefused(sys, c.type);
        // A process record may exist, but none may be marked as started.
        for (const auto& p : sys.processes) EXPECT_FALSE(p.started);
        // Whatever step failed, the temporary folder must be empty afterwards, so a copy made
        // before a later failure has to be removed again.
        EXPECT_TRUE(sys.ListUnder("C:\\TEMP").empty()) << "a copy that never runs is left";
    }
}

// Handed over for deletion at the next start before it runs, so that a copy ended by force does
// not stay: on Windows 98 SE, whose MoveFileExA is a stub, by a WININIT.INI line that names its
// short form beside another program's line.
TEST(Relaunch, TheCopyIsHandedOverForDeletionBeforeItStarts) {
    // Runs once on the default system and once on Windows 98 SE, which must use the WININIT.INI
    // route instead of the pending-delete list.
    for (bool win98 : {false, true}) {
        FakeSystem sys;
        if (win98) sys.SetWindows98SE();
        // In WININIT.INI's [rename] section a NUL= entry deletes the named file at the next start.
        // This existing entry must survive next to the new one.
        sys.AddFile("C:\\WINDOWS\\WININIT.INI", "[rename]\r\nNUL=C:\\OTHER.TMP\r\n");
        // The blank in "My Temp" makes the short form of the copy's path differ from its long
        // form.
        Installed(sys, "C:\\Apps\\Install.exe", "C:\\WINDOWS\\TEMP\\My Temp\\");
        Relaunch(sys);
        ASSERT_EQ(sys.processes.size(), 1u) << win98;
        const std::string copy = "C:\\WINDOWS\\TEMP\\My Temp\\QLT1.tmp";
        char shortForm[260];
        // The short form is taken from the fake itself, so the test follows whatever short name it
        // produces.
        ASSERT_TRUE(sys.GetShortPathName(copy.c_str(), shortForm, sizeof shortForm));
        const std::vector<std::string> nt = {copy}, lines9x = {"C:\\OTHER.TMP", shortForm};
        // Without 98 SE the long path goes into the pending-delete list and the INI keeps only its
        // old entry. On 98 SE the list stays empty and the INI gains the short path after the
        // other entry.
        EXPECT_EQ(sys.pendingDeletes, win98 ? std::vector<std::string>() : nt);
        EXPECT_EQ(sys.PendingDeletes9x(), win98 ? lines9x : std::vector<std::string>{lines9x[0]});
    }
}

// A module path with no backslash yields no folder, so Relaunch shows the hand-icon refusal and
// creates no process at all.
TEST(Relaunch, OwnPathWithoutAFolderIsRefused) {
    FakeSystem sys;
    Installed(sys, "Install.exe", "C:\\TEMP\\");
    Relaunch(sys);
    ExpectRefused(sys, kMbIconHand);
    EXPECT_TRUE(sys.processes.empty());
}

// An empty uninstall folder makes SelfDelete do nothing, whichever value its last argument has.
TEST(SelfDelete, NothingWithoutAnUninstallFolder) {
    FakeSystem sys;
    SelfDelete(sys, "", true);
    SelfDelete(sys, "", false);
    EXPECT_TRUE(sys.processes.empty());
    EXPECT_TRUE(sys.pendingDeletes.empty());
}

TEST(SelfDelete, Nt5MarksTheRunningFileForDeletionAtRestart) {
    FakeSystem sys;
    sys.SetModuleFileName("C:\\TEMP\\QLT1.tmp");
    sys.Fail(FakeSystem::Op::MoveFileDelayUntilReboot);  // its result is ignored
    SelfDelete(sys, "C:\\Apps\\Quillet\\", false);
    // The failed request leaves the list empty with no message or retry. The repeated call below
    // succeeds and adds exactly one entry.
    ASSERT_EQ(sys.pendingDeletes.size(), 0u);
    SelfDelete(sys, "C:\\Apps\\Quillet\\", false);
    ASSERT_EQ(sys.pendingDeletes.size(), 1u);
    EXPECT_EQ(sys.pendingDeletes[0], "C:\\TEMP\\QLT1.tmp");
    EXPECT_TRUE(sys.processes.empty() && sys.messages.empty());
}

TEST(SelfDelete, Win98StartsAHiddenDelOfTheShortPath) {
    FakeSystem sys;
    sys.SetWindows98SE();
    sys.AddFile("C:\\WINDOWS\\TEMP\\My Temp\\QLT1.tmp");
    sys.SetModuleFileName("C:\\WINDOWS\\TEMP\\My Temp\\QLT1.tmp");
    sys.SetShortPath("C:\\WINDOWS\\TEMP\\My Temp\\QLT1.tmp",
                     "C:\\WINDOWS\\TEMP\\MYTEMP~1\\QLT1.TMP");
    SelfDelete(sys, "C:\\Apps\\Quillet\\", true);
    ASSERT_EQ(sys.processes.size(), 1u);
    const auto& p = sys.processes[0];
    EXPECT_FALSE(p.hasAppName);
    // The short path has no blank, so del gets it unquoted. hasAppName is false, so the
    // interpreter is named only by the command line.
    EXPECT_EQ(p.commandLine, "command.com /c del C:\\WINDOWS\\TEMP\\MYTEMP~1\\QLT1.TMP");
    EXPECT_TRUE(p.inheritHandles);
    EXPECT_EQ(p.creationFlags, 0u);
    EXPECT_EQ(p.showWindow, kSwHide);
    EXPECT_TRUE(sys.pendingDeletes.empty());
    // Should the interpreter come too early or not at all, the system deletes it at its start.
    EXPECT_EQ(sys.PendingDeletes9x(),
              std::vector<std::string>{"C:\\WINDOWS\\TEMP\\MYTEMP~1\\QLT1.TMP"});
}

// Each listed short path contains a blank or one of `&`, `|`, `>`, `^`, `%`, `"` or `;`, or is
// empty, or is one byte too long. For every one of them SelfDelete must start no process.
TEST(SelfDelete, Win98RefusesAPathTheInterpreterWouldMisread) {
    const std::string own = "C:\\TEMP\\QLT1.tmp";
    for (const std::string& shortPath :
         {std::string("C:\\A B\\QLT1.TMP"), std::string("C:\\A&B\\QLT1.TMP"),
          std::string("C:\\A|B\\Q"), std::string("C:\\A>B\\Q"), std::string("C:\\A^B\\Q"),
          std::string("C:\\%TEMP%\\Q"), std::string("C:\\A\"B\\Q"), std::string("C:\\A;B\\Q"),
          std::string(""),
          "C:\\" + std::string(238, 'a')}) {  // 19 + 241 bytes: one too many for 260
        FakeSystem sys;
        sys.AddFile(own);
        sys.SetModuleFileName(own);
        sys.SetShortPath(own, shortPath);
        SelfDelete(sys, "C:\\Apps\\", true);
        EXPECT_TRUE(sys.processes.empty()) << shortPath;
    }
    FakeSystem fits;
    fits.AddFile(own);
    fits.SetModuleFileName(own);
    fits.SetShortPath(own, "C:\\" + std::string(237, 'a'));
    SelfDelete(fits, "C:\\Apps\\", true);
    ASSERT_EQ(fits.processes.size(), 1u);
    // "command.com /c del " is 19 characters plus 240 for the path, making 259: the longest line
    // accepted, which leaves the last of 260 bytes for the terminator.
    EXPECT_EQ(fits.processes[0].commandLine.size(), 259u);

    FakeSystem noShort;
    noShort.SetModuleFileName(own);
    noShort.AddFile(own);
    // With no short path available SelfDelete does not fall back to the long one; it starts
    // nothing.
    noShort.Fail(FakeSystem::Op::GetShortPathName, FakeSystem::kAlways);
    SelfDelete(noShort, "C:\\Apps\\", true);
    EXPECT_TRUE(noShort.processes.empty());
}

}  // namespace
}  // namespace ql
