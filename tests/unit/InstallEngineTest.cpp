// The installation run against the in-memory system: every stop of the run with its message and
// what it leaves behind, the names taken from Setup.ini, shortcuts and the uninstall entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FakeSystem.h"
#include "base/Str.h"
#include "install/InstallEngine.h"
#include "install/InstallNames.h"
#include "record/Record.h"
#include "resource.h"

namespace ql {
namespace {

// Where the fake puts the user's Startup, Programs and Desktop folders; each expected link path is
// one of these plus "\Quillet.lnk".
const std::string kStartup = "C:\\Documents and Settings\\user\\Start Menu\\Programs\\Startup";
const std::string kPrograms = "C:\\Documents and Settings\\user\\Start Menu\\Programs";
const std::string kDesktop = "C:\\Documents and Settings\\user\\Desktop";
// Payload contents in the table's order; the second is the Setup.ini the package carries, whose
// SOFTNAME "Quillet.exe" yields the name "Quillet".
const char* const kContents[kPayloadCount] = {
    "APP-EXE", "[OTHER]\r\nSOFTNAME=Quillet.exe\r\n", "PAX-9X-LIB", "PAX-NT", "BACKUP", "LANG",
    "{\\rtf1}"};
// A box of the string table as Shown() lists it, and the boxes the run shows.
std::string Box(unsigned id, unsigned t) { return std::to_string(id) + "/" + std::to_string(t); }
const std::string kOverwrite = Box(IDS_OVERWRITE, kMbYesNoQuestion);
const std::string kCreateFailed = Box(IDS_FILE_CREATE_FAILED, kMbIconHand);
const std::string kWriteFailed = Box(IDS_FILE_WRITE_FAILED, kMbIconHand);
const std::string kInfoFailed = Box(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);

// Each test starts with a fresh fake in which C:\Program Files exists and every payload is loaded;
// folder is the destination and may be changed before Run.
class InstallRun : public ::testing::Test {
protected:
    FakeSystem fs;
    PackagePayload payloads[kPayloadCount];
    std::string folder = "C:\\Program Files\\Quillet";

