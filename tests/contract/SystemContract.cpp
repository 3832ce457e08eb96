// Contract cases of ql::System: each states a rule of the platform that the installer relies
// on, and runs both against the fake (natively) and against Win32System (under Wine).
#include "SystemContract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace ql {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

class SystemContract : public ::testing::Test {
protected:
    void SetUp() override {
        fx = MakeContractFixture(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(fx, nullptr);
        root = fx->Root();
    }
    void TearDown() override { fx.reset(); }

    System& Sys() { return fx->Sys(); }
    std::string P(const std::string& name) const { return root + "\\" + name; }
    // Makes a file with these bytes through the System itself.
    bool Make(const std::string& path, const std::string& bytes = "") {
        auto w = Create(path);
        if (!w) return false;
        uint32_t written = 0;
        return w->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written) &&
               written == bytes.size() && w->Close();
    }
    uint32_t Error() { return fx->LastError(); }
    // The objects the making calls give, null on failure, each call's Status kept in made; and
    // the code of a failure alone.
    Status made;
    std::unique_ptr<ReadableFile> Open(const std::string& path) {
        std::unique_ptr<ReadableFile> file;
        made = Sys().OpenForRead(path.c_str(), file);
        return file;
    }
    std::unique_ptr<WritableFile> Create(const std::string& path) {
        std::unique_ptr<WritableFile> file;
        made = Sys().CreateAlways(path.c_str(), file);
        return file;
    }
    std::unique_ptr<RegistryKey> Key(const std::string& subkey) {
        std::unique_ptr<RegistryKey> key;
        made = Sys().CreateKeyLM(subkey.c_str(), key);
        return key;
    }
    uint32_t OpenError(const std::string& path) { return Open(path), made.error(); }
    uint32_t CreateError(const std::string& path) { return Create(path), made.error(); }
    // Why path has no attributes (0: it has them).
    uint32_t ProbeError(const std::string& path) {
        uint32_t attributes;
        return Sys().GetFileAttributes(path.c_str(), attributes).error();
    }
    // The bytes of a file, read through the System; "(unreadable)" when it cannot be read.
    std::string Contents(const std::string& path) {
        auto r = Open(path);
        std::string bytes(1 << 16, '\0');
        uint32_t got = 0;
        if (!r || !r->Read(&bytes[0], static_cast<uint32_t>(bytes.size()), got))
            return "(unreadable)";
        bytes.resize(got);
        return bytes;
    }
    bool SetRawValue(const char* key, const char* name, uint32_t type, const std::string& bytes) {
        return fx->SetRawValue(key, name, type, bytes);
    }

    std::unique_ptr<ContractFixture> fx;
    std::string root;
};

// File identity: every name of one file is the same file, and nothing else is.
TEST_F(SystemContract, SameFileByIdentity) {
    const std::string f = P("Same File.txt"), twin = P("twin.txt");
    ASSERT_TRUE(Make(f, "x"));
    ASSERT_TRUE(Make(twin, "x"));  // same bytes, another file
    EXPECT_TRUE(Sys().SameFile(f.c_str(), f.c_str()));
    EXPECT_TRUE(Sys().SameFile(f.c_str(), Upper(f).c_str()));
    EXPECT_TRUE(Sys().SameFile((f + " ").c_str(), f.c_str()));  // the trailing blank is dropped
    char shortPath[260];
    ASSERT_TRUE(Sys().GetShortPathName(f.c_str(), shortPath, sizeof shortPath));
    EXPECT_TRUE(Sys().SameFile(shortPath, f.c_str())) << shortPath;
    EXPECT_FALSE(Sys().SameFile(f.c_str(), twin.c_str()));
    {
        // Held open without sharing by someone else: identity is still known.
        auto held = Open(f);
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(Sys().SameFile(f.c_str(), shortPath));
    }
    EXPECT_FALSE(Sys().SameFile(f.c_str(), P("missing").c_str()));
    EXPECT_EQ(Error(), kErrorFileNotFound);
    EXPECT_FALSE(Sys().SameFile(P("missing").c_str(), f.c_str()));
    EXPECT_EQ(Error(), kErrorFileNotFound);
    EXPECT_FALSE(Sys().SameFile(root.c_str(), root.c_str()));  // a folder does not open
    EXPECT_EQ(Error(), kErrorAccessDenied);

    char module[260];
    ASSERT_TRUE(Sys().GetModuleFileName(module, sizeof module));
    EXPECT_TRUE(Sys().SameFile(module, Upper(module).c_str()));  // the running program
    EXPECT_FALSE(Sys().SameFile(module, f.c_str()));
}

// A drive that names a folder (subst, a mapped drive) reaches the same files.
TEST_F(SystemContract, SameFileThroughAnotherDrive) {
    std::string alias = fx->AliasOf(root);
    if (alias.empty()) GTEST_SKIP() << "this run has no drive alias";
    const std::string f = P("Setup.ini");
    ASSERT_TRUE(Make(f, "[S]\r\n"));
    std::string through = alias + (alias.back() == '\\' ? "" : "\\") + "Setup.ini";
    EXPECT_NE(Sys().GetFileAttributes(through.c_str()), kInvalidFileAttributes) << through;
    EXPECT_TRUE(Sys().SameFile(through.c_str(), f.c_str())) << through;
    ASSERT_TRUE(Make(P("other.ini")));
    EXPECT_FALSE(Sys().SameFile(through.c_str(), P("other.ini").c_str()));
}

// The platform drops the blanks and dots that end the last name of a path: the folder, the file,
// the current folder made or reached through "Quillet " are those of "Quillet".
TEST_F(SystemContract, TrailingBlanksAndDotsOfTheLastNameAreDropped) {
    const char* endings[] = {" ", ".", "  ", ". ", " .", "..", " . .  "};
    int i = 0;
    for (const char* end : endings) {
        SCOPED_TRACE(std::string("ending \"") + end + "\"");
        const std::string name = "Quillet" + std::to_string(i++), plain = P(name),
                          spelled = P(name + end);
        ASSERT_TRUE(Sys().CreateDirectory(spelled.c_str()));
        EXPECT_EQ(Sys().GetFileAttributes(plain.c_str()), kAttrDirectory);
        EXPECT_EQ(Sys().GetFileAttributes(spelled.c_str()), kAttrDirectory);
        EXPECT_EQ(Sys().CreateDirectory(plain.c_str()).error(), kErrorAlreadyExists);
        EXPECT_EQ(Sys().CreateDirectory(spelled.c_str()).error(), kErrorAlreadyExists);

        ASSERT_TRUE(Sys().SetCurrentDirectory(spelled.c_str()));
        ASSERT_TRUE(Make("rel.txt", "r"));  // relative to the current folder
        EXPECT_NE(Sys().GetFileAttributes((plain + "\\rel.txt").c_str()), kInvalidFileAttributes);
        ASSERT_TRUE(Sys().SetCurrentDirectory(root.c_str()));

        const std::string ini = plain + "\\Setup.ini";
        ASSERT_TRUE(Make(ini + end, "[S]\r\nK=v\r\n"));
        EXPECT_TRUE(Sys().SameFile(ini.c_str(), (ini + end).c_str()));
        char v[16];
        Sys().ReadProfileString("S", "K", "", v, sizeof v, (ini + end).c_str());
        EXPECT_STREQ(v, "v");
        EXPECT_TRUE(Sys().DeleteFile((ini + end).c_str()));
        EXPECT_EQ(ProbeError(ini), kErrorFileNotFound);
    }
}

