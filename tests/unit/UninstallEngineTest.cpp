// The uninstallation run: shortcuts, uninstall entry and the seven files, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FakeSystem.h"
#include "record/Record.h"
#include "resource.h"
#include "uninstall/UninstallEngine.h"

namespace ql {
namespace {

// Runs RunUninstall on a FakeSystem holding a complete Quillet installation and checks which
// shortcuts, registry keys and folder files it deletes, in what order, and when it shows the
// cannot-delete notice. The fixture fills the fake in SetUp. SetIni replaces Setup.ini's records
// for one case, and Deleted counts DeleteFile entries in the fake's log by path prefix. Tests that
// loop call RunUninstall repeatedly and add the seven files again between runs, since each run
// removes them.
const std::string kDir = "C:\\Program Files\\Quillet\\";
const std::string kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillet";
const std::string kOtherKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other";
const std::string kStartup = "C:\\Documents and Settings\\user\\Start Menu\\Programs\\Startup\\";
const std::string kPrograms = "C:\\Documents and Settings\\user\\Start Menu\\Programs\\";
const std::string kDesktop = "C:\\Documents and Settings\\user\\Desktop\\";
// This order is the deletion order the first test requires; Setup.ini comes second, so its records
// must all be read before it goes.
const char* const kFiles[] = {"quillet.exe", "Setup.ini",   "paxlib9x.dll", "paxlibnt.dll",
                              "Backup.ini",  "quillet.dll", "Install.exe"};

// Logs the profile reads too, so that a test can see them in order with the deletions.
class ReadLoggingSystem : public FakeSystem {
public:
    // Logs "Read <key>" before delegating, so the reads sit in the same log as the base fake's own
    // entries.
    void ReadProfileString(const char* section, const char* key, const char* def, char* buffer,
                           size_t cap, const char* file) override {
        log.push_back(std::string("Read ") + key);
        FakeSystem::ReadProfileString(section, key, def, buffer, cap, file);
    }
};

struct Uninstall : ::testing::Test {
    ReadLoggingSystem sys;