    void SetUp() override {
        fs.AddFolder("C:\\Program Files");
        for (int n = 1; n <= kPayloadCount; ++n) SetPayload(n, kContents[n - 1]);
    }
    // Release frees what the slot held, so a test can swap a payload between runs of the same
    // fixture.
    void SetPayload(int n, const std::string& s) {
        PackagePayload& p = payloads[n - 1];
        p.Release();
        p.pData = new uint8_t[s.size() + 1];
        std::memcpy(p.pData, s.data(), s.size());
        p.nSize = static_cast<uint32_t>(s.size());
    }
    // Nonzero arguments choose the Startup, Programs and Desktop links; the result is 1 for a
    // completed run and 0 for a stop.
    int Run(int startup = 0, int programs = 0, int desktop = 0) {
        InstallChoices c{folder.c_str(), startup, programs, desktop};
        return RunInstall(fs, c, payloads, nullptr);
    }
    // Adds a backslash only when folder lacks one, so it also serves a destination given with a
    // trailing backslash.
    std::string In(const std::string& name) const {
        return (folder.back() == '\\' ? folder : folder + "\\") + name;
    }
    std::string Ini(const char* key) {
        char b[kMaxPath];
        fs.ReadProfileString("INSTALL", key, "<none>", b, sizeof b, In("Setup.ini").c_str());
        return b;
    }
    std::string Reg(const char* name, const std::string& soft = "Quillet") const {
        const FakeSystem::RegValue* v = fs.Value(kUninstallKeyParent + soft, name);
        return v ? v->bytes : "<none>";
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> r;
        for (const auto& m : fs.messages)
            r.push_back(m.byId ? Box(m.id, m.type) : m.text + "/" + std::to_string(m.type));
        return r;
    }
    // True when any log line starts with prefix, so a bare operation name matches every call to
    // it.
    bool Logged(const std::string& prefix) const {
        for (const auto& l : fs.log)
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
};

// A string value's bytes as the fake stores them, terminating NUL included; Dword gives four bytes
// in host order.
std::string Sz(const std::string& s) { return s + std::string(1, '\0'); }
std::string Dword(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The orders a user depends on: the payloads in the table's order, each record written before
// the link or entry it names (a run ended in between leaves nothing unrecorded), the installer's
// copy before the entry that starts it; and a first installation deletes nothing.
TEST_F(InstallRun, CompleteRunRecordsBeforeMaking) {
    // The installer image sits outside the destination, so its copy into the folder can be checked
    // by its bytes.
    const std::string image(2000, 'M');
    fs.AddFile("C:\\Setup\\Install.exe", image);
    EXPECT_EQ(Run(1, 1, 1), 1);
    const std::string ini = In("Setup.ini"), lnk = "\\Quillet.lnk";
    // Index of the first log line equal to entry; a missing entry fails the test and yields -1,
    // which breaks every ordering check that uses it.
    auto at = [&](const std::string& entry) {
        for (size_t i = 0; i < fs.log.size(); ++i)
            if (fs.log[i] == entry) return static_cast<int>(i);
        ADD_FAILURE() << "not logged: " << entry;
        return -1;
    };
    int previous = -1;
    // The six installed files are created in the table's order, each after the one before.
    for (int i = 0; i < 6; ++i) {
        const int now = at(std::string("CreateAlways ") + kInstalledFiles[i]);
        EXPECT_LT(previous, now) << kInstalledFiles[i];
        previous = now;
    }
    const std::pair<const char*, std::string> places[] = {
        {"STARTUP", kStartup}, {"PROGRAM", kPrograms}, {"DESKTOP", kDesktop}};
    // Each link's path is written to Setup.ini before the link itself is saved.
    for (const auto& p : places)
        EXPECT_LT(at("WriteProfileString " + ini + " [INSTALL] " + p.first + "=" + p.second + lnk),
                  at("SaveShellLink " + p.second + lnk));
    // The name record and the installer copy both come before the entry key is created.
    const int entry = at("CreateKeyLM " + std::string(kUninstallKeyParent) + "Quillet");
    EXPECT_LT(at("WriteProfileString " + ini + " [INSTALL] SOFTNAME=Quillet"), entry);
    EXPECT_LT(at("CopyFile C:\\Setup\\Install.exe -> " + In("Install.exe")), entry);
    EXPECT_EQ(fs.log.back(), "DeleteFile " + In(kJournalName));  // the one thing deleted
    fs.log.pop_back();
    EXPECT_FALSE(Logged("DeleteFile"));
    EXPECT_TRUE(Shown().empty());

    for (int i = 0; i < 6; ++i)  // Setup.ini starts as payload 2 and then gains the record
        EXPECT_EQ(fs.FileBytes(In(kInstalledFiles[i])).find(kContents[i]), 0u) << i;
    EXPECT_EQ(fs.ListUnder(folder).size(), 7u);  // no file from the licence payload
    EXPECT_EQ(fs.FileBytes(In("Install.exe")), image);
    ASSERT_EQ(fs.links.size(), 3u);
    // All three links point at quillet.exe with it as icon at index 0 and no working folder; only
    // the Startup link, the first made, has arguments.
    for (const auto& l : fs.links) {
        EXPECT_EQ(l.target, In("quillet.exe"));
        EXPECT_EQ(l.icon, l.target);
        EXPECT_EQ(l.iconIndex, 0);
        EXPECT_EQ(l.workingDirectory, "");
        EXPECT_EQ(l.hasArguments, l.linkPath == kStartup + lnk);
    }
    EXPECT_EQ(fs.links[0].arguments, "-s");
    // One COM initialisation and one uninitialisation per link made.
    EXPECT_EQ(fs.comInitializations, 3);
    EXPECT_EQ(fs.comUninitializations, 3);

    EXPECT_EQ(Reg("DisplayName"), Sz("Quillet"));
    EXPECT_EQ(Reg("UninstallString"), Sz("\"" + In("Install.exe") + "\" -z"));
    EXPECT_EQ(Reg("DisplayIcon"), Sz(In("quillet.exe")));
    EXPECT_EQ(Reg("InstallLocation"), Sz(folder));
    EXPECT_EQ(Reg("EstimatedSize"), Dword(3));  // 68 bytes of payloads and 2000 of Install.exe
    EXPECT_EQ(Reg("NoModify"), Dword(1));
    EXPECT_EQ(Reg("NoRepair"), Dword(1));
    EXPECT_EQ(Reg("QuietUninstallString"), Sz("\"" + In("Install.exe") + "\" -z /quiet"));
    EXPECT_EQ(Reg("DisplayVersion") + Reg("Publisher"), "<none><none>");  // the package names none
    // The second run finds the files and needs Yes; VERSION and PUBLISHER of [OTHER] then appear
    // in the entry.
    SetPayload(2, "[OTHER]\r\nVERSION=2.0\r\nPUBLISHER=Talvenor\r\n");
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Reg("DisplayVersion"), Sz("2.0"));
    EXPECT_EQ(Reg("Publisher"), Sz("Talvenor"));
}

// Destination is a file, has a missing parent, has a missing parent with no system text (falling
// back to the string table box), or is made but cannot be entered.
TEST_F(InstallRun, FolderThatCannotBeMadeOrEnteredShowsTheSystemText) {
    fs.AddFile("C:\\Program Files\\Taken", "a file");
    struct Case {
        std::string folder;
        bool noText, noEnter;
        std::string shown;
    } cases[] = {
        {"C:\\Program Files\\Taken", false, false,
         "Cannot create a file when that file already exists.\r\n/16"},
        {"C:\\Missing\\Quillet", false, false, "The system cannot find the path specified.\r\n/16"},
        {"C:\\Missing\\Quillet", true, false, Box(IDS_FOLDER_CREATE_FAILED, kMbIconHand)},
        {"C:\\Program Files\\Quillet", false, true, "Access is denied.\r\n/16"},
    };
    for (const Case& c : cases) {
        // The fake persists across cases, so the folder made in the last case stays for the checks
        // after the loop.
        fs.messages.clear();
        if (c.noText) fs.Fail(FakeSystem::Op::FormatSystemMessage);
        if (c.noEnter) fs.Fail(FakeSystem::Op::SetCurrentDirectory, 1, kErrorAccessDenied);
        folder = c.folder;
        EXPECT_EQ(Run(1, 1, 1), 0) << c.folder;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown}) << c.folder;
    }
    EXPECT_FALSE(Logged("CreateAlways"));
    EXPECT_TRUE(fs.links.empty());
    // This is the last case's folder.
    EXPECT_TRUE(fs.FolderExists(folder));  // made before entering it failed, and kept
}

TEST_F(InstallRun, OverwriteQuestionGuardsTheSixFilesAndAnotherInstaller) {
    // After Yes the copy carries the fake's own running image, with normal attributes whatever the
    // older file had.
    fs.AddFile(In("Install.exe"), "older installer");
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(), 1);  // Install.exe alone asks too: nothing shows that it is ours
    EXPECT_EQ(Shown(), std::vector<std::string>{kOverwrite});
    fs.messages.clear();
    EXPECT_EQ(fs.FileBytes(In("Install.exe")), "MZ installer image");
    EXPECT_EQ(fs.Attributes(In("Install.exe")), kAttrNormal);