// Blanks that end any other name stay part of it, and so does every dot but one: a path through
// "Quillet \" does not reach the folder "Quillet". A name followed by a separator is such a name.
TEST_F(SystemContract, TrailingBlanksOfAMiddleNameAreKept) {
    const std::string folder = P("Quillet"), ini = folder + "\\Setup.ini";
    ASSERT_TRUE(Sys().CreateDirectory(folder.c_str()));
    ASSERT_TRUE(Make(ini, "[S]\r\nK=v\r\n"));
    // One dot alone is dropped.
    EXPECT_EQ(Sys().GetFileAttributes(P("Quillet.\\Setup.ini").c_str()),
              Sys().GetFileAttributes(ini.c_str()));
    EXPECT_TRUE(Sys().SameFile(P("Quillet.\\Setup.ini").c_str(), ini.c_str()));
    EXPECT_EQ(Sys().GetFileAttributes(P("Quillet.\\").c_str()), kAttrDirectory);

    for (const char* end : {" ", "  ", "..", ". ", " ."}) {
        SCOPED_TRACE(std::string("ending \"") + end + "\"");
        const std::string through = P(std::string("Quillet") + end);
        EXPECT_EQ(ProbeError(through + "\\Setup.ini"), 3u);
        EXPECT_EQ(OpenError((through + "\\Setup.ini").c_str()), 3u);
        EXPECT_EQ(Sys().DeleteFile((through + "\\Setup.ini").c_str()).error(), 3u);
        EXPECT_EQ(CreateError((through + "\\new.txt").c_str()), 3u);
        EXPECT_EQ(Sys().CreateDirectory((through + "\\new").c_str()).error(), 3u);
        // The profile functions make the name a full path before they open it, so the path
        // is resolved twice: a name ending in ".." loses both dots there.
        char v[16];
        Sys().ReadProfileString("S", "K", "none", v, sizeof v, (through + "\\Setup.ini").c_str());
        EXPECT_STREQ(v, std::string(end) == ".." ? "v" : "none");
        // The last name, when a separator follows it.
        EXPECT_EQ(ProbeError(through + "\\"), kErrorFileNotFound);
        EXPECT_EQ(Sys().SetCurrentDirectory((through + "\\").c_str()).error(), kErrorFileNotFound);
    }
    EXPECT_TRUE(Sys().DeleteFile(ini.c_str()));
}

// A folder made through "Spaced \" keeps the blank in its name; "Spaced" is then another name
// that does not exist, and the folder is reached only with a separator after the blank.
TEST_F(SystemContract, AFolderMadeWithASeparatorAfterTheBlankKeepsIt) {
    ASSERT_TRUE(Sys().CreateDirectory(P("Spaced \\").c_str()));
    EXPECT_EQ(Sys().GetFileAttributes(P("Spaced \\").c_str()), kAttrDirectory);
    EXPECT_EQ(Sys().GetFileAttributes(P("Spaced").c_str()), kInvalidFileAttributes);
    EXPECT_EQ(Sys().GetFileAttributes(P("Spaced ").c_str()), kInvalidFileAttributes);
    ASSERT_TRUE(Make(P("Spaced \\f.txt")));
    EXPECT_FALSE(Sys().SetCurrentDirectory(P("Spaced").c_str()));
    EXPECT_TRUE(Sys().SetCurrentDirectory(P("Spaced \\").c_str()));
    EXPECT_TRUE(Sys().SetCurrentDirectory(root.c_str()));
    EXPECT_TRUE(Sys().DeleteFile(P("Spaced \\f.txt").c_str()));
}

