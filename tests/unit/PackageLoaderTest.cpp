// The setup package loader against the in-memory system: where the package is looked for, how
// the language entry is chosen, every package error, and the default folder from FOLDERNAME.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FakeSystem.h"
#include "package/FolderName.h"
#include "package/PackageFormat.h"
#include "package/PackageLoader.h"
#include "record/Record.h"
#include "resource.h"

using namespace ql;

namespace {

const char kCab[] = "C:\\Setup\\Install.cab";

struct TestEntry {
    uint32_t selector, matchValue;
    std::string library, licence;
};

// Lays a package out by the documented offsets (independently of the product's serializer):
// header, table, then every payload scrambled with the header's byte. Fields can be patched
// afterwards through the Put helpers.
struct TestPackage {
    uint32_t scrambleWord = kScrambleConstant + 0x5A000000u;  // K = 0x5A
    std::string common[5] = {"MZ quillet", "[OTHER]\r\nFOLDERNAME=Quillet\r\n", "pax9x", "paxnt",
                             "[BACKUP]\r\n"};
    std::vector<TestEntry> entries = {{1, 9, "lib-en", "{\\rtf1 en}"}};
    int32_t countOverride = 0;
    bool overrideCount = false;

    std::string bytes;
    static void Put32(std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    }
    uint32_t Append(const std::string& plain) {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        uint8_t k = static_cast<uint8_t>((scrambleWord - kScrambleConstant) >> 24);
        for (char c : plain) bytes += static_cast<char>(static_cast<uint8_t>(c) ^ k);
        return at;
    }
    std::string Build() {
        bytes.assign(48 + 24 * entries.size(), '\0');
        Put32(bytes, 0, scrambleWord);
        for (int i = 0; i < 5; ++i) {
            uint32_t at = Append(common[i]);
            Put32(bytes, 4 + 8 * i, at);
            Put32(bytes, 8 + 8 * i, static_cast<uint32_t>(common[i].size()));
        }
        Put32(bytes, 44,
              overrideCount ? static_cast<uint32_t>(countOverride)
                            : static_cast<uint32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            size_t e = 48 + 24 * i;
            Put32(bytes, e, entries[i].selector);
            Put32(bytes, e + 4, entries[i].matchValue);
            uint32_t lib = Append(entries[i].library);
            Put32(bytes, e + 8, lib);
            Put32(bytes, e + 12, static_cast<uint32_t>(entries[i].library.size()));
            uint32_t lic = Append(entries[i].licence);
            Put32(bytes, e + 16, lic);
            Put32(bytes, e + 20, static_cast<uint32_t>(entries[i].licence.size()));
        }
        return bytes;
    }
};

// Counts package opens, and can fail one of them or change the file before it.
class OpenCountingSystem : public FakeSystem {
public:
    int opens = 0;
    int failOpen = 0;           // the n-th open fails
    int replaceBeforeOpen = 0;  // before the n-th open the package becomes `replacement`
    std::string replacement;
    Status OpenForRead(const char* path, std::unique_ptr<ReadableFile>& file) override {
        ++opens;
        if (opens == failOpen) return file.reset(), Status::Failure(0);
        if (opens == replaceBeforeOpen) AddFile(path, replacement);
        return FakeSystem::OpenForRead(path, file);
    }
};

std::string Payload(const PackagePayload& p) {
    return p.pData ? std::string(reinterpret_cast<const char*>(p.pData), p.nSize) : std::string();
}

// One run of the loader against a system of its own, so that a test can set several side by side.
struct Loading {
    OpenCountingSystem sys;
    PackagePayload payloads[kPayloadCount];
    Str folder;

    bool Load(const std::string& bytes, bool win98se = false) {
        sys.AddFile(kCab, bytes);
        return Start(win98se);
    }
    bool Start(bool win98se = false) { return LoadSetupPackage(sys, win98se, payloads, folder); }

