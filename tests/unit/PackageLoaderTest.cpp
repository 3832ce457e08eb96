// The setup package loader against the in-memory system: where the package is looked for, how
// the language entry is chosen, every package error, and the default folder from FOLDERNAME.
#include <gtest/gtest.h>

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
    std::unique_ptr<ReadableFile> OpenForRead(const char* path) override {
        ++opens;
        if (opens == failOpen) return nullptr;
        if (opens == replaceBeforeOpen) AddFile(path, replacement);
        return FakeSystem::OpenForRead(path);
    }
};

std::string Payload(const PackagePayload& p) {
    return p.pData ? std::string(reinterpret_cast<const char*>(p.pData), p.nSize) : std::string();
}

class PackageLoaderTest : public ::testing::Test {
protected:
    OpenCountingSystem sys;
    PackagePayload payloads[kPayloadCount];
    Str folder;

    bool Load(const std::string& bytes, bool win98se = false) {
        sys.AddFile(kCab, bytes);
        return Run(win98se);
    }
    bool Run(bool win98se = false) { return LoadSetupPackage(sys, win98se, payloads, folder); }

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
        if (sys.FileExists(kCab)) EXPECT_NE(sys.FakeSystem::OpenForRead(kCab), nullptr);
        EXPECT_TRUE(sys.ListUnder("C:\\TEMP").empty());
    }
    void ExpectBadCab(int loaded) {
        EXPECT_EQ(MessageIds(), std::vector<unsigned>{IDS_BAD_CAB});
        for (int i = 0; i < kPayloadCount; ++i)
            EXPECT_EQ(payloads[i].pData != nullptr, i < loaded) << "payload " << i + 1;
        EXPECT_TRUE(folder.empty());
        ExpectCleanExit();
    }
};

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
    bool wrote = false, deleted = false;
    for (const std::string& l : sys.log) {
        if (l == "Write C:\\TEMP\\QLT1.tmp " + std::to_string(p.common[1].size())) wrote = true;
        if (l == "DeleteFile C:\\TEMP\\QLT1.tmp") deleted = true;
    }
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(deleted);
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
        const char* command;
        const char* location;
        const char* installer;
        const char* folder;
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
        FakeSystem s;
        s.AddFile(kCab, bytes);
        s.AddStringValue(key, "UninstallString", c.command);
        s.AddStringValue(key, "InstallLocation", c.location);
        if (c.installer) s.AddFile(c.installer, "MZ");
        s.AddFile("D:\\My Apps\\Q\\quillet.exe", "MZ");
        PackagePayload a[kPayloadCount];
        Str f;
        ASSERT_TRUE(LoadSetupPackage(s, false, a, f)) << c.command;
        EXPECT_STREQ(f.c_str(), c.folder) << c.command << " " << c.location;
    }
}

TEST_F(PackageLoaderTest, PackageIsNamedAfterTheRunningExecutable) {
    sys.SetModuleFileName("D:\\setup\\setup.exe");
    sys.AddFile("D:\\setup\\Install.cab", TestPackage().Build());  // the wrong name
    sys.AddFile("D:\\setup\\setup.cab", TestPackage().Build());
    EXPECT_TRUE(Run());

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
        sys.messages.clear();
        sys.waitCursorBegins = sys.waitCursorEnds = 0;
        sys.SetModuleFileName(module.c_str());
        EXPECT_FALSE(Run());
        EXPECT_EQ(MessageIds(), std::vector<unsigned>{IDS_NO_CAB});
        for (const PackagePayload& p : payloads) EXPECT_EQ(p.pData, nullptr);
        EXPECT_TRUE(folder.empty());
        for (const std::string& l : sys.log)
            EXPECT_EQ(l.find("GetTempFileName"), std::string::npos);
        ExpectCleanExit();
    }
}