// Every file operation on every kind of path: what succeeds, and the error code of what
// fails. Each cell runs in a fresh folder holding a folder "Dir", a file "file.txt", a
// read-only file "ro.txt" and a hidden file "hid.txt".
TEST_F(SystemContract, OperationsOnEachKindOfPath) {
    // kSkip: not asserted. Writing over a read-only file is refused on Windows, but Wine run
    // as root (as here) does it; writing over a hidden file with normal attributes is refused
    // on Windows too (the fake does so), and Wine does it whoever runs it.
    constexpr uint32_t kOk = 0, kSkip = 1;
    constexpr uint32_t kNoFile = kErrorFileNotFound, kNoPath = 3, kDenied = kErrorAccessDenied,
                       kExists = kErrorAlreadyExists, kBadName = 123, kNotFolder = 267,
                       kShared = kErrorSharingViolation;
    const char* ops[] = {
        "GetFileAttributes", "OpenForRead",       "CreateAlways",    "DeleteFile",
        "CopyFile from",     "CopyFile to",       "CreateDirectory", "SetCurrentDirectory",
        "GetShortPathName",  "SetFileAttributes", "SameFile"};
    struct Row {
        const char* path;
        uint32_t want[11];  // per operation, in the order above
    } rows[] = {
        {"none.txt",
         {kNoFile, kNoFile, kOk, kNoFile, kNoFile, kOk, kOk, kNoFile, kNoFile, kNoFile, kNoFile}},
        {"nodir\\f",
         {kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoFile, kNoPath,
          kNoPath}},
        {"Dir",
         {kOk, kDenied, kDenied, kDenied, kDenied, kDenied, kExists, kOk, kOk, kOk, kDenied}},
        {"dir\\",
         {kOk, kDenied, kDenied, kDenied, kDenied, kDenied, kExists, kOk, kOk, kOk, kDenied}},
        {"FILE.TXT", {kOk, kOk, kOk, kOk, kOk, kShared, kExists, kNotFolder, kOk, kOk, kOk}},
        {"ro.txt", {kOk, kOk, kSkip, kDenied, kOk, kSkip, kExists, kNotFolder, kOk, kOk, kOk}},
        {"hid.txt", {kOk, kOk, kSkip, kOk, kOk, kSkip, kExists, kNotFolder, kOk, kOk, kOk}},
        {"file.txt\\",
         {kNoPath, kBadName, kBadName, kBadName, kBadName, kBadName, kExists, kBadName, kOk,
          kBadName, kBadName}},
        {"file.txt\\x",
         {kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoFile, kNoPath,
          kNoPath}},
        {"a?b",
         {kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName,
          kBadName, kBadName}},
        {"a*b",
         {kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName,
          kBadName, kBadName}},
        {"a<b>",
         {kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kBadName, kNoFile,
          kBadName, kBadName}},
    };
    int cell = 0;
    for (const Row& row : rows) {
        for (size_t op = 0; op < sizeof ops / sizeof *ops; ++op) {
            if (row.want[op] == kSkip) continue;
            const std::string dir = P("c" + std::to_string(cell++));
            ASSERT_TRUE(Sys().CreateDirectory(dir.c_str()));
            ASSERT_TRUE(Sys().CreateDirectory((dir + "\\Dir").c_str()));
            ASSERT_TRUE(Make(dir + "\\file.txt", "f"));
            ASSERT_TRUE(Make(dir + "\\ro.txt", "r"));
            ASSERT_TRUE(Sys().SetFileAttributes((dir + "\\ro.txt").c_str(), kAttrReadOnly));
            ASSERT_TRUE(Make(dir + "\\hid.txt", "h"));
            ASSERT_TRUE(Sys().SetFileAttributes((dir + "\\hid.txt").c_str(), kAttrHidden));
            const std::string path = dir + "\\" + row.path, other = dir + "\\file.txt";
            const char* p = path.c_str();
            char buf[260];
            uint32_t attributes;
            bool ok = false;
            Status status;  // the error the calls that give one back carry with their failure
            std::unique_ptr<ReadableFile> readable;
            std::unique_ptr<WritableFile> writable;
            auto carried = [&](Status st) {
                status = st;
                return static_cast<bool>(st);
            };
            switch (op) {
            case 0: ok = carried(Sys().GetFileAttributes(p, attributes)); break;
            case 1: ok = carried(Sys().OpenForRead(p, readable)); break;
            case 2: ok = carried(Sys().CreateAlways(p, writable)); break;
            case 3: ok = carried(Sys().DeleteFile(p)); break;
            case 4: ok = carried(Sys().CopyFile(p, (dir + "\\copy").c_str())); break;
            case 5: ok = carried(Sys().CopyFile(other.c_str(), p)); break;
            case 6: ok = carried(Sys().CreateDirectory(p)); break;
            case 7: ok = carried(Sys().SetCurrentDirectory(p)); break;
            case 8: ok = carried(Sys().GetShortPathName(p, buf, sizeof buf)); break;
            case 9: ok = carried(Sys().SetFileAttributes(p, kAttrNormal)); break;
            case 10: ok = Sys().SameFile(p, p); break;
            }
            uint32_t got = ok ? kOk : status ? Error() : status.error();
            EXPECT_EQ(got, row.want[op]) << ops[op] << " of \"" << row.path << "\"";
            ASSERT_TRUE(Sys().SetCurrentDirectory(root.c_str()));
        }
    }
}

// Making a folder where one exists fails with 183, a drive's root included.
TEST_F(SystemContract, CreatingAFolderThatExists) {
    for (const std::string& again : {root, root + "\\", root.substr(0, 3)}) {
        EXPECT_EQ(Sys().CreateDirectory(again.c_str()).error(), kErrorAlreadyExists) << again;
    }
    // One level at a time, and relative to the current folder.
    EXPECT_FALSE(Sys().CreateDirectory(P("a\\b").c_str()));
    ASSERT_TRUE(Sys().CreateDirectory(P("a").c_str()));
    ASSERT_TRUE(Sys().SetCurrentDirectory(P("a").c_str()));
    EXPECT_TRUE(Sys().CreateDirectory("b"));
    EXPECT_EQ(Sys().CreateDirectory("B").error(), kErrorAlreadyExists);
    EXPECT_EQ(Sys().GetFileAttributes(P("A\\B").c_str()), kAttrDirectory);
    ASSERT_TRUE(Sys().SetCurrentDirectory(root.c_str()));
}

// Names of files and registry keys match in any letter case; the first spelling stays.
TEST_F(SystemContract, LetterCaseOfFileAndKeyNames) {
    ASSERT_TRUE(Make(P("MiXed.TXT"), "old"));
    EXPECT_NE(Sys().GetFileAttributes(P("mixed.txt").c_str()), kInvalidFileAttributes);
    ASSERT_TRUE(Make(P("MIXED.txt"), "new"));  // the same file, rewritten
    EXPECT_EQ(Contents(P("mixed.TXT")), "new");
    ASSERT_TRUE(Make(P("Copy.txt"), "older"));
    EXPECT_TRUE(Sys().CopyFile(P("mixed.txt").c_str(), P("COPY.txt").c_str()));  // overwrites
    EXPECT_EQ(Contents(P("copy.TXT")), "new");
    EXPECT_FALSE(Sys().CopyFile(P("MIXED.TXT").c_str(), P("mixed.txt").c_str()));  // onto itself
    EXPECT_TRUE(Sys().DeleteFile(P("mIxEd.TxT").c_str()));
    EXPECT_EQ(Sys().GetFileAttributes(P("MiXed.TXT").c_str()), kInvalidFileAttributes);

    const char* key = "SOFTWARE\\QuilletContract\\Uninstall\\Quillet";
    {
        auto k = Key(key);
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->SetString("DisplayName", "Quillet"));
    }
    {
        auto k = Key("software\\quilletcontract\\UNINSTALL\\quillet");  // opens it
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->SetString("DISPLAYNAME", "Other"));
    }
    char v[16];
    EXPECT_EQ(Sys().QueryStringLM("SOFTWARE\\QUILLETCONTRACT\\uninstall\\QUILLET", "displayname", v,
                                  sizeof v),
              RegRead::Ok);
    EXPECT_STREQ(v, "Other");
    bool any = false;
    EXPECT_EQ(Sys().HasSubkeysLM("software\\quilletcontract\\UNINSTALL", any), RegRead::Ok);
    EXPECT_TRUE(any);
    EXPECT_EQ(Sys().HasSubkeysLM(key, any), RegRead::Ok);
    EXPECT_FALSE(any);
    // A key with a subkey is not deleted; a separator at the end is ignored, one at the start
    // is a bad path.
    EXPECT_EQ(Sys().DeleteKeyLM("software\\QuilletContract\\Uninstall").error(),
              kErrorAccessDenied);
    EXPECT_EQ(Key("\\SOFTWARE\\QuilletContract\\Other"), nullptr);
    EXPECT_EQ(made.error(), 161u);  // ERROR_BAD_PATHNAME
    EXPECT_EQ(Sys().QueryStringLM("\\SOFTWARE\\QuilletContract\\Uninstall\\Quillet", "DisplayName",
                                  v, sizeof v),
              RegRead::Failed);
    EXPECT_EQ(Error(), 161u);
    EXPECT_EQ(Sys().DeleteKeyLM("\\SOFTWARE\\QuilletContract\\Uninstall\\Quillet").error(), 161u);
    EXPECT_TRUE(Sys().DeleteKeyLM("software\\quilletcontract\\uninstall\\QUILLET\\"));
    EXPECT_EQ(Sys().QueryStringLM(key, "DisplayName", v, sizeof v), RegRead::NotFound);
    EXPECT_EQ(Sys().HasSubkeysLM(key, any), RegRead::NotFound);
    EXPECT_EQ(Sys().DeleteKeyLM(key).error(), kErrorFileNotFound);
    // A blank that ends a key name is part of it.
    EXPECT_EQ(Sys().QueryStringLM("SOFTWARE\\QuilletContract\\Uninstall\\Quillet ", "DisplayName",
                                  v, sizeof v),
              RegRead::NotFound);
    EXPECT_NE(Key("SOFTWARE\\QuilletContract\\Uninstall\\Quillet "), nullptr);
    EXPECT_FALSE(Sys().DeleteKeyLM(key));
    EXPECT_TRUE(Sys().DeleteKeyLM("SOFTWARE\\QuilletContract\\Uninstall\\Quillet "));
    // Accented letters fold too, in file and key names alike.
    if (fx->UseCodePage(1252)) {
        ASSERT_TRUE(Make(P("\xE9t\xE9.txt"), "x"));
        EXPECT_TRUE(Sys().SameFile(P("\xC9T\xC9.TXT").c_str(), P("\xE9t\xE9.txt").c_str()));
        EXPECT_NE(Key("SOFTWARE\\QuilletContract\\Uninstall\\\xE9"), nullptr);
        EXPECT_TRUE(Sys().DeleteKeyLM("SOFTWARE\\QuilletContract\\Uninstall\\\xC9"));
    }
    EXPECT_TRUE(Sys().DeleteKeyLM("SOFTWARE\\QuilletContract\\Uninstall"));
    EXPECT_TRUE(Sys().DeleteKeyLM("SOFTWARE\\QuilletContract"));
}