    // No, or 0, stops the run before anything is written: the log holds only entering the folder
    // and the question, and Backup.ini keeps its bytes.
    fs.AddFile(In("Backup.ini"), "old");
    for (int answer : {kIdNo, 0}) {  // No, or a box that could not be shown at all
        fs.log.clear();
        fs.messages.clear();
        fs.QueueAnswer(answer);
        EXPECT_EQ(Run(1), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{kOverwrite});
        EXPECT_EQ(fs.FileBytes(In("Backup.ini")), "old");
        EXPECT_EQ(fs.log,
                  (std::vector<std::string>{"SetCurrentDirectory " + folder,
                                            "MessageBoxById " + std::to_string(IDS_OVERWRITE)}));
    }

    // With Yes the same run goes through and Backup.ini gets its payload.
    fs.messages.clear();
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(1), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{kOverwrite});
    EXPECT_EQ(fs.FileBytes(In("Backup.ini")), "BACKUP");
}

TEST_F(InstallRun, NameThatCannotBeOpenedStopsWithIdsFileCreateFailedAfterYes) {
    // A folder in place of paxlib9x.dll makes its creation fail after Yes; Setup.ini before it is
    // written and paxlibnt.dll after it is never tried.
    fs.AddFolder(In("paxlib9x.dll"));
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kOverwrite, kCreateFailed}));
    EXPECT_TRUE(fs.FileExists(In("Setup.ini")));
    EXPECT_FALSE(Logged("CreateAlways paxlibnt.dll"));

    fs.messages.clear();
    // Setup.ini itself now cannot be created, so the run stops there and its read-only bytes
    // remain.
    fs.AddFile(In("Setup.ini"), "read-only", kAttrReadOnly);
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kOverwrite, kCreateFailed}));
    EXPECT_EQ(fs.FileBytes(In("Setup.ini")), "read-only");
}

