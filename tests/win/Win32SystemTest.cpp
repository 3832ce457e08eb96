// The real platform layer against the real system (under Wine): files and their sharing,
// error codes, profile files, registry bytes, shell links read back, delayed deletion, locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/Win32System.h"
#include "resource.h"
// After the Win32 header, so that its names are renamed by the same macros.
#include "SystemContract.h"

#include <objidl.h>
#include <shlobj.h>

namespace ql {
namespace {

std::string ReadAll(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string s;
    char buf[512];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
    CloseHandle(h);
    return s;
}

void WriteAll(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD w = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &w, nullptr);
    CloseHandle(h);
}

void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            std::string p = dir + "\\" + name;
            SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(p);
            else
                DeleteFileA(p.c_str());
        } while (FindNextFileA(f, &fd));
        FindClose(f);
    }
    // A name ending in a blank is reached only with a separator after it.
    if (!RemoveDirectoryA(dir.c_str())) RemoveDirectoryA((dir + "\\").c_str());
}

}  // namespace

// The contract cases run against the real platform, each in a fresh folder under the
// temporary folder. QL_ALIAS_OF_C names a drive that the run script made as a second name of
// drive C: (a link in the prefix's dosdevices, as subst would make on Windows).
namespace {
class Win32ContractFixture : public ContractFixture {
public:
    explicit Win32ContractFixture(const std::string& test) {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        m_root =
            std::string(tmp) + "ql-contract-" + std::to_string(GetCurrentProcessId()) + "-" + test;
        RemoveTree(m_root);
        EXPECT_TRUE(CreateDirectoryA(m_root.c_str(), nullptr)) << m_root;
    }
    ~Win32ContractFixture() override {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        SetCurrentDirectoryA(tmp);
        RemoveTree(m_root);
    }
    System& Sys() override { return m_sys; }
    uint32_t LastError() override { return ::GetLastError(); }
    std::string Root() override { return m_root; }
    std::string AliasOf(const std::string& folder) override {
        const char* drive = std::getenv("QL_ALIAS_OF_C");
        if (!drive || !*drive || folder.size() < 2 || toupper(folder[0]) != 'C' || folder[1] != ':')
            return "";
        return std::string(drive) + folder.substr(2);
    }
    bool UseCodePage(uint32_t acp) override { return m_sys.GetACP() == acp; }
    bool SetRawValue(const std::string& subkey, const std::string& name, uint32_t type,
                     const std::string& bytes) override {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const LONG rc =
            RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

private:
    Win32System m_sys{AFX_IDS_APP_TITLE};
    std::string m_root;
};
}  // namespace

std::unique_ptr<ContractFixture> MakeContractFixture(const std::string& testName) {
    return std::unique_ptr<ContractFixture>(new Win32ContractFixture(testName));
}

namespace {

// Each test gets a fresh folder under the temporary folder, as a contract case does.
class Win32SystemTest : public ::testing::Test {
protected:
    std::string P(const std::string& name) const { return dir + "\\" + name; }

    Win32ContractFixture place{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const std::string dir = place.Root();
    Win32System sys{AFX_IDS_APP_TITLE};
};

// Error codes of each operation on each kind of path are in the contract cases; here what the
// fake does not model: a holder that shares reading and writing but not deletion.
TEST_F(Win32SystemTest, HeldWithoutSharingDeletionAndMessages) {
    std::string held = P("held.txt");
    WriteAll(held, "x");
    HANDLE h = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(sys.DeleteFile(held.c_str()).error(), kErrorSharingViolation);
    CloseHandle(h);
    EXPECT_TRUE(sys.DeleteFile(held.c_str()));
    EXPECT_EQ(sys.GetFileAttributes(held.c_str()), kInvalidFileAttributes);

    char text[260];
    EXPECT_TRUE(sys.FormatSystemMessage(kErrorAccessDenied, text, sizeof text));
    EXPECT_GT(std::strlen(text), 3u);
    EXPECT_FALSE(sys.FormatSystemMessage(0x2FFFFFFF, text, sizeof text));
    // A log line stays one line of at most 1,024 bytes, however long its texts.
    {
        Win32System logging{AFX_IDS_APP_TITLE};
        ASSERT_TRUE(logging.OpenLog(P("run.log").c_str()));
        logging.Log("file written", std::string(1100, 'x').c_str(), kErrorAccessDenied);
    }
    const std::string line = ReadAll(P("run.log"));
    EXPECT_LE(line.size(), 1024u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
}

// What is read back is in the contract cases; here, that writing keeps the rest of the file.
TEST_F(Win32SystemTest, ProfileWritesKeepTheRestOfTheFile) {
    std::string ini = P("Setup.ini");
    WriteAll(ini,
             "; authored\r\n[Other]\r\nFolderName=Talvenor Quillet\r\nSOFTNAME=Quillet.exe\r\n");
    ASSERT_TRUE(sys.WriteProfileString("other", "SOFTNAME", "Other.exe", ini.c_str()));
    ASSERT_TRUE(sys.WriteProfileString("INSTALL", "STARTUP", "C:\\s.lnk", ini.c_str()));
    std::string now = ReadAll(ini);
    EXPECT_NE(now.find("; authored"), std::string::npos);
    EXPECT_NE(now.find("FolderName=Talvenor Quillet"), std::string::npos);
    EXPECT_EQ(now.find("Quillet.exe"), std::string::npos);
}

// What is read back is in the contract cases; here, the bytes and types the system stores.
struct LinkRead {
    bool ok = false;
    std::string path, arguments, icon, workingDirectory;
    int iconIndex = -1;
};

LinkRead ReadLink(const std::string& file) {
    LinkRead r;
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    IPersistFile* pf = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)))) {
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(pf->Load(wide, STGM_READ))) {
            char buf[MAX_PATH] = "";
            link->GetPath(buf, sizeof buf, nullptr, SLGP_RAWPATH);
            r.path = buf;
            buf[0] = 0;
            link->GetArguments(buf, sizeof buf);
            r.arguments = buf;
            buf[0] = 0;
            link->GetIconLocation(buf, sizeof buf, &r.iconIndex);
            r.icon = buf;
            buf[0] = 0;
            link->GetWorkingDirectory(buf, sizeof buf);
            r.workingDirectory = buf;
            r.ok = true;
        }
    }
    if (pf) pf->Release();
    if (link) link->Release();
    CoUninitialize();
    return r;
}