// Paths up to 247 characters make folders and up to 259 files everywhere; 261 and more fail
// with 206 everywhere. In between the platforms differ (Windows documents 248 for folders and
// 260 for files as limits; Wine accepts up to 260 for both): only "made, or refused with 206"
// is certain there.
TEST_F(SystemContract, LengthLimits) {
    for (size_t len = 240; len <= 264; ++len) {
        SCOPED_TRACE("length " + std::to_string(len));
        std::string path = root + "\\";
        ASSERT_LT(path.size() + 1, 240u);
        path += std::string(len - path.size(), 'n');
        ASSERT_EQ(Sys().GetFileAttributes(path.c_str()), kInvalidFileAttributes);
        const Status status = Sys().CreateDirectory(path.c_str());
        const bool made = static_cast<bool>(status);
        uint32_t error = status.error();
        if (len <= 247) {
            EXPECT_TRUE(made) << error;
        } else if (len >= 261) {
            EXPECT_FALSE(made);
        }
        if (!made) {
            EXPECT_EQ(error, kErrorFilenameExcedRange);
        }
        EXPECT_EQ(Sys().GetFileAttributes(path.c_str()) != kInvalidFileAttributes, made);

        error = CreateError(path + "x");
        const bool created = error == 0;
        if (len + 1 <= 259) {
            EXPECT_TRUE(created) << error;
        } else if (len + 1 >= 261) {
            EXPECT_FALSE(created);
        }
        if (!created) {
            EXPECT_EQ(error, kErrorFilenameExcedRange);
        } else {
            EXPECT_TRUE(Sys().DeleteFile((path + "x").c_str()));
        }
    }
}

// A file held open without sharing is neither deleted nor replaced (32); the running program
// is not deleted (5) nor overwritten (32), but it can be read and copied.
TEST_F(SystemContract, OpenFilesAndTheRunningProgram) {
    const std::string f = P("held.bin");
    ASSERT_TRUE(Make(f, "[S]\r\nK=held\r\n"));
    ASSERT_TRUE(Make(P("other.bin"), "other"));
    {
        auto held = Open(f);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(Sys().DeleteFile(f.c_str()).error(), kErrorSharingViolation);
        EXPECT_EQ(CreateError(f), kErrorSharingViolation);
        EXPECT_EQ(OpenError(f), kErrorSharingViolation);
        EXPECT_EQ(Sys().CopyFile(P("other.bin").c_str(), f.c_str()).error(),
                  kErrorSharingViolation);
        EXPECT_EQ(Sys().CopyFile(f.c_str(), P("copy.bin").c_str()).error(), kErrorSharingViolation);
        EXPECT_EQ(Sys().WriteProfileString("S", "K", "v", f.c_str()).error(),
                  kErrorSharingViolation);
        char v[8];
        Sys().ReadProfileString("S", "K", "unread", v, sizeof v, f.c_str());
        EXPECT_STREQ(v, "unread");
    }
    EXPECT_TRUE(Sys().DeleteFile(f.c_str()));

    char module[260];
    EXPECT_FALSE(Sys().GetModuleFileName(module, 4));  // never a cut path
    ASSERT_TRUE(Sys().GetModuleFileName(module, sizeof module));
    EXPECT_EQ(Sys().DeleteFile(module).error(), kErrorAccessDenied);
    EXPECT_EQ(CreateError(module), kErrorSharingViolation);
    EXPECT_NE(Open(module), nullptr);
    EXPECT_TRUE(Sys().CopyFile(module, P("copy.exe").c_str()));
    EXPECT_EQ(Sys().CopyFile(P("other.bin").c_str(), module).error(), kErrorSharingViolation);
    EXPECT_NE(Sys().GetFileAttributes(module), kInvalidFileAttributes);
}