TEST_F(InstallRun, FullDiskOnTheThirdFileLeavesItPartial) {
    // Room for the journal and the first two files plus 3 bytes: the third file receives exactly
    // "PAX" before the disk is full.
    const std::string journal = std::string("[") + kJournalMarkerSection + "]\r\n" +
                                kJournalMarkerKey + "=" + kJournalMarkerValue + "\r\n";
    fs.SetFreeSpace(journal.size() + std::strlen(kContents[0]) + std::strlen(kContents[1]) + 3);
    EXPECT_EQ(Run(1, 1, 1), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{kWriteFailed});
    EXPECT_EQ(fs.FileBytes(In("quillet.exe")), kContents[0]);
    EXPECT_EQ(fs.FileBytes(In("Setup.ini")), kContents[1]);
    EXPECT_EQ(fs.FileBytes(In("paxlib9x.dll")), "PAX");
    EXPECT_EQ(fs.log[fs.log.size() - 2],
              "Close " + In("paxlib9x.dll"));  // closed before the message
    // Nothing after the partial file is made: no fourth file, links, installer copy or entry.
    EXPECT_FALSE(fs.FileExists(In("paxlibnt.dll")));
    EXPECT_TRUE(fs.links.empty());
    EXPECT_FALSE(fs.FileExists(In("Install.exe")));
    EXPECT_FALSE(fs.KeyExists(std::string(kUninstallKeyParent) + "Quillet"));

    // What the system fails to write at the close is a failed write as well.
    fs.SetUnlimitedSpace();
    fs.messages.clear();
    fs.log.clear();
    // The first file's close fails, so the run stops before Setup.ini is even created; Yes is
    // needed because the files exist.
    fs.Fail(FakeSystem::Op::CloseFile);
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(1, 1, 1), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kOverwrite, kWriteFailed}));
    EXPECT_FALSE(Logged("CreateAlways Setup.ini"));
}

TEST_F(InstallRun, InstallerCopyFailureStopsWithIdsUninstallInfoFailedAfterShortcuts) {
    // Each of the three steps of copying the installer fails once in turn: files and link records
    // stay, but SOFTNAME is not recorded and no key is made.
    for (FakeSystem::Op op : {FakeSystem::Op::GetModuleFileName, FakeSystem::Op::CopyFile,
                              FakeSystem::Op::SetFileAttributes}) {
        fs.messages.clear();
        fs.Fail(op);
        EXPECT_EQ(Run(1, 1, 1), 0);
        EXPECT_EQ(Shown().back(), kInfoFailed);
        EXPECT_TRUE(fs.FileExists(In("quillet.dll")));
        EXPECT_EQ(Ini("DESKTOP"), kDesktop + "\\Quillet.lnk");
        EXPECT_EQ(Ini("SOFTNAME"), "<none>");
        EXPECT_FALSE(fs.KeyExists(std::string(kUninstallKeyParent) + "Quillet"));
        fs.QueueAnswer(kIdYes);  // the next round finds the files
    }
}

