// The test double behaves like the platform where the logic depends on it: error codes, locks,
// a full disk, one-level folder creation, profile files, registry bytes and recorded calls.
#include <gtest/gtest.h>

#include "FakeSystem.h"
#include "SystemContract.h"
#include "resource.h"

namespace ql {

// The contract cases run against a fresh fake, in a folder of its drive C:.
namespace {
// Adapts a FakeSystem to the shared contract cases: each fixture owns its own fake, so no case
// sees another's files, aliases, code page or values.
class FakeContractFixture : public ContractFixture {
public:
    // The root is added here so that every contract case starts with C:\ct already present on the
    // fake's drive.
    FakeContractFixture() { m_fs.AddFolder(m_root); }
    System& Sys() override { return m_fs; }
    uint32_t LastError() override { return m_fs.LastError(); }
    std::string Root() override { return m_root; }
    // Always maps drive S, so a case gets its folder back as "S:\" and the alias leads to the same
    // nodes as the folder itself.
    std::string AliasOf(const std::string& folder) override {
        m_fs.AddDriveAlias('S', folder);
        return "S:\\";
    }
    // Keeps the current LCID and changes only the code page; returns true because the fake takes
    // any code page it is given.
    bool UseCodePage(uint32_t acp) override {
        m_fs.SetLocale(m_fs.GetSystemDefaultLCID(), acp);
        return true;
    }
    // Stores the bytes under the given type exactly as passed, so contract cases can plant values
    // that the typed setters of a key would never write.
    bool SetRawValue(const std::string& subkey, const std::string& name, uint32_t type,
                     const std::string& bytes) override {
        m_fs.AddValue(subkey, name, type, bytes);
        return true;
    }

private:
    FakeSystem m_fs;
    std::string m_root = "C:\\ct";
};
}  // namespace

// The argument is not read: each call yields a fresh fake fixture.
std::unique_ptr<ContractFixture> MakeContractFixture(const std::string&) {
    return std::make_unique<FakeContractFixture>();
}

namespace {

// Paths, folders, error codes, locks and letter case are stated for the fake and the platform
// alike in tests/contract; what follows is the fake's own: its helpers and injected faults.

TEST(FakeSystem, HelpersResolveLikeTheSystem) {
    FakeSystem fs;
    // Resolved from the fake's starting directory C:\: ".." stops at the root, "." drops out,
    // giving C:\b\c.
    EXPECT_EQ(fs.FullPath("..\\b\\.\\c"), "C:\\b\\c");
    ASSERT_TRUE(fs.CreateDirectory("C:\\A"));
    fs.AddFile("C:\\A\\f.txt", "x");
    // A failed change leaves the current directory where it was, which the next check relies on.
    EXPECT_FALSE(fs.SetCurrentDirectory("C:\\Missing"));
    EXPECT_EQ(fs.CurrentDirectory(), "C:\\");
    // Names match in any letter case; relative names then resolve under C:\A, so "f.txt" is
    // C:\A\f.txt and "Rel" becomes C:\A\Rel.
    EXPECT_TRUE(fs.SetCurrentDirectory("c:\\a"));
    EXPECT_EQ(fs.FileBytes("f.txt"), "x");
    EXPECT_TRUE(fs.CreateDirectory("Rel"));
    EXPECT_TRUE(fs.FolderExists("C:\\A\\REL"));
    // A drive alias and the derived short forms lead to the same nodes.
    fs.AddDriveAlias('s', "C:\\A");
    // Only the drive part is replaced; the rest keeps the letter case it was given.
    EXPECT_EQ(fs.FullPath("S:\\F.TXT"), "C:\\A\\F.TXT");
    EXPECT_EQ(fs.FileBytes("s:\\f.txt"), "x");
    fs.AddFile("C:\\Program Files\\My App\\setup file.exe");
    char a[260];
    // Each long component becomes its first six characters, upper-cased and without blanks, plus
    // "~1", keeping the extension: "setup file.exe" gives SETUPF~1.EXE. FullPath turns the short
    // form back into the stored long path.
    ASSERT_TRUE(fs.GetShortPathName("c:\\program files\\My App\\setup file.exe", a, sizeof a));
    EXPECT_STREQ(a, "C:\\PROGRA~1\\MYAPP~1\\SETUPF~1.EXE");
    EXPECT_EQ(fs.FullPath(a), "C:\\Program Files\\My App\\setup file.exe");
    EXPECT_TRUE(fs.FileExists("C:\\progra~1\\myapp~1\\setupf~1.exe"));
    // In code page 932 a folder ending in trail byte 0x5C lists its own files, not its
    // neighbour's whose name starts with the same character.
    fs.SetLocale(0x0411, 932);
    // The forward slashes act as separators here, so f.txt lies inside the folder named by the
    // two-byte character 0x95 0x5C.
    fs.AddFile("C:\\D/\x95\x5C/f.txt");
    fs.AddFile("C:\\D\\\x95\x5Cx.txt");
    EXPECT_EQ(fs.ListUnder("C:\\D\\\x95\x5C"), std::vector<std::string>{"C:\\D\\\x95\x5C\\f.txt"});
}

TEST(FakeSystem, LocksReadOnlyAndFullDisk) {
    FakeSystem fs;
    // With 3 bytes free, a 6-byte write still succeeds but reports 3 written; the next write
    // fails, and after closing the file holds just "abc".
    fs.SetFreeSpace(3);
    std::unique_ptr<WritableFile> w;
    ASSERT_TRUE(fs.CreateAlways("C:\\g.bin", w));
    uint32_t written = 0;
    EXPECT_TRUE(w->Write("abcdef", 6, written));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(w->Write("x", 1, written).error(), 112u);
    w.reset();
    EXPECT_EQ(fs.FileBytes("C:\\g.bin"), "abc");
    // Later steps of this test must not run out of room.
    fs.SetUnlimitedSpace();

    // (Wine run as root overwrites a read-only file, so this is the fake's word alone.)
    fs.AddFile("C:\\ro", "r", kAttrReadOnly);
    // Creating over a read-only file fails with kErrorAccessDenied and leaves the out pointer
    // null.
    EXPECT_EQ(fs.CreateAlways("C:\\ro", w).error(), 5u);
    EXPECT_EQ(w, nullptr);
    fs.AddFile("C:\\f.bin", "f");
    // While locked, deleting fails with kErrorSharingViolation and copying from the file fails
    // too; after unlocking, the delete goes through.
    fs.LockFile("C:\\f.bin");
    EXPECT_EQ(fs.DeleteFile("C:\\f.bin").error(), 32u);
    EXPECT_FALSE(fs.CopyFile("C:\\f.bin", "C:\\h.bin"));
    fs.UnlockFile("C:\\f.bin");
    EXPECT_TRUE(fs.DeleteFile("C:\\f.bin"));
}

TEST(FakeSystem, ReadsWithInjectedFaults) {
    FakeSystem fs;
    fs.AddFile("C:\\p.cab", "0123456789");
    // A read crossing offset 4 stops there: 8 asked, 4 returned. The later read from offset 5 is
    // unaffected and returns the 5 bytes left before the end at 10.
    fs.ShortReadAt(4);
    std::unique_ptr<ReadableFile> r;
    ASSERT_TRUE(fs.OpenForRead("C:\\p.cab", r));
    char buf[16];
    uint32_t got = 0;
    uint64_t len = 0;
    EXPECT_TRUE(r->Length(len));
    EXPECT_EQ(len, 10u);
    EXPECT_TRUE(r->Read(buf, 8, got));
    EXPECT_EQ(got, 4u);
    EXPECT_TRUE(r->Seek(5));
    EXPECT_TRUE(r->Read(buf, 16, got));
    EXPECT_EQ(std::string(buf, got), "56789");
    // Matched in any letter case; the 2-byte read from offset 6 covers offset 7 and fails.
    fs.FailReadAt(7, "C:\\P.CAB");
    EXPECT_TRUE(r->Seek(6));
    EXPECT_FALSE(r->Read(buf, 2, got));
    // Without a count only the next call fails, so the second Seek succeeds.
    fs.Fail(FakeSystem::Op::Seek);
    EXPECT_FALSE(r->Seek(0));
    EXPECT_TRUE(r->Seek(0));
}

TEST(FakeSystem, InjectedFailuresCountDownOrStay) {
    FakeSystem fs;
    // A count of 2 fails the next two calls, the first one reporting 1234; the third call
    // succeeds.
    fs.Fail(FakeSystem::Op::CreateDirectory, 2, 1234);
    EXPECT_EQ(fs.CreateDirectory("C:\\a").error(), 1234u);
    EXPECT_FALSE(fs.CreateDirectory("C:\\a"));
    EXPECT_TRUE(fs.CreateDirectory("C:\\a"));

    char buf[260];
    // kAlways keeps failing, but the last argument limits the fault to the desktop folder, so the
    // Program Files lookup still resolves to a folder that exists.
    fs.Fail(FakeSystem::Op::GetSpecialFolderPath, FakeSystem::kAlways, 5, kCsidlDesktopDirectory);
    EXPECT_FALSE(fs.GetSpecialFolderPath(kCsidlDesktopDirectory, buf, sizeof buf));
    EXPECT_FALSE(fs.GetSpecialFolderPath(kCsidlDesktopDirectory, buf, sizeof buf));
    EXPECT_TRUE(fs.GetSpecialFolderPath(kCsidlProgramFiles, buf, sizeof buf));
    EXPECT_STREQ(buf, "C:\\Program Files");
    EXPECT_TRUE(fs.FolderExists(buf));

    OsVersion v;
    // Under the 98 SE profile the extended version request fails and the basic one reports
    // platform 1, minor 10; the 2000 profile accepts the extended request and reports major 5.
    fs.SetWindows98SE();
    EXPECT_FALSE(fs.GetVersionEx(true, v));
    EXPECT_TRUE(fs.GetVersionEx(false, v));
    EXPECT_EQ(v.platformId, 1u);
    EXPECT_EQ(v.minor, 10u);
    fs.SetWindows2000();
    EXPECT_TRUE(fs.GetVersionEx(true, v));
    EXPECT_EQ(v.major, 5u);
}

TEST(FakeSystem, ProfileFilesThroughTheIniEngine) {
    FakeSystem fs;
    fs.AddFolder("C:\\App");
    // Writing to a missing file creates it with the section header and key, each line ended by
    // CRLF.
    EXPECT_TRUE(fs.WriteProfileString("INSTALL", "SOFTNAME", "Quillet", "C:\\App\\Setup.ini"));
    EXPECT_EQ(fs.FileBytes("C:\\App\\Setup.ini"), "[INSTALL]\r\nSOFTNAME=Quillet\r\n");
    char v[260];
    // A bare file name goes to the Windows folder, read back here by its full path in another
    // letter case.
    EXPECT_TRUE(fs.WriteProfileString("S", "K", "win", "win.ini"));  // in the Windows folder
    fs.ReadProfileString("S", "K", "", v, sizeof v, "C:\\WINDOWS\\WIN.INI");
    EXPECT_STREQ(v, "win");
    fs.AddFile("C:\\App\\ro.ini", "", kAttrReadOnly);
    EXPECT_EQ(fs.WriteProfileString("S", "K", "v", "C:\\App\\ro.ini").error(), 5u);
}

TEST(FakeSystem, RegistryLinksProcessesMessages) {
    FakeSystem fs;
    const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillet";
    {
        std::unique_ptr<RegistryKey> k;
        ASSERT_TRUE(fs.CreateKeyLM(key, k));
        EXPECT_TRUE(k->SetString("DisplayName", "Quillet"));
        EXPECT_TRUE(k->SetDword("NoModify", 1));
    }
    // Looked up in other letter case than written; the 8 bytes are the seven characters plus the
    // terminating NUL.
    const FakeSystem::RegValue* v =
        fs.Value("software\\microsoft\\windows\\currentversion\\uninstall\\QUILLET", "displayname");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, 1u);
    EXPECT_EQ(v->bytes.size(), 8u);
    // A DWORD is kept as its four bytes, least significant first.
    EXPECT_EQ(fs.Value(key, "NoModify")->bytes, std::string("\1\0\0\0", 4));
    EXPECT_TRUE(fs.DeleteKeyLM(key));
    EXPECT_FALSE(fs.KeyExists(key));