// Each element of a short form is an 8.3 name without blanks, and the short form names the
// same file as the long one; asking again gives it unchanged.
TEST_F(SystemContract, ShortAndLongForms) {
    ASSERT_TRUE(Sys().CreateDirectory(P("Program Files").c_str()));
    ASSERT_TRUE(Sys().CreateDirectory(P("Program Files\\My App").c_str()));
    const std::string f = P("Program Files\\My App\\setup file.exe");
    ASSERT_TRUE(Make(f, "MZ"));
    char s[260], again[260];
    ASSERT_TRUE(Sys().GetShortPathName(f.c_str(), s, sizeof s));
    std::string shortForm = s;
    for (size_t i = 3, j; i < shortForm.size(); i = j + 1) {
        j = shortForm.find('\\', i);
        if (j == std::string::npos) j = shortForm.size();
        std::string e = shortForm.substr(i, j - i);
        size_t dot = e.find('.');
        EXPECT_EQ(e.find(' '), std::string::npos) << shortForm;
        EXPECT_LE(dot == std::string::npos ? e.size() : dot, 8u) << shortForm;
        if (dot != std::string::npos) {
            EXPECT_LE(e.size() - dot - 1, 3u) << shortForm;
        }
    }
    EXPECT_EQ(Sys().GetFileAttributes(s), Sys().GetFileAttributes(f.c_str()));
    EXPECT_TRUE(Sys().SameFile(s, f.c_str()));
    ASSERT_TRUE(Sys().GetShortPathName(s, again, sizeof again));
    EXPECT_STREQ(again, s);
    std::string lower = f;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    ASSERT_TRUE(Sys().GetShortPathName(lower.c_str(), again, sizeof again));
    EXPECT_EQ(Upper(again), Upper(s));
    // The short form of the folder leads to the files in it.
    ASSERT_TRUE(Sys().GetShortPathName(P("Program Files\\My App").c_str(), s, sizeof s));
    EXPECT_NE(Sys().GetFileAttributes((std::string(s) + "\\setup file.exe").c_str()),
              kInvalidFileAttributes);
    ASSERT_TRUE(Sys().SetCurrentDirectory(s));
    EXPECT_NE(Sys().GetFileAttributes("setup file.exe"), kInvalidFileAttributes);
    ASSERT_TRUE(Sys().SetCurrentDirectory(root.c_str()));

    EXPECT_EQ(Sys().GetShortPathName(P("missing").c_str(), s, sizeof s).error(),
              kErrorFileNotFound);
    EXPECT_EQ(Sys().GetShortPathName(P("none\\missing").c_str(), s, sizeof s).error(),
              kErrorFileNotFound);  // whichever element is missing
}

// No name holds a control character (1 to 31): a path with one names nothing, and nothing is
// made under it, for files and folders alike (123).
TEST_F(SystemContract, ControlCharactersAreNoPartOfAName) {
    const uint32_t kErrorInvalidName = 123;
    for (char c = 1; c < 0x20; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        const std::string path = P(std::string("a") + c + "b");
        EXPECT_FALSE(Make(path));
        EXPECT_EQ(Error(), kErrorInvalidName);
        EXPECT_EQ(Sys().CreateDirectory(path.c_str()).error(), kErrorInvalidName);
        EXPECT_EQ(Sys().GetFileAttributes(path.c_str()), kInvalidFileAttributes);
    }
}

// An ANSI name is converted whole with the code page before anything looks at it: a double-byte
// character whose trail byte is '\' (0x5C) or '|' (0x7C) is one character of the name, neither
// a separator nor a forbidden character, in file names and registry key names alike.
TEST_F(SystemContract, DoubleByteTrailBytesAreNoSeparators) {
    if (!fx->UseCodePage(932)) GTEST_SKIP() << "the ANSI code page is not 932";
    const std::string hyo = "\x95\x5C", po = "\x83\x7C";  // trail bytes '\' and '|'
    for (const std::string& name : {hyo, "Q" + hyo, po + "Q", hyo + po + ".d"}) {
        SCOPED_TRACE(::testing::PrintToString(name));
        const std::string dir = P(name), file = dir + "\\" + name + ".ini";
        ASSERT_TRUE(Sys().CreateDirectory(dir.c_str())) << Error();
        EXPECT_EQ(Sys().GetFileAttributes(dir.c_str()), kAttrDirectory);
        EXPECT_EQ(Sys().GetFileAttributes((dir + "\\").c_str()), kAttrDirectory);
        ASSERT_TRUE(Make(file, "[S]\r\nK=v\r\n")) << Error();
        EXPECT_NE(Sys().GetFileAttributes(file.c_str()), kInvalidFileAttributes);
        char v[8];
        Sys().ReadProfileString("S", "K", "none", v, sizeof v, file.c_str());
        EXPECT_STREQ(v, "v");
        char shortForm[260];
        ASSERT_TRUE(Sys().GetShortPathName(file.c_str(), shortForm, sizeof shortForm)) << Error();
        EXPECT_TRUE(Sys().SameFile(shortForm, file.c_str()))
            << ::testing::PrintToString(std::string(shortForm));
        ASSERT_TRUE(Sys().SetCurrentDirectory(dir.c_str()));
        EXPECT_TRUE(Sys().SameFile((name + ".ini").c_str(), file.c_str()));
        ASSERT_TRUE(Sys().SetCurrentDirectory(root.c_str()));
        EXPECT_TRUE(Sys().DeleteFile(file.c_str()));
        EXPECT_EQ(ProbeError(file), kErrorFileNotFound);

        const std::string key = "SOFTWARE\\QuilletContract\\" + name;
        ASSERT_NE(Key(key), nullptr);
        EXPECT_TRUE(Key(key)->SetString("V", "w"));
        EXPECT_EQ(Sys().QueryStringLM(key.c_str(), "V", v, sizeof v), RegRead::Ok);
        EXPECT_STREQ(v, "w");
        EXPECT_TRUE(Sys().DeleteKeyLM(key.c_str()));
        EXPECT_TRUE(Sys().DeleteKeyLM("SOFTWARE\\QuilletContract")) << "a key was left";
    }
}

// Which bytes start a double-byte character is the code page's own: the table that the fake,
// the fuzzers and the package builder read (base/CodePage) says what the system says, byte for
// byte, in every double-byte code page this run can use.
TEST_F(SystemContract, DoubleByteLeadBytesAreTheCodePagesOwn) {
    int used = 0;
    for (uint32_t acp : {932u, 936u, 950u}) {
        if (!fx->UseCodePage(acp)) continue;
        ++used;
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(Sys().IsDBCSLeadByte(static_cast<unsigned char>(b)),
                      IsLeadByteOf(acp, static_cast<unsigned char>(b)))
                << "code page " << acp << ", byte " << b;
    }
    if (used == 0) GTEST_SKIP() << "the ANSI code page is no double-byte one";
}

// Only the letters a-z match in either case: trail bytes that are letters in ASCII belong to two
// different characters. The length limits count characters, not bytes.
TEST_F(SystemContract, DoubleByteCharactersAreWhole) {
    if (!fx->UseCodePage(932)) GTEST_SKIP() << "the ANSI code page is not 932";
    const std::string a = P("\x83\x41"), dzi = P("\x83\x61");
    ASSERT_TRUE(Make(a, "a"));
    ASSERT_TRUE(Make(dzi, "dzi"));
    EXPECT_FALSE(Sys().SameFile(a.c_str(), dzi.c_str()));
    EXPECT_EQ(Contents(a), "a");

    // Two folders of 80 characters each: a path of 160 bytes more than its characters.
    ASSERT_LT(root.size(), 80u);
    std::string wide;
    for (int i = 0; i < 80; ++i) wide += "\x83\x41";
    const std::string first = P(wide), second = first + "\\" + wide, file = second + "\\f.txt";
    ASSERT_GT(file.size(), 260u);
    ASSERT_TRUE(Sys().CreateDirectory(first.c_str())) << Error();
    ASSERT_TRUE(Sys().CreateDirectory(second.c_str())) << Error();
    ASSERT_TRUE(Make(file, "f")) << Error();
    EXPECT_TRUE(Sys().DeleteFile(file.c_str()));
}