TEST_F(PackageLoaderTest, FirstMatchingEntryWinsWhetherByCodePageOrLanguageId) {
    sys.SetLocale(0x0411, 932);  // language id 17
    TestPackage p;
    p.entries = {{1, 9, "en", "en"}, {0, 932, "by-cp", "cp"}, {1, 17, "by-id", "id"}};
    ASSERT_TRUE(Load(p.Build()));
    EXPECT_EQ(Payload(payloads[5]), "by-cp");
    EXPECT_EQ(sys.opens, 1);  // no reopen when the first pass finds an entry

    OpenCountingSystem other;
    other.SetLocale(0x0411, 932);
    p.entries = {{1, 17, "by-id", "id"}, {0, 932, "by-cp", "cp"}};
    other.AddFile(kCab, p.Build());
    PackagePayload more[kPayloadCount];
    Str f;
    ASSERT_TRUE(LoadSetupPackage(other, false, more, f));
    EXPECT_EQ(Payload(more[5]), "by-id");

    // Chinese systems share language id 4; the code page tells them apart.
    OpenCountingSystem tw;
    tw.SetLocale(0x0404, 950);
    p.entries = {{1, 9, "en", "en"}, {0, 936, "zh-CN", "s"}, {0, 950, "zh-TW", "t"}};
    tw.AddFile(kCab, p.Build());
    PackagePayload third[kPayloadCount];
    ASSERT_TRUE(LoadSetupPackage(tw, false, third, f));
    EXPECT_EQ(Payload(third[5]), "zh-TW");
}

TEST_F(PackageLoaderTest, FallbackPassAfterReopenAndLastEntryWhenNothingFits) {
    sys.SetLocale(0x0411, 932);
    TestPackage p;
    p.entries = {
        {1, 7, "de", "de"}, {1, 1200, "id1200", "x"}, {1, 9, "en", "en"}, {0, 1200, "cp1200", "y"}};
    ASSERT_TRUE(Load(p.Build()));
    EXPECT_EQ(Payload(payloads[5]), "en");
    EXPECT_EQ(sys.opens, 2);

    OpenCountingSystem cp;
    cp.SetLocale(0x0411, 932);
    p.entries = {{1, 7, "de", "de"}, {0, 1252, "cp1252", "x"}, {0, 1200, "cp1200", "y"}};
    cp.AddFile(kCab, p.Build());
    PackagePayload a[kPayloadCount];
    Str f;
    ASSERT_TRUE(LoadSetupPackage(cp, false, a, f));
    EXPECT_EQ(Payload(a[5]), "cp1200");  // 1200, not 1252

    OpenCountingSystem none;
    none.SetLocale(0x0411, 932);
    p.entries = {{1, 7, "de", "de"}, {0, 936, "zh", "zh"}, {1, 12, "fr", "fr-licence"}};
    none.AddFile(kCab, p.Build());
    PackagePayload b[kPayloadCount];
    ASSERT_TRUE(LoadSetupPackage(none, false, b, f));
    EXPECT_EQ(Payload(b[5]), "fr");
    EXPECT_EQ(Payload(b[6]), "fr-licence");
}

TEST_F(PackageLoaderTest, ReopenIsCheckedLikeTheFirstOpen) {
    sys.SetLocale(0x0411, 932);
    sys.failOpen = 2;
    EXPECT_FALSE(Load(TestPackage().Build()));  // only an English entry: the fallback reopens
    EXPECT_EQ(MessageIds(), std::vector<unsigned>{IDS_NO_CAB});
    for (const PackagePayload& p : payloads) EXPECT_EQ(p.pData, nullptr);
    ExpectCleanExit();

    // The file shrank below its table between the two opens.
    OpenCountingSystem shrunk;
    shrunk.SetLocale(0x0411, 932);
    TestPackage p;
    std::string full = p.Build();
    shrunk.replaceBeforeOpen = 2;
    shrunk.replacement = full.substr(0, 60);
    shrunk.AddFile(kCab, full);
    PackagePayload a[kPayloadCount];
    Str f;
    EXPECT_FALSE(LoadSetupPackage(shrunk, false, a, f));
    ASSERT_EQ(shrunk.messages.size(), 1u);
    EXPECT_EQ(shrunk.messages[0].id, static_cast<unsigned>(IDS_BAD_CAB));
}

TEST_F(PackageLoaderTest, EmptyOrImpossibleTableLoadsTheCommonPayloadsThenFails) {
    TestPackage p;
    p.entries.clear();
    EXPECT_FALSE(Load(p.Build()));  // languageCount 0
    ExpectBadCab(5);
    EXPECT_EQ(Payload(payloads[4]), p.common[4]);
}