    {
        // Saving into a folder that does not exist fails; both attempts are still recorded in
        // links, with saved telling them apart.
        std::unique_ptr<ShellLink> link;
        ASSERT_TRUE(fs.CreateShellLink(link));
        EXPECT_TRUE(link->Save("C:\\Documents and Settings\\user\\Desktop\\Quillet.lnk",
                               "C:\\Q\\quillet.exe", "C:\\Q\\quillet.exe", 0, nullptr, "C:\\Q"));
        EXPECT_FALSE(link->Save("C:\\nodir\\x.lnk", "t", "t", 1, "-a", "w"));
    }
    // The one link object counts one COM initialisation and, destroyed at the end of its scope,
    // one uninitialisation.
    EXPECT_EQ(fs.comInitializations, 1);
    EXPECT_EQ(fs.comUninitializations, 1);
    ASSERT_EQ(fs.links.size(), 2u);
    EXPECT_FALSE(fs.links[0].hasArguments);
    EXPECT_TRUE(fs.links[0].saved);
    EXPECT_TRUE(fs.links[1].hasArguments);
    EXPECT_FALSE(fs.links[1].saved);
    // A saved link exists as a file in the fake and can be deleted like one.
    EXPECT_TRUE(fs.DeleteFile("C:\\Documents and Settings\\user\\Desktop\\Quillet.lnk"));