// What a profile read gives for the lines of a file: names match in any case and without
// their blanks, the value loses its blanks and then one pair of matching quotes, the first
// section and the first key of a name win.
TEST_F(SystemContract, ProfileReadingRules) {
    const std::string ini = P("Setup.ini");
    ASSERT_TRUE(Make(ini,
                     "Top=before any section\r\n"
                     "[S]\r\n"
                     "plain=Quillet\r\n"
                     "  Blanks  =   Talvenor Quillet  \r\n"
                     "Tabs=\t\tv\t \r\n"
                     "Controls=\v\f\x1a v \x1a\r\n"
                     "Nbsp=\xA0v\xA0\r\n"
                     "Dq=\"quoted\"\r\n"
                     "Sq=  'quoted'  \r\n"
                     "Inner=\" in \"\r\n"
                     "Once=\"\"x\"\"\r\n"
                     "Mixed=\"x'\r\n"
                     "Lone=\"\r\n"
                     "Pair=''\r\n"
                     "Empty=\r\n"
                     "Twice=1\r\n"
                     "Twice=2\r\n"
                     ";Comment=1\r\n"
                     "NoEquals\r\n"
                     "Eq=a=b\r\n"
                     "[S]\r\n"
                     "Second=in the repeated section\r\n"
                     "[a]b]\r\n"
                     "K=brackets\r\n"
                     "[Unclosed\r\n"
                     "AfterUnclosed=in a]b\r\n"
                     "  [ Spaced ]  \r\n"
                     "K=spaced\r\n"
                     "[Bare]\n"
                     "K=bare line feeds"));  // and no line break at the end
    struct Case {
        const char* section;
        const char* key;
        const char* want;  // "DEF": the default came back
    } cases[] = {
        {"S", "plain", "Quillet"},
        {"s", "PLAIN", "Quillet"},
        {" S ", " plain ", "Quillet"},
        {"S", "Blanks", "Talvenor Quillet"},
        {"S", "Tabs", "v"},
        {"S", "Controls", "v"},
        {"S", "Nbsp", "\xA0v\xA0"},
        {"S", "Dq", "quoted"},
        {"S", "Sq", "quoted"},
        {"S", "Inner", " in "},
        {"S", "Once", "\"x\""},
        {"S", "Mixed", "\"x'"},
        {"S", "Lone", "\""},
        {"S", "Pair", ""},
        {"S", "Empty", ""},
        {"S", "Twice", "1"},
        {"S", "Comment", "DEF"},
        {"S", ";Comment", "1"},  // no comment syntax: an entry like any other
        {"S", "NoEquals", "DEF"},
        {"S", "Eq", "a=b"},
        {"S", "Second", "DEF"},
        {"S", "Top", "DEF"},
        {"", "Top", "before any section"},
        {"a]b", "K", "brackets"},
        {"a", "K", "DEF"},
        {"Unclosed", "AfterUnclosed", "DEF"},
        {"a]b", "AfterUnclosed", "in a]b"},
        {"Spaced", "K", "spaced"},
        {"Bare", "K", "bare line feeds"},
        {"Bare", "plain", "DEF"},  // a key of another section
        {"None", "K", "DEF"},
    };
    for (const Case& c : cases) {
        char v[64];
        Sys().ReadProfileString(c.section, c.key, "DEF", v, sizeof v, ini.c_str());
        EXPECT_STREQ(v, c.want) << "[" << c.section << "] " << c.key;
    }
    // The default comes back without the blanks that end it and one pair of quotes.
    struct Default {
        const char* given;
        const char* want;
    } defaults[] = {{nullptr, ""}, {"dflt  ", "dflt"}, {"  lead", "  lead"},
                    {"'q'", "q"},  {"\"q\"  ", "q"},   {"\tt\t", "\tt\t"}};
    char v[16];
    for (const Default& d : defaults) {
        Sys().ReadProfileString("S", "none", d.given, v, sizeof v, ini.c_str());
        EXPECT_STREQ(v, d.want) << (d.given ? d.given : "(null)");
    }
    Sys().ReadProfileString("S", "plain", "DEF", v, sizeof v, P("missing.ini").c_str());
    EXPECT_STREQ(v, "DEF");
}

// A value is cut to the buffer, cap - 1 characters. A quoted value that fills the buffer
// exactly loses one more character (its closing quote is counted, then dropped).
TEST_F(SystemContract, ProfileValuesAreCutToTheBuffer) {
    const std::string ini = P("Cut.ini");
    ASSERT_TRUE(Make(ini, "[S]\r\nPlain=  x y  \r\nQuoted='abc'\r\nDefault=\r\n"));
    struct Case {
        const char* key;
        const char* want[7];  // for caps 1 to 7
    } cases[] = {
        {"Plain", {"", "x", "x ", "x y", "x y", "x y", "x y"}},
        {"Quoted", {"", "a", "ab", "ab", "abc", "abc", "abc"}},
        {"Missing", {"", "d", "de", "def", "defa", "defau", "defaul"}},
    };
    for (const Case& c : cases) {
        for (size_t cap = 1; cap <= 7; ++cap) {
            char v[16];
            std::memset(v, 'Z', sizeof v);
            Sys().ReadProfileString("S", c.key, "default", v, cap, ini.c_str());
            EXPECT_STREQ(v, c.want[cap - 1]) << c.key << " cap " << cap;
        }
    }
}