    std::vector<unsigned> MessageIds() const {
        std::vector<unsigned> ids;
        for (const auto& m : sys.messages) {
            EXPECT_EQ(m.type, kMbIconHand);
            ids.push_back(m.id);
        }
        return ids;
    }
    // After any outcome: the cursor came back, the package is closed, no temporary file stays.
    void ExpectCleanExit() {
        EXPECT_EQ(sys.waitCursorBegins, 1);
        EXPECT_EQ(sys.waitCursorEnds, 1);
        std::unique_ptr<ReadableFile> package;
        if (sys.FileExists(kCab)) EXPECT_TRUE(sys.FakeSystem::OpenForRead(kCab, package));
        EXPECT_TRUE(sys.ListUnder("C:\\TEMP").empty());
    }
    // Refused with the one message after the first `loaded` payloads of a TestPackage came whole.
    void ExpectRefused(unsigned id, int loaded = 0) {
        EXPECT_EQ(MessageIds(), std::vector<unsigned>{id});
        for (int i = 0; i < kPayloadCount; ++i) {
            EXPECT_EQ(payloads[i].pData != nullptr, i < loaded) << "payload " << i + 1;
            if (i < loaded && i < kCommonPayloadCount)
                EXPECT_EQ(Payload(payloads[i]), TestPackage().common[i]) << "payload " << i + 1;
        }
        EXPECT_TRUE(folder.empty());
        ExpectCleanExit();
    }
};

class PackageLoaderTest : public ::testing::Test, protected Loading {};

TEST_F(PackageLoaderTest, LoadsAndUnscramblesAllSevenPayloadsAndProposesTheFolder) {
    TestPackage p;
    ASSERT_TRUE(Load(p.Build()));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Payload(payloads[i]), p.common[i]);
    EXPECT_EQ(Payload(payloads[5]), "lib-en");
    EXPECT_EQ(Payload(payloads[6]), "{\\rtf1 en}");
    EXPECT_STREQ(folder.c_str(), "C:\\Program Files\\Quillet");
    EXPECT_TRUE(sys.messages.empty());
    ExpectCleanExit();
    // Setup.ini went through a QLT temporary file that was written whole and then deleted.
    for (const std::string& line :
         {"Write C:\\TEMP\\QLT1.tmp " + std::to_string(p.common[1].size()),
          std::string("DeleteFile C:\\TEMP\\QLT1.tmp")})
        EXPECT_NE(std::find(sys.log.begin(), sys.log.end(), line), sys.log.end()) << line;
}

// An installation of the same software on this machine (our command naming the Install.exe of
// the folder its entry gives, which exists) is upgraded where it is; an entry whose Install.exe
// is gone, whose command is not ours, or whose folder is not the command's leaves the package's
// own default.
TEST_F(PackageLoaderTest, InstalledSoftwareGivesTheDefaultFolder) {
    const std::string bytes = TestPackage().Build(),
                      key = std::string(kUninstallKeyParent) + "Quillet";
    const char* const kDefault = "C:\\Program Files\\Quillet";
    const struct {
        const char *command, *location, *installer, *folder;
    } cases[] = {
        {"\"D:\\My Apps\\Q\\Install.exe\" -z", "D:\\My Apps\\Q", "D:\\My Apps\\Q\\Install.exe",
         "D:\\My Apps\\Q"},
        {"D:\\Install.exe -z", "D:\\", "D:\\Install.exe", "D:\\"},
        {"\"D:\\My Apps\\Q\\Install.exe\" -z", "D:\\My Apps\\Q", nullptr, kDefault},
        {"\"D:\\My Apps\\Q\\Install.exe\" /S", "D:\\My Apps\\Q", "D:\\My Apps\\Q\\Install.exe",
         kDefault},
        {"\"D:\\My Apps\\Q\\Install.exe\" -z", "D:\\Other", "D:\\Other\\Install.exe", kDefault},
    };
    for (const auto& c : cases) {
        Loading s;
        s.sys.AddStringValue(key, "UninstallString", c.command);
        s.sys.AddStringValue(key, "InstallLocation", c.location);
        if (c.installer) s.sys.AddFile(c.installer, "MZ");
        ASSERT_TRUE(s.Load(bytes)) << c.command;
        EXPECT_STREQ(s.folder.c_str(), c.folder) << c.command << " " << c.location;
    }
}