TEST_F(InstallRun, RegistrationFailureStopsWithIdsUninstallInfoFailed) {
    // The installer copy and the SOFTNAME record come before the key and are kept when the key
    // cannot be made.
    fs.Fail(FakeSystem::Op::CreateKeyLM);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{kInfoFailed});
    EXPECT_TRUE(fs.FileExists(In("Install.exe")));
    EXPECT_EQ(Ini("SOFTNAME"), "Quillet");

    // Without its record the uninstaller could never remove the key: none is made when the
    // record reads back as another name than the key would get (the payload's own ENTRY stays
    // when the writes report success but never reach the file).
    SetPayload(2, "[INSTALL]\r\nENTRY=Other\r\n");
    folder = "C:\\Program Files\\Fresh";
    fs.messages.clear();
    fs.log.clear();
    // A fresh folder avoids the overwrite question; every profile write reports success but is
    // lost, so the record reads back "Other" and no key is tried.
    fs.Fail(FakeSystem::Op::WriteProfileStringLost, FakeSystem::kAlways);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kInfoFailed}));
    EXPECT_EQ(Ini("ENTRY"), "Other");
    EXPECT_FALSE(Logged("CreateKeyLM"));
}

TEST_F(InstallRun, TrailingBackslashAndNoBlankNoShortcut) {
    // Without a blank the command is unquoted, and the trailing backslash is not doubled; with no
    // shortcut chosen COM is never initialised and no link is recorded.
    fs.AddFolder("C:\\Apps");
    folder = "C:\\Apps\\Quillet\\";
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Reg("UninstallString"), Sz("C:\\Apps\\Quillet\\Install.exe -z"));
    EXPECT_EQ(Reg("DisplayIcon"), Sz("C:\\Apps\\Quillet\\quillet.exe"));
    EXPECT_EQ(fs.comInitializations, 0);
    for (const char* key : {"STARTUP", "PROGRAM", "DESKTOP"}) EXPECT_EQ(Ini(key), "<none>");
    EXPECT_EQ(Ini("SOFTNAME"), "Quillet");
}

TEST_F(InstallRun, InstallKeysOfThePayloadNeverCount) {
    // [INSTALL] keys the payload brings are dropped: STARTUP is rewritten by the run and DESKTOP
    // vanishes, as that link was not chosen.
    SetPayload(2, "[INSTALL]\r\nDESKTOP=C:\\old.lnk\r\nSTARTUP=C:\\older.lnk\r\n");
    EXPECT_EQ(Run(1), 1);
    EXPECT_EQ(Ini("STARTUP"), kStartup + "\\Quillet.lnk");
    EXPECT_EQ(Ini("DESKTOP"), "<none>");
}

// What a record names is history only where our evidence vouches for it: another product's
// Setup.ini naming an entry that looks like ours moved away is passed over, and a record of ours
// naming an entry that was never made does not replace the working one.
TEST_F(InstallRun, OnlyVouchedRecordsAndMadeEntriesCount) {
    // Another product's entry, with its installer elsewhere, is named by the Setup.ini found in
    // the folder; the run passes over it and the key survives.
    const std::string moved = std::string(kUninstallKeyParent) + "Moved";
    fs.AddStringValue(moved, "DisplayName", "Moved");
    fs.AddStringValue(moved, "UninstallString", "\"C:\\Gone\\Install.exe\" -z");
    fs.AddFile(In("Setup.ini"), "[INSTALL]\r\nSOFTNAME=Moved\r\n");
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(fs.KeyExists(moved));
    // Now a record names an entry never made while the marked journal names Quillet; the stop
    // after the journal must keep the working Quillet key.
    fs.WriteProfileString("INSTALL", "ENTRY", "Never made", In("Setup.ini").c_str());
    fs.WriteProfileString(kJournalMarkerSection, kJournalMarkerKey, kJournalMarkerValue,
                          In(kJournalName).c_str());
    fs.WriteProfileString("INSTALL", "ENTRY", "Quillet", In(kJournalName).c_str());
    fs.Fail(FakeSystem::Op::CreateAlways);  // stopped after the journal is settled
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(fs.KeyExists(std::string(kUninstallKeyParent) + "Quillet"));
}