// Written values come back without their outer blanks and one pair of matching quotes, names
// in any case and with blanks; a value never spans lines; other entries stay.
TEST_F(SystemContract, ProfileWriteThenRead) {
    const std::string ini = P("Round.ini");
    ASSERT_TRUE(Make(ini, "; authored\r\n[Keep]\r\nK=kept\r\n"));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* readSection;
        const char* readKey;
        const char* want;
    } cases[] = {
        {"INSTALL", "SOFTNAME", "Quillet", "install", "softname", "Quillet"},
        {"INSTALL", "FOLDER", "Quillet ", "INSTALL", "FOLDER", "Quillet"},
        {"INSTALL", "LEAD", "  \tlead", "INSTALL", "LEAD", "lead"},
        {"INSTALL", "DQ", "\"C:\\Program Files\\Q\"", "INSTALL", "DQ", "C:\\Program Files\\Q"},
        {"INSTALL", "SQ", " ' x ' ", "INSTALL", "SQ", " x "},
        {"INSTALL", " Spaced ", "v", "INSTALL", "spaced", "v"},
        {" Other ", "K", "w", "OTHER", "K", "w"},
        {"INSTALL", "BREAK", "a\r\n[Evil]\r\nK=planted", "INSTALL", "BREAK", "a"},
        {"INSTALL", "BREAK", "a\n[Evil]\nK=planted", "Evil", "K", "DEF"},
        {"INSTALL", "SOFTNAME", "Again", "INSTALL", "SOFTNAME", "Again"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Sys().WriteProfileString(c.section, c.key, c.value, ini.c_str())) << c.key;
        char v[64];
        Sys().ReadProfileString("Evil", "K", "DEF", v, sizeof v, ini.c_str());
        EXPECT_STREQ(v, "DEF") << "a line break in the value of " << c.key;
        Sys().ReadProfileString(c.readSection, c.readKey, "DEF", v, sizeof v, ini.c_str());
        EXPECT_STREQ(v, c.want) << "[" << c.readSection << "] " << c.readKey;
    }
    char v[16];
    Sys().ReadProfileString("Keep", "K", "DEF", v, sizeof v, ini.c_str());
    EXPECT_STREQ(v, "kept");
    Sys().ReadProfileString("INSTALL", "FOLDER", "DEF", v, sizeof v, ini.c_str());
    EXPECT_STREQ(v, "Quillet");
    // A missing file is made; a missing folder is not.
    EXPECT_TRUE(Sys().WriteProfileString("S", "K", "v", P("fresh.ini").c_str()));
    Sys().ReadProfileString("S", "K", "DEF", v, sizeof v, P("fresh.ini").c_str());
    EXPECT_STREQ(v, "v");
    EXPECT_EQ(Sys().WriteProfileString("S", "K", "v", P("none\\x.ini").c_str()).error(), 3u);
}

// A line added to a profile section stays beside the lines of its key already there (as Windows
// 9x needs for the "NUL=" lines of WININIT.INI, which all share that key), in the order added; a
// missing section is made, other sections stay.
TEST_F(SystemContract, ProfileLinesAddedBesideOthersOfTheirKey) {
    const std::string ini = P("wininit.ini");
    ASSERT_TRUE(Make(ini, "[other]\r\nK=v\r\n[rename]\r\nNUL=C:\\A.TMP\r\n"));
    EXPECT_TRUE(Sys().AddProfileLine("rename", "NUL", "C:\\B.TMP", ini.c_str()));
    EXPECT_TRUE(Sys().AddProfileLine("fresh", "NUL", "C:\\C.TMP", ini.c_str()));
    // Flushing the profile cache (what the answer says differs between systems) loses nothing.
    Sys().FlushProfile(ini.c_str());
    std::string text;
    for (char c : Contents(ini))
        if (c != '\r') text += c;
    const size_t rename = text.find("[rename]\n"), a = text.find("NUL=C:\\A.TMP\n"),
                 b = text.find("NUL=C:\\B.TMP\n"), fresh = text.find("[fresh]\nNUL=C:\\C.TMP\n");
    EXPECT_NE(rename, std::string::npos) << text;
    EXPECT_TRUE(rename < a && a < b && b != std::string::npos) << text;
    EXPECT_NE(fresh, std::string::npos) << text;
    char v[16];
    Sys().ReadProfileString("other", "K", "DEF", v, sizeof v, ini.c_str());
    EXPECT_STREQ(v, "v");
    // A folder that does not exist takes no line.
    EXPECT_FALSE(Sys().AddProfileLine("rename", "NUL", "x", P("none\\wininit.ini").c_str()));
    // A section too long to be read whole (2,000 lines of 17 bytes) is never written back cut.
    std::string full = "[rename]\r\n";
    for (int i = 0; i < 2000; ++i) full += "NUL=C:\\X" + std::to_string(10000 + i) + ".TMP\r\n";
    full += "[other]\r\nK=v\r\n";
    ASSERT_TRUE(Make(ini, full));
    EXPECT_EQ(Sys().AddProfileLine("rename", "NUL", "C:\\D.TMP", ini.c_str()).error(), 122u);
    Sys().FlushProfile(ini.c_str());
    EXPECT_EQ(Contents(ini), full);
}

// A file being written admits nobody else; what was written reads back from any offset, a read
// at the end succeeds with nothing, and making the file again empties it, unless someone holds
// it open: then it is refused and keeps its bytes.
TEST_F(SystemContract, AFileWrittenReadsBack) {
    const std::string f = P("data.bin");
    {
        auto w = Create(f);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(CreateError(f), kErrorSharingViolation);
        EXPECT_EQ(OpenError(f), kErrorSharingViolation);
        uint32_t written = 0;
        ASSERT_TRUE(w->Write("0123456789", 10, written));
        EXPECT_EQ(written, 10u);
        EXPECT_TRUE(w->Close());
    }
    {
        auto r = Open(f);
        ASSERT_NE(r, nullptr);
        uint64_t len = 0;
        ASSERT_TRUE(r->Length(len));
        EXPECT_EQ(len, 10u);
        char buf[16] = {};
        uint32_t got = 0;
        ASSERT_TRUE(r->Seek(6));
        ASSERT_TRUE(r->Read(buf, sizeof buf, got));
        EXPECT_EQ(std::string(buf, got), "6789");
        ASSERT_TRUE(r->Read(buf, sizeof buf, got));
        EXPECT_EQ(got, 0u);
    }
    auto length = [&](const std::string& path) {
        uint64_t len = 99;
        auto r = Open(path);
        return r && r->Length(len) ? len : 99;
    };
    {
        auto held = Open(f);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(CreateError(f), kErrorSharingViolation);
    }
    EXPECT_EQ(length(f), 10u);
    ASSERT_NE(Create(f), nullptr);
    EXPECT_EQ(length(f), 0u);
}

// A write of a few megabytes, as the payloads are, is taken whole and reads back byte for byte.
TEST_F(SystemContract, ALargeWriteReadsBackWhole) {
    const std::string f = P("large.bin");
    std::string bytes((2u << 20) + 3, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4093);
    {
        auto w = Create(f);
        ASSERT_NE(w, nullptr);
        uint32_t written = 0;
        ASSERT_TRUE(w->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written));
        EXPECT_EQ(written, bytes.size());
        EXPECT_TRUE(w->Close());
    }
    auto r = Open(f);
    ASSERT_NE(r, nullptr);
    std::string back(bytes.size() + 1, '\0');
    uint32_t got = 0;
    ASSERT_TRUE(r->Read(&back[0], static_cast<uint32_t>(back.size()), got));
    back.resize(got);
    EXPECT_TRUE(back == bytes) << "read back " << got << " of " << bytes.size() << " bytes";
}