TEST_F(PackageLoaderTest, PackageIsNamedAfterTheRunningExecutable) {
    sys.SetModuleFileName("D:\\setup\\setup.exe");
    sys.AddFile("D:\\setup\\Install.cab", TestPackage().Build());  // the wrong name
    sys.AddFile("D:\\setup\\setup.cab", TestPackage().Build());
    EXPECT_TRUE(Start());

    char out[kMaxPath];
    ASSERT_TRUE(MakePackagePath(sys, "C:\\a.b\\setup", out, sizeof out));
    EXPECT_STREQ(out, "C:\\a.b\\setup.cab");
    ASSERT_TRUE(MakePackagePath(sys, "C:\\x\\setup.tar.exe", out, sizeof out));
    EXPECT_STREQ(out, "C:\\x\\setup.tar.cab");
    // "\x83\x5C" is one cp932 character: its trail byte is no folder separator there.
    const char dbcs[] =
        "C:\\a.\x83\x5C"
        "b";
    sys.SetLocale(0x0411, 932);
    ASSERT_TRUE(MakePackagePath(sys, dbcs, out, sizeof out));
    EXPECT_STREQ(out, "C:\\a.cab");
    sys.SetLocale(0x0409, 1252);
    ASSERT_TRUE(MakePackagePath(sys, dbcs, out, sizeof out));
    EXPECT_STREQ(out, "C:\\a.\x83\\b.cab");
    std::string longPath = "C:\\" + std::string(254, 'x');  // 257 characters, no extension
    EXPECT_FALSE(MakePackagePath(sys, longPath.c_str(), out, sizeof out));
}

TEST_F(PackageLoaderTest, MissingPackageShowsOnlyIdsNoCab) {
    // A program whose name leaves no room for ".cab" (no extension, 257 characters) has none.
    for (const std::string& module :
         {std::string("C:\\Setup\\setup.exe"), "C:\\" + std::string(254, 'x')}) {
        SCOPED_TRACE(module);
        Loading s;
        s.sys.SetModuleFileName(module.c_str());
        EXPECT_FALSE(s.Start());
        s.ExpectRefused(IDS_NO_CAB);
        for (const std::string& l : s.sys.log)
            EXPECT_EQ(l.find("GetTempFileName"), std::string::npos);
    }
}