TEST_F(Win32SystemTest, ShellLinksAreWrittenAndReadBack) {
    std::string target = P("quillet.exe");
    WriteAll(target, "MZ");
    {
        std::unique_ptr<ShellLink> link;
        ASSERT_TRUE(sys.CreateShellLink(link));
        EXPECT_TRUE(link->Save(P("With Args.lnk").c_str(), target.c_str(), target.c_str(), 2,
                               "-z now", dir.c_str()));
        EXPECT_FALSE(link->Save(P("nodir\\x.lnk").c_str(), target.c_str(), target.c_str(), 0,
                                nullptr, dir.c_str()));
    }
    {
        std::unique_ptr<ShellLink> link;  // a fresh object: no arguments were ever set
        ASSERT_TRUE(sys.CreateShellLink(link));
        EXPECT_TRUE(link->Save(P("No Args.lnk").c_str(), target.c_str(), target.c_str(), 0, nullptr,
                               dir.c_str()));
    }
    LinkRead a = ReadLink(P("With Args.lnk"));
    ASSERT_TRUE(a.ok);
    EXPECT_STRCASEEQ(a.path.c_str(), target.c_str());
    EXPECT_EQ(a.arguments, "-z now");
    EXPECT_STRCASEEQ(a.icon.c_str(), target.c_str());
    EXPECT_EQ(a.iconIndex, 2);
    EXPECT_STRCASEEQ(a.workingDirectory.c_str(), dir.c_str());
    LinkRead b = ReadLink(P("No Args.lnk"));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.arguments, "");
    // The link is an ordinary file afterwards.
    EXPECT_TRUE(sys.DeleteFile(P("With Args.lnk").c_str()));
}