TEST_F(InstallRun, ShortcutsThatCannotBeMadeAreSkippedSilently) {
    // The Startup link cannot be created, the Programs folder is missing, and the Desktop path of
    // 248 characters plus "\Quillet.lnk" reaches 260 and is refused.
    fs.Fail(FakeSystem::Op::CreateShellLink);        // Startup
    fs.SetSpecialFolder(kCsidlPrograms, "", false);  // no folder: no link in the root
    fs.SetSpecialFolder(kCsidlDesktopDirectory,
                        "C:\\" + std::string(245, 'd'));  // 260 with the name
    EXPECT_EQ(Run(1, 1, 1), 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(fs.links.empty());
    for (const char* key : {"STARTUP", "PROGRAM", "DESKTOP"}) EXPECT_EQ(Ini(key), "<none>");
    EXPECT_EQ(fs.comInitializations, fs.comUninitializations);

    // Save fails yet STARTUP is still recorded; the desktop location lookup fails once, so DESKTOP
    // is never recorded.
    fs.Fail(FakeSystem::Op::ShellLinkSave);  // a failed save is still recorded
    fs.Fail(FakeSystem::Op::GetSpecialFolderLocationPath, 1, kErrorFileNotFound,
            kCsidlDesktopDirectory);
    fs.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(1, 0, 1), 1);
    EXPECT_EQ(Ini("STARTUP"), kStartup + "\\Quillet.lnk");
    EXPECT_EQ(Ini("DESKTOP"), "<none>");
}

TEST_F(InstallRun, FolderTooLongForAnyComposedPathIsRefusedUntouched) {
    // "C:\" plus 241 is 244 characters, plus "\Install.exe -z" makes 259 and fits; 242 makes 260.
    // A blank adds two quotes: 243 + 2 + 15 = 260 is refused, 242 + 2 + 15 = 259 fits.
    struct Case {
        std::string folder;
        int result;
    } cases[] = {
        {"C:\\" + std::string(241, 'a'), 1},  // "...\Install.exe -z" is 259
        {"C:\\" + std::string(242, 'b'), 0},
        {"C:\\a " + std::string(238, 'c'), 0},  // 243, but quoted
        {"C:\\d " + std::string(237, 'e'), 1},
    };
    for (const Case& c : cases) {
        fs.messages.clear();
        fs.log.clear();
        folder = c.folder;
        EXPECT_EQ(Run(), c.result) << c.folder.size();
        if (c.result) continue;
        EXPECT_EQ(Shown(),
                  std::vector<std::string>{"The filename or extension is too long.\r\n/16"});
        // A refused folder leaves a single log entry and is never created.
        EXPECT_TRUE(fs.log.size() == 1 && !fs.FolderExists(folder));
    }
}

// Each parameter pairs the SoftName the payload configures, or "<missing>" for no key at all, with
// the name the run must use.
class InstallSoftName : public InstallRun,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
};

TEST_P(InstallSoftName, GivesLinkKeyAndDisplayName) {
    const std::string configured = GetParam().first, name = GetParam().second;
    SetPayload(2, configured == "<missing>" ? "[OTHER]\r\nFOLDERNAME=Q\r\n"
                                            : "[Other]\r\nSoftName=" + configured + "\r\n");
    EXPECT_EQ(Run(0, 0, 1), 1);
    ASSERT_EQ(fs.links.size(), 1u);
    EXPECT_EQ(fs.links[0].linkPath, kDesktop + "\\" + name + ".lnk");
    EXPECT_EQ(Reg("DisplayName", name), Sz(name));
    EXPECT_EQ(Ini("SOFTNAME"), name);
}

// An empty or missing name falls back to Quillet and ".exe" is dropped; names with path parts, a
// drive colon, or nothing before the extension fall back as well.
INSTANTIATE_TEST_SUITE_P(Names, InstallSoftName,
                         ::testing::Values(std::make_pair("<missing>", "Quillet"),
                                           std::make_pair("", "Quillet"),
                                           std::make_pair("Quillet Pro", "Quillet Pro"),
                                           std::make_pair("Quillet Pro.exe", "Quillet Pro"),
                                           std::make_pair("Quillet 2.0 Beta", "Quillet 2.0 Beta"),
                                           std::make_pair("..\\..\\Evil.exe", "Quillet"),
                                           std::make_pair("C:Evil", "Quillet"),
                                           std::make_pair(".lnk", "Quillet")));

}  // namespace
}  // namespace ql