TEST_F(PackageLoaderTest, NegativeAndHugeCounts) {
    TestPackage p;
    p.overrideCount = true;
    p.countOverride = -1;
    EXPECT_FALSE(Load(p.Build()));
    ExpectBadCab(5);

    for (int32_t count : {INT32_MAX, INT32_MIN, 178956971, 2}) {
        OpenCountingSystem s;
        TestPackage q;
        q.overrideCount = true;
        q.countOverride = count;
        std::string bytes = q.Build();
        if (count == 2) bytes.resize(48 + 24 + 10);  // claims two entries, holds one and a bit
        s.AddFile(kCab, bytes);
        PackagePayload a[kPayloadCount];
        Str f;
        EXPECT_FALSE(LoadSetupPackage(s, false, a, f)) << count;
        ASSERT_EQ(s.messages.size(), 1u) << count;
        EXPECT_EQ(s.messages[0].id, static_cast<unsigned>(IDS_BAD_CAB));
        EXPECT_EQ(a[0].pData != nullptr, count == INT32_MIN) << count;  // negative: table fits
    }
}

TEST_F(PackageLoaderTest, TinyFilesAreDamaged) {
    EXPECT_FALSE(Load(std::string(47, '\0')));
    ExpectBadCab(0);

    OpenCountingSystem s;
    s.AddFile(kCab, std::string(48, '\0'));  // a header only: payload 1 has size 0
    PackagePayload a[kPayloadCount];
    Str f;
    EXPECT_FALSE(LoadSetupPackage(s, false, a, f));
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].id, static_cast<unsigned>(IDS_BAD_CAB));
}

TEST_F(PackageLoaderTest, PayloadSizeAndPositionFaults) {
    TestPackage p;
    std::string bytes = p.Build();
    TestPackage::Put32(bytes, 24, 0);  // payload 3 size 0
    EXPECT_FALSE(Load(bytes));
    ExpectBadCab(2);
}

TEST_F(PackageLoaderTest, PayloadEndingAtTheFileEndLoadsOneByteMoreDoesNot) {
    TestPackage p;
    std::string bytes = p.Build();  // the licence is the last payload of the file
    ASSERT_TRUE(Load(bytes));

    OpenCountingSystem s;
    TestPackage::Put32(bytes, 48 + 20, static_cast<uint32_t>(p.entries[0].licence.size() + 1));
    s.AddFile(kCab, bytes);
    PackagePayload a[kPayloadCount];
    Str f;
    EXPECT_FALSE(LoadSetupPackage(s, false, a, f));
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].id, static_cast<unsigned>(IDS_BAD_CAB));
    EXPECT_NE(a[5].pData, nullptr);
    EXPECT_EQ(a[6].pData, nullptr);
}

TEST_F(PackageLoaderTest, WrappingOffsetIsOutsideTheFile) {
    TestPackage p;
    std::string bytes = p.Build();
    TestPackage::Put32(bytes, 4, 0xFFFFFFFFu);  // payload 1 at offset 2^32 - 1, size 10
    EXPECT_FALSE(Load(bytes));
    ExpectBadCab(0);
}

TEST_F(PackageLoaderTest, ShortReadsAndFileErrorsAreDamage) {
    TestPackage p;
    std::string bytes = p.Build();
    // Payload 4 starts after 48 + 24 + the first three payloads.
    uint64_t at = 48 + 24 + p.common[0].size() + p.common[1].size() + p.common[2].size() + 2;
    sys.ShortReadAt(at);
    EXPECT_FALSE(Load(bytes));
    ExpectBadCab(3);  // the half-read payload is not kept

    for (FakeSystem::Op op : {FakeSystem::Op::Length, FakeSystem::Op::Seek}) {
        OpenCountingSystem s;
        s.AddFile(kCab, bytes);
        s.Fail(op);
        PackagePayload a[kPayloadCount];
        Str f;
        EXPECT_FALSE(LoadSetupPackage(s, false, a, f));
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.messages[0].id, static_cast<unsigned>(IDS_BAD_CAB));
    }
    OpenCountingSystem h;
    h.AddFile(kCab, bytes);
    h.FailReadAt(10);  // inside the header
    PackagePayload a[kPayloadCount];
    Str f;
    EXPECT_FALSE(LoadSetupPackage(h, false, a, f));
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0].id, static_cast<unsigned>(IDS_BAD_CAB));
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
    const char* setupIni;
    const char* folder;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }

class DefaultFolderTest : public PackageLoaderTest,
                          public ::testing::WithParamInterface<FolderCase> {};

TEST_P(DefaultFolderTest, FromFolderName) {
    TestPackage p;
    p.common[1] = GetParam().setupIni;
    ASSERT_TRUE(Load(p.Build()));
    EXPECT_STREQ(folder.c_str(), GetParam().folder) << GetParam().setupIni;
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
                   "C:\\Program Files\\..;..;Windows"}));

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

    OpenCountingSystem nt;
    nt.SetSpecialFolder(kCsidlProgramFiles, "D:\\Programme");
    nt.AddFile(kCab, TestPackage().Build());
    PackagePayload a[kPayloadCount];
    Str f;
    ASSERT_TRUE(LoadSetupPackage(nt, false, a, f));
    EXPECT_STREQ(f.c_str(), "D:\\Programme\\Quillet");

    OpenCountingSystem root;
    root.SetSpecialFolder(kCsidlProgramFiles, "E:\\");
    root.AddFile(kCab, TestPackage().Build());
    PackagePayload b[kPayloadCount];
    Str g;
    ASSERT_TRUE(LoadSetupPackage(root, false, b, g));
    EXPECT_STREQ(g.c_str(), "E:\\Quillet");  // no doubled backslash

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

TEST_F(PackageLoaderTest, NameThatDoesNotFitIsNotCut) {
    // "C:\Program Files\" is 17 characters: 242 more make 259, the most a path may hold.
    TestPackage p;
    p.common[1] = "[OTHER]\r\nFOLDERNAME=" + std::string(242, 'n') + "\r\n";
    ASSERT_TRUE(Load(p.Build()));
    EXPECT_EQ(folder.size(), 259u);

    OpenCountingSystem s;
    p.common[1] = "[OTHER]\r\nFOLDERNAME=" + std::string(243, 'n') + "\r\n";
    s.AddFile(kCab, p.Build());
    PackagePayload a[kPayloadCount];
    Str f;
    ASSERT_TRUE(LoadSetupPackage(s, false, a, f));
    EXPECT_STREQ(f.c_str(), "C:\\Program Files");
}

TEST_F(PackageLoaderTest, TemporaryFileProblemsLeaveTheBareFolderAndNoFile) {
    for (FakeSystem::Op op :
         {FakeSystem::Op::Write, FakeSystem::Op::CloseFile, FakeSystem::Op::CreateAlways,
          FakeSystem::Op::GetTempPath, FakeSystem::Op::GetTempFileName}) {
        OpenCountingSystem s;
        s.AddFile(kCab, TestPackage().Build());
        s.Fail(op);
        PackagePayload a[kPayloadCount];
        Str f;
        ASSERT_TRUE(LoadSetupPackage(s, false, a, f)) << static_cast<int>(op);
        EXPECT_STREQ(f.c_str(), "C:\\Program Files") << static_cast<int>(op);
        EXPECT_TRUE(s.ListUnder("C:\\TEMP").empty()) << static_cast<int>(op);
        EXPECT_TRUE(s.messages.empty());
        for (const std::string& l : s.log) {
            EXPECT_NE(l, "CreateAlways ") << "wrote to an empty path";
            EXPECT_NE(l, "DeleteFile ") << "deleted an empty path";
        }
    }
    // A full disk while writing the copy of Setup.ini.
    OpenCountingSystem full;
    full.AddFile(kCab, TestPackage().Build());
    full.SetFreeSpace(5);
    PackagePayload a[kPayloadCount];
    Str f;
    ASSERT_TRUE(LoadSetupPackage(full, false, a, f));
    EXPECT_STREQ(f.c_str(), "C:\\Program Files");
    EXPECT_TRUE(full.ListUnder("C:\\TEMP").empty());
}

}  // namespace