TEST_F(Win32SystemTest, ProcessesMutexVersionAndFolders) {
    // A started process runs: cmd writes a file that we wait for.
    std::string marker = P("started.txt");
    std::string cmd = "cmd.exe /c echo started> \"" + marker + "\"";
    ASSERT_TRUE(sys.CreateProcess(nullptr, cmd.c_str(), false, kNormalPriorityClass, kSwHide));
    for (int i = 0; i < 100 && sys.GetFileAttributes(marker.c_str()) == kInvalidFileAttributes; ++i)
        Sleep(50);
    EXPECT_NE(sys.GetFileAttributes(marker.c_str()), kInvalidFileAttributes);
    EXPECT_FALSE(sys.CreateProcess(P("none.exe").c_str(), "none.exe", false, 0, kSwHide));

    const char* name = "Talvenor Quillet wintest";
    Win32System first{AFX_IDS_APP_TITLE}, second{AFX_IDS_APP_TITLE}, third{AFX_IDS_APP_TITLE};
    EXPECT_EQ(first.CreateInstanceMutex(name), MutexResult::Created);
    EXPECT_EQ(second.CreateInstanceMutex(name), MutexResult::AlreadyExists);
    EXPECT_EQ(::GetLastError(), kErrorAlreadyExists);
    second.ReleaseInstanceMutex();  // closes the merely opened handle
    first.ReleaseInstanceMutex();
    EXPECT_EQ(third.CreateInstanceMutex(name), MutexResult::Created);
    third.ReleaseInstanceMutex();

    OsVersion basic, extended;
    ASSERT_TRUE(sys.GetVersionEx(false, basic));
    ASSERT_TRUE(sys.GetVersionEx(true, extended));
    EXPECT_EQ(basic.platformId, 2u);
    EXPECT_GE(basic.major, 5u);
    EXPECT_EQ(basic.major, extended.major);
    EXPECT_EQ(basic.minor, extended.minor);

    char a[MAX_PATH], b[MAX_PATH];
    for (int csidl : {kCsidlPrograms, kCsidlStartup, kCsidlDesktopDirectory}) {
        ASSERT_TRUE(sys.GetSpecialFolderPath(csidl, a, sizeof a)) << csidl;
        ASSERT_TRUE(sys.GetSpecialFolderLocationPath(nullptr, csidl, b, sizeof b)) << csidl;
        EXPECT_STREQ(a, b);
    }
    ASSERT_TRUE(sys.GetSpecialFolderPath(kCsidlProgramFiles, a, sizeof a));
    EXPECT_NE(sys.GetFileAttributes(a) & kAttrDirectory, 0u);
    EXPECT_FALSE(sys.GetSpecialFolderPath(kCsidlProgramFiles, a, 4));
    // My Computer has an item list but no file-system path.
    EXPECT_FALSE(sys.GetSpecialFolderLocationPath(nullptr, CSIDL_DRIVES, b, sizeof b));

    sys.BeginWaitCursor();
    sys.BeginWaitCursor();
    EXPECT_TRUE(sys.WaitCursorShown());
    sys.EndWaitCursor();
    EXPECT_TRUE(sys.WaitCursorShown());
    sys.EndWaitCursor();
    EXPECT_FALSE(sys.WaitCursorShown());
    sys.EndWaitCursor();  // unbalanced end is harmless
    EXPECT_FALSE(sys.WaitCursorShown());
}

TEST(Win32Strings, StringTableReadDirectlyMatchesLoadStringW) {
    HINSTANCE exe = GetModuleHandleA(nullptr);
    WCHAR direct[512], loaded[512];
    for (unsigned id :
         {IDS_SELECT_FOLDER, IDS_OVERWRITE, IDS_CANNOT_DELETE, IDS_NO_CAB, IDS_FILE_CREATE_FAILED,
          IDS_FOLDER_CREATE_FAILED, IDS_UNINSTALL_INFO_FAILED, AFX_IDS_APP_TITLE}) {
        int n = Win32System::ReadStringTable(exe, id, direct, 512);
        int m = LoadStringW(exe, id, loaded, 512);
        EXPECT_GT(n, 0) << id;
        EXPECT_EQ(n, m) << id;
        EXPECT_EQ(std::wstring(direct), std::wstring(loaded)) << id;
    }
    ASSERT_EQ(Win32System::ReadStringTable(exe, AFX_IDS_APP_TITLE, direct, 512), 7);
    EXPECT_EQ(std::wstring(direct), L"Install");
    EXPECT_EQ(Win32System::ReadStringTable(exe, AFX_IDS_APP_TITLE, direct, 4), 3);
    EXPECT_EQ(std::wstring(direct), L"Ins");
    EXPECT_EQ(Win32System::ReadStringTable(exe, IDS_NO_CAB + 15, direct, 512), 0);  // block in use
    EXPECT_EQ(Win32System::ReadStringTable(exe, 40000, direct, 512), 0);
    EXPECT_EQ(direct[0], 0);
}

// Run with QL_EXPECT_LCID and QL_EXPECT_ACP set (CTest does, once per locale).
TEST(Win32Locale, MatchesTheSystemLocale) {
    const char* lcid = std::getenv("QL_EXPECT_LCID");
    const char* acp = std::getenv("QL_EXPECT_ACP");
    if (!lcid || !acp) GTEST_SKIP() << "QL_EXPECT_LCID / QL_EXPECT_ACP not set";
    Win32System sys{AFX_IDS_APP_TITLE};
    EXPECT_EQ(sys.GetSystemDefaultLCID(), std::strtoul(lcid, nullptr, 0));
    EXPECT_EQ(sys.GetACP(), std::strtoul(acp, nullptr, 0));
    if (sys.GetACP() == 932) {
        EXPECT_TRUE(sys.IsDBCSLeadByte(0x81));
        EXPECT_TRUE(sys.IsDBCSLeadByte(0x9F));
        EXPECT_FALSE(sys.IsDBCSLeadByte(0xA0));
        EXPECT_TRUE(sys.IsDBCSLeadByte(0xE0));
        EXPECT_FALSE(sys.IsDBCSLeadByte('A'));
    } else {
        for (int b = 0; b < 256; ++b)
            EXPECT_FALSE(sys.IsDBCSLeadByte(static_cast<unsigned char>(b))) << b;
    }
}

}  // namespace
}  // namespace ql