// The first entry that matches by code page or language id, else (after a reopen) English or code
// page 1200, else the last entry: each road's library and licence.
TEST_F(PackageLoaderTest, EntryByFirstMatchThenFallbackPassThenLastEntry) {
    struct Case {
        const char* library;
        int opens;     // one when the first pass finds an entry, two with the fallback's reopen
        uint32_t acp;  // of a Japanese system (language id 17) or a Taiwanese one (id 4)
        std::vector<TestEntry> entries;
    };
    const Case cases[] = {
        {"by-cp", 1, 932, {{1, 9, "en", "en"}, {0, 932, "by-cp", "cp"}, {1, 17, "by-id", "id"}}},
        {"by-id", 1, 932, {{1, 17, "by-id", "id"}, {0, 932, "by-cp", "cp"}}},
        // Chinese systems share language id 4; the code page tells them apart.
        {"zh-TW", 1, 950, {{1, 9, "en", "en"}, {0, 936, "zh-CN", "s"}, {0, 950, "zh-TW", "t"}}},
        {"en",
         2,
         932,
         {{1, 7, "de", "de"}, {1, 1200, "id", "x"}, {1, 9, "en", "en"}, {0, 1200, "cp", "y"}}},
        {"cp1200",
         2,
         932,
         {{1, 7, "de", "de"}, {0, 1252, "cp1252", "x"}, {0, 1200, "cp1200", "y"}}},
        {"fr", 2, 932, {{1, 7, "de", "de"}, {0, 936, "zh", "zh"}, {1, 12, "fr", "fr-licence"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        Loading s;
        s.sys.SetLocale(c.acp == 950 ? 0x0404 : 0x0411, c.acp);
        TestPackage p;
        p.entries = c.entries;
        ASSERT_TRUE(s.Load(p.Build()));
        EXPECT_EQ(Payload(s.payloads[5]), c.library);
        for (const TestEntry& e : c.entries)
            if (e.library == c.library) EXPECT_EQ(Payload(s.payloads[6]), e.licence);
        EXPECT_EQ(s.sys.opens, c.opens);
    }
}

TEST_F(PackageLoaderTest, ReopenIsCheckedLikeTheFirstOpen) {
    sys.SetLocale(0x0411, 932);
    sys.failOpen = 2;
    EXPECT_FALSE(Load(TestPackage().Build()));  // only an English entry: the fallback reopens
    ExpectRefused(IDS_NO_CAB);

    // The file shrank below its table between the two opens.
    Loading shrunk;
    shrunk.sys.SetLocale(0x0411, 932);
    std::string full = TestPackage().Build();
    shrunk.sys.replaceBeforeOpen = 2;
    shrunk.sys.replacement = full.substr(0, 60);
    EXPECT_FALSE(shrunk.Load(full));
    EXPECT_EQ(shrunk.MessageIds(), std::vector<unsigned>{IDS_BAD_CAB});
}

// Each damage is refused with 1025 once the payloads before it have loaded, and never more.
TEST_F(PackageLoaderTest, DamagedPackagesAreRefusedAfterThePayloadsBeforeTheDamage) {
    TestPackage p;
    const std::string good = p.Build();  // the licence is the last payload of the file
    auto patched = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        TestPackage::Put32(bytes, at, value);
        return bytes;
    };
    auto counted = [](int32_t count) {
        TestPackage q;
        q.overrideCount = true;
        q.countOverride = count;
        return q.Build();
    };
    TestPackage noEntries;
    noEntries.entries.clear();
    const struct {
        const char* what;
        std::string bytes;
        int loaded;
    } cases[] = {
        {"47 bytes", std::string(47, '\0'), 0},
        {"a header only: payload 1 has size 0", std::string(48, '\0'), 0},
        {"payload 1 at offset 2^32 - 1, size 10", patched(4, 0xFFFFFFFFu), 0},
        {"payload 3 size 0", patched(24, 0), 2},
        {"the licence one byte beyond the file end",
         patched(48 + 20, static_cast<uint32_t>(p.entries[0].licence.size() + 1)), 6},
        {"language count 0", noEntries.Build(), 5},
        {"language count -1", counted(-1), 5},
        {"language count INT32_MIN (the table fits)", counted(INT32_MIN), 5},
        {"language count INT32_MAX", counted(INT32_MAX), 0},
        {"language count 178956971", counted(178956971), 0},
        {"two entries claimed, one and a bit held", counted(2).substr(0, 48 + 24 + 10), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loading s;
        EXPECT_FALSE(s.Load(c.bytes));
        s.ExpectRefused(IDS_BAD_CAB, c.loaded);
    }
    // The same end when the file cannot be read as it says.
    const uint64_t payload4 =
        48 + 24 + p.common[0].size() + p.common[1].size() + p.common[2].size();
    const struct {
        const char* what;
        std::function<void(FakeSystem&)> fault;
        int loaded;
    } faults[] = {
        {"a short read inside payload 4, which is not kept",
         [&](FakeSystem& s) { s.ShortReadAt(payload4 + 2); }, 3},
        {"the length", [](FakeSystem& s) { s.Fail(FakeSystem::Op::Length); }, 0},
        {"a seek", [](FakeSystem& s) { s.Fail(FakeSystem::Op::Seek); }, 0},
        {"a read inside the header", [](FakeSystem& s) { s.FailReadAt(10); }, 0},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        Loading s;
        f.fault(s.sys);
        EXPECT_FALSE(s.Load(good));
        s.ExpectRefused(IDS_BAD_CAB, f.loaded);
    }
}

TEST_F(PackageLoaderTest, ScrambleByteZeroAndEqualWordsGiveEqualBytes) {
    TestPackage p;
    p.scrambleWord = kScrambleConstant + 0x00ABCDEFu;  // K = 0: stored in plain
    std::string bytes = p.Build();
    EXPECT_NE(bytes.find("MZ quillet"), std::string::npos);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Payload(payloads[0]), "MZ quillet");

    // Two packages with the same word and payload store identical bytes.
    TestPackage a, b;
    a.scrambleWord = b.scrambleWord = 0x12345678u;
    EXPECT_EQ(a.Build(), b.Build());
    EXPECT_EQ(a.bytes.find("MZ quillet"), std::string::npos);
}

// ---------------------------------------------------------------- default folder

struct FolderCase {
    const char* label;
    std::string setupIni, folder;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }

class DefaultFolderTest : public PackageLoaderTest,
                          public ::testing::WithParamInterface<FolderCase> {};

TEST_P(DefaultFolderTest, FromFolderName) {
    TestPackage p;
    p.common[1] = GetParam().setupIni;
    ASSERT_TRUE(Load(p.Build()));
    EXPECT_EQ(std::string(folder.c_str()), GetParam().folder) << GetParam().setupIni;
    ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(
    Names, DefaultFolderTest,
    ::testing::Values(
        FolderCase{"NoKey", "[OTHER]\r\nSOFTNAME=Quillet.exe\r\n", "C:\\Program Files"},
        FolderCase{"KeyInAnotherSection", "[INSTALL]\r\nFOLDERNAME=Elsewhere\r\n",
                   "C:\\Program Files"},
        FolderCase{"Empty", "[OTHER]\r\nFOLDERNAME=\r\n", "C:\\Program Files"},
        FolderCase{"Backslash", "[OTHER]\r\nFOLDERNAME=A\\B\r\n", "C:\\Program Files\\A;B"},
        FolderCase{"AngleBrackets", "[OTHER]\r\nFOLDERNAME=a<b>c\r\n", "C:\\Program Files\\a b c"},
        FolderCase{"ColonAndSlash", "[OTHER]\r\nFOLDERNAME=Quillet: Tools/2\r\n",
                   "C:\\Program Files\\Quillet  Tools 2"},
        FolderCase{"StarQuestionQuoteBar", "[OTHER]\r\nFOLDERNAME=*?\"|x\r\n",
                   "C:\\Program Files\\    x"},
        // A component never ends in what Windows would drop from the folder but not from paths.
        FolderCase{"ReplacedAtTheEnd", "[OTHER]\r\nFOLDERNAME=Quillet?\r\n",
                   "C:\\Program Files\\Quillet"},
        FolderCase{"TrailingDotsAndTab", "[OTHER]\r\nFOLDERNAME=Qu\tillet. .\t\r\n",
                   "C:\\Program Files\\Qu illet"},
        FolderCase{"LowerCaseNames", "[other]\r\nfoldername=Lower\r\n", "C:\\Program Files\\Lower"},
        // Would climb out of Program Files or name nothing: the bare folder instead.
        FolderCase{"DotDot", "[OTHER]\r\nFOLDERNAME=..\r\n", "C:\\Program Files"},
        FolderCase{"DotsAndBlanks", "[OTHER]\r\nFOLDERNAME=. .\r\n", "C:\\Program Files"},
        FolderCase{"DotDotPath", "[OTHER]\r\nFOLDERNAME=..\\..\\Windows\r\n",
                   "C:\\Program Files\\..;..;Windows"},
        // "C:\Program Files\" is 17 characters: 242 more make 259, the most a path may hold; a
        // name that does not fit is not cut.
        FolderCase{"LongestThatFits", "[OTHER]\r\nFOLDERNAME=" + std::string(242, 'n') + "\r\n",
                   "C:\\Program Files\\" + std::string(242, 'n')},
        FolderCase{"OneTooLong", "[OTHER]\r\nFOLDERNAME=" + std::string(243, 'n') + "\r\n",
                   "C:\\Program Files"}));

TEST_F(PackageLoaderTest, Cp932TrailBytesAreNotTakenForSeparators) {
    // "\x83\x5C" (katakana so) and "\x83\x7C" (katakana po) end in '\' and '|' as trail bytes.
    const std::string name = "\x83\x5C\x83\x7C";
    TestPackage p;
    p.common[1] = "[OTHER]\r\nFOLDERNAME=" + name + ":\r\n";
    sys.SetLocale(0x0411, 932);
    ASSERT_TRUE(Load(p.Build()));
    EXPECT_EQ(std::string(folder.c_str()), "C:\\Program Files\\" + name);

    // The same bytes in a single-byte code page are a backslash and a bar.
    FakeSystem west;
    char buf[16] = "\x83\x5C\x83\x7C";
    EXPECT_TRUE(CleanFolderName(west, buf));
    EXPECT_STREQ(buf, "\x83;\x83");
}

// The base folder is the system's Program Files folder; "C:\\Program Files" on Windows 98 SE,
// whose shell is not asked, and whenever the system cannot name it.
TEST_F(PackageLoaderTest, ProgramFilesFolderSource) {
    sys.SetSpecialFolder(kCsidlProgramFiles, "D:\\Programme");
    ASSERT_TRUE(Load(TestPackage().Build(), /*win98se=*/true));
    EXPECT_STREQ(folder.c_str(), "C:\\Program Files\\Quillet");  // the shell is not asked

    Loading nt, root;
    nt.sys.SetSpecialFolder(kCsidlProgramFiles, "D:\\Programme");
    ASSERT_TRUE(nt.Load(TestPackage().Build()));
    EXPECT_STREQ(nt.folder.c_str(), "D:\\Programme\\Quillet");
    root.sys.SetSpecialFolder(kCsidlProgramFiles, "E:\\");
    ASSERT_TRUE(root.Load(TestPackage().Build()));
    EXPECT_STREQ(root.folder.c_str(), "E:\\Quillet");  // no doubled backslash

    FakeSystem bare;
    bare.RemoveSpecialFolder(kCsidlProgramFiles);
    char out[kMaxPath];
    ProgramFilesFolder(bare, false, out);
    EXPECT_STREQ(out, "C:\\Program Files");
    bare.SetSpecialFolder(kCsidlProgramFiles, "E:\\Progs");
    bare.Fail(FakeSystem::Op::GetSpecialFolderPath, 1, kErrorAccessDenied, kCsidlProgramFiles);
    ProgramFilesFolder(bare, false, out);
    EXPECT_STREQ(out, "C:\\Program Files");
    ProgramFilesFolder(bare, false, out);
    EXPECT_STREQ(out, "E:\\Progs");
    bare.SetSpecialFolder(kCsidlProgramFiles, "", false);  // the shell answers, but with no path
    ProgramFilesFolder(bare, false, out);
    EXPECT_STREQ(out, "C:\\Program Files");
}

// A failed call or a full disk while Setup.ini is copied out: the bare folder, no file, no message.
TEST_F(PackageLoaderTest, TemporaryFileProblemsLeaveTheBareFolderAndNoFile) {
    const FakeSystem::Op ops[] = {FakeSystem::Op::Write, FakeSystem::Op::CloseFile,
                                  FakeSystem::Op::CreateAlways, FakeSystem::Op::GetTempPath,
                                  FakeSystem::Op::GetTempFileName};
    for (size_t i = 0; i <= std::size(ops); ++i) {  // the last: a full disk
        SCOPED_TRACE(i);
        Loading s;
        i < std::size(ops) ? s.sys.Fail(ops[i]) : s.sys.SetFreeSpace(5);
        ASSERT_TRUE(s.Load(TestPackage().Build()));
        EXPECT_STREQ(s.folder.c_str(), "C:\\Program Files");
        EXPECT_TRUE(s.sys.messages.empty());
        s.ExpectCleanExit();
        for (const std::string& l : s.sys.log) {
            EXPECT_NE(l, "CreateAlways ") << "wrote to an empty path";
            EXPECT_NE(l, "DeleteFile ") << "deleted an empty path";
        }
    }
}

}  // namespace