// Each temporary name is new, made at once as an empty file in the folder asked for, and
// starts with the prefix; a name that does not fit the buffer is refused, as is a folder that
// does not exist.
TEST_F(SystemContract, TemporaryFilesAreNewAndEmpty) {
    char tmp[260], a[260], b[260];
    ASSERT_TRUE(Sys().GetTempPath(tmp, sizeof tmp));
    EXPECT_EQ(tmp[std::strlen(tmp) - 1], '\\');
    ASSERT_TRUE(Sys().GetTempFileName(root.c_str(), "QLT", a, sizeof a));
    ASSERT_TRUE(Sys().GetTempFileName(root.c_str(), "QLT", b, sizeof b));
    EXPECT_STRNE(a, b);
    EXPECT_EQ(Upper(a).rfind(Upper(P("QLT")), 0), 0u) << a;
    auto r = Open(a);
    ASSERT_NE(r, nullptr);
    uint64_t len = 1;
    ASSERT_TRUE(r->Length(len));
    EXPECT_EQ(len, 0u);
    char small[8];
    EXPECT_FALSE(Sys().GetTempFileName(root.c_str(), "QLT", small, sizeof small));
    EXPECT_FALSE(Sys().GetTempFileName(P("none").c_str(), "QLT", a, sizeof a));
}

// A string value is read only whole, with its NUL; a value of another type is told as such,
// whatever its length, and a missing one as missing: ownership is decided on that difference.
// The names of a key's values are listed one index at a time. (Names and deletion are in the
// letter-case case.)
TEST_F(SystemContract, RegistryValuesAreReadWholeAndByType) {
    const char* key = "SOFTWARE\\QuilletContract";
    const std::string longCommand = "\"C:\\" + std::string(300, 'x') + "\\Install.exe\" -z";
    {
        auto k = Key(key);
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->SetString("DisplayName", "Quillet"));
        EXPECT_TRUE(k->SetString("Empty", ""));
        EXPECT_TRUE(k->SetDword("NoModify", 1));
        EXPECT_TRUE(k->SetString("Long", longCommand.c_str()));
    }
    ASSERT_TRUE(SetRawValue(key, "Expand", 2, std::string("C:\\Q\\Install.exe -z", 20)));
    ASSERT_TRUE(SetRawValue(key, "ExpandLong", 2, longCommand + std::string(1, '\0')));
    ASSERT_TRUE(SetRawValue(key, "Unended", 1, "abc"));
    char buf[268];
    EXPECT_EQ(Sys().QueryStringLM(key, "DisplayName", buf, 8), RegRead::Ok);
    EXPECT_STREQ(buf, "Quillet");
    EXPECT_EQ(Sys().QueryStringLM(key, "DisplayName", buf, 7), RegRead::TooLong);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Sys().QueryStringLM(key, "Long", buf, sizeof buf), RegRead::TooLong);
    EXPECT_EQ(Sys().QueryStringLM(key, "Empty", buf, sizeof buf), RegRead::Ok);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Sys().QueryStringLM(key, "Unended", buf, 4), RegRead::Ok);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(Sys().QueryStringLM(key, "Unended", buf, 3), RegRead::TooLong);
    EXPECT_EQ(Sys().QueryStringLM(key, "NoModify", buf, sizeof buf), RegRead::OtherType);
    EXPECT_EQ(Sys().QueryStringLM(key, "Expand", buf, sizeof buf), RegRead::OtherType);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Sys().QueryStringLM(key, "ExpandLong", buf, sizeof buf), RegRead::OtherType);
    EXPECT_EQ(Sys().QueryStringLM(key, "Missing", buf, sizeof buf), RegRead::NotFound);
    EXPECT_EQ(
        Sys().QueryStringLM("SOFTWARE\\QuilletContract\\None", "DisplayName", buf, sizeof buf),
        RegRead::NotFound);

    std::set<std::string> names;
    uint32_t index = 0;
    for (; index < 16; ++index) {
        const RegRead r = Sys().EnumValueNameLM(key, index, buf, sizeof buf);
        if (r != RegRead::Ok) {
            EXPECT_EQ(r, RegRead::NotFound);
            break;
        }
        names.insert(buf);
    }
    EXPECT_EQ(names, (std::set<std::string>{"DisplayName", "Empty", "Expand", "ExpandLong", "Long",
                                            "NoModify", "Unended"}));
    EXPECT_EQ(Sys().EnumValueNameLM(key, 0, buf, 4), RegRead::TooLong);
    EXPECT_EQ(Sys().EnumValueNameLM("SOFTWARE\\QuilletContract\\None", 0, buf, sizeof buf),
              RegRead::NotFound);
    EXPECT_TRUE(Sys().DeleteKeyLM(key));
}

// A link the shell made begins with the link format's start and reads back its target. A file
// that is no link has none, and neither has any start of a link (what a save ended by force
// leaves) but the whole target's; a link that names no file and a missing file are told as not
// found.
TEST_F(SystemContract, LinkTargetsReadBack) {
    const std::string link = P("Quillet.lnk"), target = P("quillet.exe"), plain = P("a.lnk"),
                      cut = P("cut.lnk"), noFile = P("nofile.lnk");
    ASSERT_TRUE(Make(target, "MZ") && Make(plain, "no link"));
    std::unique_ptr<ShellLink> l;
    ASSERT_TRUE(Sys().CreateShellLink(l));
    ASSERT_TRUE(l->Save(link.c_str(), target.c_str(), target.c_str(), 0, nullptr, ""));
    ASSERT_TRUE(l->Save(noFile.c_str(), "", target.c_str(), 0, nullptr, ""));
    char got[260];
    ASSERT_TRUE(l->ReadTarget(link.c_str(), got, sizeof got));
    EXPECT_EQ(Upper(got), Upper(target));
    const std::string whole = Contents(link);
    EXPECT_EQ(whole.substr(0, sizeof kShellLinkStart),
              std::string(reinterpret_cast<const char*>(kShellLinkStart), sizeof kShellLinkStart));
    for (size_t n = 0; n < whole.size(); ++n) {
        ASSERT_TRUE(Make(cut, whole.substr(0, n)));
        if (const Status read = l->ReadTarget(cut.c_str(), got, sizeof got); !read)
            EXPECT_EQ(read.error(), kErrorGenFailure) << n << " bytes";
        else
            EXPECT_EQ(Upper(got), Upper(target)) << n << " bytes";
    }
    EXPECT_EQ(l->ReadTarget(plain.c_str(), got, sizeof got).error(), kErrorGenFailure);
    EXPECT_STREQ(got, "");
    EXPECT_EQ(l->ReadTarget(noFile.c_str(), got, sizeof got).error(), kErrorFileNotFound);
    EXPECT_TRUE(l->ReadTarget(P("none.lnk").c_str(), got, sizeof got).NotFound());
}

}  // namespace
}  // namespace ql