    // One answer is queued: the first box gets Yes, the second, with the queue empty, gets kIdNo,
    // and a plain hand box gets kIdOk; all three are recorded in order.
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(fs.MessageBoxById(IDS_OVERWRITE, kMbYesNoQuestion), kIdYes);
    EXPECT_EQ(fs.MessageBoxById(IDS_OVERWRITE, kMbYesNoQuestion), kIdNo);
    EXPECT_EQ(fs.MessageBoxText("Access is denied.", kMbIconHand), kIdOk);
    ASSERT_EQ(fs.messages.size(), 3u);
    EXPECT_EQ(fs.messages[2].text, "Access is denied.");

    // The mutex name matches in any letter case; AlreadyExists also sets the last error, and
    // releasing afterwards closes the handle but counts no release of a mutex held elsewhere.
    fs.HoldMutexElsewhere("Talvenor Quillet");
    EXPECT_EQ(fs.CreateInstanceMutex("talvenor quillet"), MutexResult::AlreadyExists);
    EXPECT_EQ(fs.LastError(), kErrorAlreadyExists);
    fs.ReleaseInstanceMutex();
    EXPECT_FALSE(fs.MutexHandleOpen());
    EXPECT_EQ(fs.MutexReleases(), 0);

    // A failed CreateProcess is still recorded, with no application name and not started, and
    // logged with its command line.
    fs.Fail(FakeSystem::Op::CreateProcess);
    EXPECT_FALSE(fs.CreateProcess(nullptr, "a b", false, 0, kSwHide));
    ASSERT_EQ(fs.processes.size(), 1u);
    EXPECT_FALSE(fs.processes[0].hasAppName);
    EXPECT_FALSE(fs.processes[0].started);
    EXPECT_EQ(fs.log.back(), "CreateProcess a b");
}

}  // namespace
}  // namespace ql