    // A complete installation with all three shortcuts, as the installer leaves it.
    void SetUp() override {
        std::string ini = "[OTHER]\r\nSOFTNAME=Quillet\r\n[INSTALL]\r\n";
        ini += "STARTUP=" + kStartup + "Quillet.lnk\r\nPROGRAM=" + kPrograms + "Quillet.lnk\r\n";
        // SOFTNAME names the Uninstall subkey, so "Quillet" selects kKey.
        ini += "DESKTOP=" + kDesktop + "Quillet.lnk\r\nSOFTNAME=Quillet\r\n";
        for (const char* f : kFiles) sys.AddFile(kDir + f, "x");
        // Added after the loop, so this content, not "x", is what Setup.ini holds.
        sys.AddFile(kDir + "Setup.ini", ini);
        // Not one of the seven; it must survive, and with it the folder.
        sys.AddFile(kDir + "notes.txt", "the user's own");
        for (const std::string& d : {kStartup, kPrograms, kDesktop})
            sys.AddFile(d + "Quillet.lnk", FakeSystem::LinkBytes(kDir + "quillet.exe"));
        sys.AddStringValue(kKey, "DisplayName", "Quillet");
        // The quoted Install.exe of this folder followed by -z, the form that lets the uninstall
        // key be deleted.
        sys.AddStringValue(kKey, "UninstallString", "\"" + kDir + "Install.exe\" -z");
        sys.AddStringValue(kOtherKey, "DisplayName", "Other");
    }
    // Setup.ini then holds only an [INSTALL] section with the given lines, so any record not
    // listed is missing.
    void SetIni(const std::string& install) {
        sys.AddFile(kDir + "Setup.ini", "[INSTALL]\r\n" + install);
    }
    // Counts log lines starting with "DeleteFile " + prefix; an empty prefix counts every file
    // deletion. rfind at position 0 is a starts-with test.
    int Deleted(const std::string& prefix) {
        return static_cast<int>(std::count_if(
            sys.log.begin(), sys.log.end(),
            [&](const std::string& s) { return s.rfind("DeleteFile " + prefix, 0) == 0; }));
    }
    void ExpectNotice(bool shown) {
        // Exactly one notice when shown, however many files failed.
        ASSERT_EQ(sys.messages.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_EQ(sys.messages[0].id, unsigned(IDS_CANNOT_DELETE));
            EXPECT_EQ(sys.messages[0].type, kMbIconExclamation);
        }
    }
};

TEST_F(Uninstall, CompleteInstallationIsRemovedInOrderAndTheFolderStays) {
    RunUninstall(sys, kDir.c_str());
    ExpectNotice(false);
    for (const char* f : kFiles) EXPECT_FALSE(sys.FileExists(kDir + f)) << f;
    for (const std::string& d : {kStartup, kPrograms, kDesktop})
        EXPECT_FALSE(sys.FileExists(d + "Quillet.lnk"));
    EXPECT_FALSE(sys.KeyExists(kKey));
    EXPECT_TRUE(sys.KeyExists(kOtherKey));
    EXPECT_TRUE(sys.FileExists(kDir + "notes.txt"));
    EXPECT_TRUE(sys.FolderExists(kDir));

    std::vector<std::string> files;
    for (const std::string& s : sys.log)
        if (s.rfind("DeleteFile " + kDir, 0) == 0) files.push_back(s.substr(11 + kDir.size()));
    EXPECT_EQ(files, std::vector<std::string>(std::begin(kFiles), std::end(kFiles)));
    // base() of the reverse iterator points one past the last "Read SOFTNAME", so the comparison
    // checks that every read of that record came before Setup.ini was deleted.
    auto lastRead = std::find(sys.log.rbegin(), sys.log.rend(), "Read SOFTNAME").base();
    auto iniDelete = std::find(sys.log.begin(), sys.log.end(), "DeleteFile " + kDir + "Setup.ini");
    EXPECT_LT(lastRead, iniDelete);
}

TEST_F(Uninstall, MissingOrEmptyRecordsDeleteNothingOfTheirKind) {
    // PROGRAM names a missing link, DESKTOP is absent and SOFTNAME is empty: Startup's link goes,
    // Desktop's stays, and with no key name no DeleteKeyLM is attempted at all.
    SetIni("STARTUP=" + kStartup + "Quillet.lnk\r\nPROGRAM=" + kPrograms +
           "Gone.lnk\r\nSOFTNAME=\r\n");
    RunUninstall(sys, kDir.c_str());
    ExpectNotice(false);  // a missing shortcut is silent
    EXPECT_FALSE(sys.FileExists(kStartup + "Quillet.lnk"));
    EXPECT_TRUE(sys.FileExists(kDesktop + "Quillet.lnk"));
    EXPECT_TRUE(sys.KeyExists(kKey));
    EXPECT_EQ(std::count_if(sys.log.begin(), sys.log.end(),
                            [](const std::string& s) { return s.rfind("DeleteKeyLM", 0) == 0; }),
              0);
}

TEST_F(Uninstall, MissingSetupIniStillDeletesTheFilesAndWarns) {
    // Removed through the fake, then the log is cleared, so Deleted counts only the run's own
    // deletions.
    ASSERT_TRUE(sys.DeleteFile((kDir + "Setup.ini").c_str()));
    sys.log.clear();
    RunUninstall(sys, kDir.c_str());
    ExpectNotice(true);
    EXPECT_TRUE(sys.FileExists(kDesktop + "Quillet.lnk"));
    EXPECT_TRUE(sys.KeyExists(kKey));
    // Each of the seven names is tried even with Setup.ini gone, so the count is 7 whether or not
    // a file existed.
    EXPECT_EQ(Deleted(kDir), 7);  // the seven, whichever exist
    EXPECT_FALSE(sys.FileExists(kDir + "Install.exe"));
}

TEST_F(Uninstall, UndeletedFilesGiveOneNoticeAndTheRestGoes) {
    ASSERT_TRUE(sys.DeleteFile((kDir + "paxlibnt.dll").c_str()));
    // paxlibnt.dll is already gone and three files are locked; those three stay, the rest and the
    // uninstall key go, and one notice covers all three.
    for (const char* f : {"quillet.exe", "Backup.ini", "Install.exe"}) sys.LockFile(kDir + f);
    RunUninstall(sys, kDir.c_str());
    ExpectNotice(true);
    for (const char* f : {"quillet.exe", "Backup.ini", "Install.exe"})
        EXPECT_TRUE(sys.FileExists(kDir + f));
    for (const char* f : {"Setup.ini", "paxlib9x.dll", "quillet.dll"})
        EXPECT_FALSE(sys.FileExists(kDir + f));
    EXPECT_FALSE(sys.KeyExists(kKey));
    // Our journal alone that cannot be deleted is told of too.
    sys.messages.clear();
    // Unlocks and restores the seven files, so in the second run only the read-only journal can
    // fail.
    for (const char* f : kFiles) sys.UnlockFile(kDir + f), sys.AddFile(kDir + f);
    // Carries the journal's marker section, key and value, and is read-only so its deletion fails.
    sys.AddFile(kDir + kJournalName,
                std::string("[") + kJournalMarkerSection + "]\r\n" + kJournalMarkerKey + "=" +
                    kJournalMarkerValue + "\r\n",
                kAttrReadOnly);
    RunUninstall(sys, kDir.c_str());
    ExpectNotice(true);
}

TEST_F(Uninstall, ShortcutRecordsOutsideTheirFolderAreNotDeleted) {
    // Files that a record outside its folder would name, created so the test can see they survive.
    sys.AddFile("C:\\WINDOWS\\win.ini");
    sys.AddFile(kDesktop + "notes.txt");
    sys.AddFile(kPrograms + "Sub\\Other.lnk");
    sys.AddFile("C:\\Documents and Settings\\user\\DesktopEvil\\x.lnk");
    sys.AddFile("C:\\Documents and Settings\\user\\x.lnk");
    // Each value is recorded as the Desktop shortcut: a file in another folder, a Desktop file
    // that is not the link, a link in a subfolder, a sibling folder sharing the prefix, ".." steps
    // with either slash, and the Startup link. Each file named must stay.
    for (const std::string& value :
         {std::string("C:\\WINDOWS\\win.ini"), kDesktop + "notes.txt", kPrograms + "Sub\\Other.lnk",
          std::string("C:\\Documents and Settings\\user\\DesktopEvil\\x.lnk"),
          kDesktop + "..\\x.lnk", kDesktop + "../x.lnk", kDesktop + "..\\..\\user\\x.lnk",
          kStartup + "Quillet.lnk"}) {
        SetIni("DESKTOP=" + value + "\r\n");  // a Startup link recorded as the Desktop's too
        RunUninstall(sys, kDir.c_str());
        for (const char* f : kFiles) sys.AddFile(kDir + f);
    }
    EXPECT_TRUE(sys.FileExists("C:\\WINDOWS\\win.ini"));
    EXPECT_TRUE(sys.FileExists(kDesktop + "notes.txt"));
    EXPECT_TRUE(sys.FileExists(kPrograms + "Sub\\Other.lnk"));
    EXPECT_TRUE(sys.FileExists("C:\\Documents and Settings\\user\\DesktopEvil\\x.lnk"));
    EXPECT_TRUE(sys.FileExists("C:\\Documents and Settings\\user\\x.lnk"));
    EXPECT_TRUE(sys.FileExists(kStartup + "Quillet.lnk"));

    // Letters are compared without case, double-byte characters exactly: in code page 932
    // 0x82 0x41 and 0x82 0x61 are two different characters.
    sys.SetLocale(0x0411, 932);
    // The folder ends in 0x82 0x61 and the record's path in 0x82 0x41; folding the second byte as
    // a letter would make them match, so no deletion under C:\D may follow.
    sys.SetSpecialFolder(kCsidlDesktopDirectory, "C:\\D\x82\x61");
    SetIni("DESKTOP=C:\\D\x82\x41\\Quillet.lnk\r\n");
    RunUninstall(sys, kDir.c_str());
    EXPECT_EQ(Deleted("C:\\D"), 0);
    // Set without its trailing backslash, so the folder comparison must add the separator itself.
    sys.SetSpecialFolder(kCsidlDesktopDirectory, kDesktop.substr(0, kDesktop.size() - 1));
    // The same path in other letter case must still be deleted.
    SetIni("DESKTOP=c:\\documents and settings\\USER\\desktop\\Quillet.LNK\r\n");
    RunUninstall(sys, kDir.c_str());
    EXPECT_FALSE(sys.FileExists(kDesktop + "Quillet.lnk"));
}

TEST_F(Uninstall, UninstallEntryIsDeletedOnlyWhenItStartsThisFolder) {
    struct Case {
        const char* softname;
        std::string command;
        bool deleted;
    } cases[] = {
        {"Quillet", "\"" + kDir + "Install.exe\" -z", true},
        {"Quillet", "\"C:\\PROGRAM FILES\\QUILLET\\install.exe\" -z", true},
        {"Quillet", "\"C:\\Program Files\\Quillet2\\Install.exe\" -z", false},
        {"Quillet", "\"" + kDir + "Install.exe\" -z extra", false},
        {"Quillet", "", false},
        {"..\\Uninstall\\Quillet", "\"" + kDir + "Install.exe\" -z", false},
        {"Quillet\\", "\"" + kDir + "Install.exe\" -z", false},
    };
    // Only kDir's Install.exe with -z deletes the key, in either letter case. A sibling folder, an
    // extra argument, an empty command, and a SOFTNAME that climbs out or ends in a backslash all
    // keep it. kOtherKey must survive every case.
    for (const Case& c : cases) {
        SetIni(std::string("SOFTNAME=") + c.softname + "\r\n");
        sys.AddStringValue(kKey, "UninstallString", c.command);
        RunUninstall(sys, kDir.c_str());
        EXPECT_EQ(!sys.KeyExists(kKey), c.deleted) << c.softname << " " << c.command;
        EXPECT_TRUE(sys.KeyExists(kOtherKey));
        for (const char* f : kFiles) sys.AddFile(kDir + f);
    }
    // The folder in its short form names the same Install.exe as the registered long form.
    const std::string shortDir = "C:\\PROGRA~1\\QUILLET\\";
    sys.AddFile(shortDir + "Install.exe");
    sys.SetShortPath(shortDir + "Install.exe", shortDir + "Install.exe");
    // Both the short folder's Install.exe and kDir's long one map to the same short path, apart
    // from letter case, so a run in shortDir recognizes the registered long command.
    sys.SetShortPath(kDir + "Install.exe", shortDir + "INSTALL.EXE");
    sys.AddFile(shortDir + "Setup.ini", "[INSTALL]\r\nSOFTNAME=Quillet\r\n");
    sys.AddStringValue(kKey, "UninstallString", "\"" + kDir + "Install.exe\" -z");
    RunUninstall(sys, shortDir.c_str());
    EXPECT_FALSE(sys.KeyExists(kKey));
    // An unquoted command (a folder without blanks) is recognised too.
    const std::string dir = "C:\\Apps\\Q\\";
    sys.AddFile(dir + "Setup.ini", "[INSTALL]\r\nSOFTNAME=Quillet\r\n");
    // No quotes around the path, which has no blanks.
    sys.AddStringValue(kKey, "UninstallString", dir + "Install.exe -z");
    RunUninstall(sys, dir.c_str());
    EXPECT_FALSE(sys.KeyExists(kKey));
}

TEST_F(Uninstall, PathsThatDoNotFitAreNeverCut) {
    // 249 bytes of folder: the 9- and 10-character names fit in 259, the 11- and 12-character
    // ones do not. The file a cut path would name must survive.
    const std::string dir = "C:\\" + std::string(245, 'l') + "\\";
    // 3 + 245 + 1 = 249 bytes.
    ASSERT_EQ(dir.size(), 249u);
    sys.AddFile(dir + "Setup.ini", "[INSTALL]\r\n");
    sys.AddFile(dir + "Backup.ini");
    sys.AddFile(dir + "quillet.ex");
    sys.log.clear();
    RunUninstall(sys, dir.c_str());
    ExpectNotice(true);
    // 249 + 11 = 260, one over 259; a cut to 259 would name quillet.ex.
    EXPECT_TRUE(sys.FileExists(dir + "quillet.ex"));
    EXPECT_FALSE(sys.FileExists(dir + "Setup.ini"));
    EXPECT_FALSE(sys.FileExists(dir + "Backup.ini"));
    // Only Setup.ini (9) and Backup.ini (10) are tried; the five 11- and 12-character names are
    // skipped, not cut.
    EXPECT_EQ(Deleted(dir), 2);

    sys.messages.clear();
    sys.log.clear();
    RunUninstall(sys, "");  // no folder: nothing relative to the current directory
    ExpectNotice(true);
    // Equal only if every DeleteFile entry names no path at all, so no file name was tried
    // relative to the current directory.
    EXPECT_EQ(Deleted(""), std::count(sys.log.begin(), sys.log.end(), "DeleteFile "));
}

}  // namespace
}  // namespace ql
