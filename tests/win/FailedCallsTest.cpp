// The real platform layer when the system refuses: each operation is run again and again, the
// n-th call it makes to the system failing each time, until it runs whole. A failed call must
// give the caller a failure that carries the call's error, or the very result of an untroubled
// run (an operation that has a second way); never a success with another result. The logic's
// tests take this for granted of the fake (FailCallAt), so it is shown here of Win32System.
//
// The calls are caught in this program's own import table, through which the layer (linked in)
// reaches the system; the test framework's own calls go through the C runtime's and are left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Win32System.h"
#include "resource.h"

#include <objbase.h>

namespace ql {
namespace {

const DWORD kInjected = ERROR_CRC;  // a code no call here gives by itself
int g_failAt = 0;                   // 0: no call fails
int g_calls = 0;

bool Failing() { return g_failAt != 0 && ++g_calls == g_failAt; }

// One stand-in per system function: the real one, unless it is the call that fails. A failing
// close still closes, as a close that reports an error does on Windows. Each is listed for
// SetUpTestSuite to put in place.
struct Hook {
    const char* name;
    void* stand;
    void** real;
};
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
#define QL_FAILABLE(R, NAME, PARAMS, ARGS, ON_FAIL)                                            \
    R(WINAPI* Real##NAME) PARAMS = nullptr;                                                    \
    R WINAPI Fail##NAME PARAMS {                                                               \
        if (!Failing()) return Real##NAME ARGS;                                                \
        ON_FAIL;                                                                               \
    }                                                                                          \
    const bool kListed##NAME = (Hooks().push_back({#NAME, reinterpret_cast<void*>(Fail##NAME), \
                                                   reinterpret_cast<void**>(&Real##NAME)}),    \
                                true);
#define QL_LAST_ERROR(value)   \
    ::SetLastError(kInjected); \
    return value

QL_FAILABLE(HANDLE, CreateFileA,
            (LPCSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),
            (a, b, c, d, e, f, g), QL_LAST_ERROR(INVALID_HANDLE_VALUE))
QL_FAILABLE(DWORD, GetFileSize, (HANDLE a, LPDWORD b), (a, b), QL_LAST_ERROR(INVALID_FILE_SIZE))
QL_FAILABLE(DWORD, SetFilePointer, (HANDLE a, LONG b, PLONG c, DWORD d), (a, b, c, d),
            QL_LAST_ERROR(INVALID_SET_FILE_POINTER))
QL_FAILABLE(BOOL, ReadFile, (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e),
            (a, b, c, d, e), QL_LAST_ERROR(FALSE))
QL_FAILABLE(BOOL, WriteFile, (HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e),
            (a, b, c, d, e), QL_LAST_ERROR(FALSE))
QL_FAILABLE(BOOL, CloseHandle, (HANDLE a), (a), RealCloseHandle(a); QL_LAST_ERROR(FALSE))
QL_FAILABLE(BOOL, GetFileInformationByHandle, (HANDLE a, LPBY_HANDLE_FILE_INFORMATION b), (a, b),
            QL_LAST_ERROR(FALSE))
QL_FAILABLE(DWORD, GetTempPathA, (DWORD a, LPSTR b), (a, b), QL_LAST_ERROR(0))
QL_FAILABLE(UINT, GetTempFileNameA, (LPCSTR a, LPCSTR b, UINT c, LPSTR d), (a, b, c, d),
            QL_LAST_ERROR(0))
QL_FAILABLE(DWORD, GetShortPathNameA, (LPCSTR a, LPSTR b, DWORD c), (a, b, c), QL_LAST_ERROR(0))
QL_FAILABLE(DWORD, GetModuleFileNameA, (HMODULE a, LPSTR b, DWORD c), (a, b, c), QL_LAST_ERROR(0))
QL_FAILABLE(HANDLE, CreateMutexA, (LPSECURITY_ATTRIBUTES a, BOOL b, LPCSTR c), (a, b, c),
            QL_LAST_ERROR(nullptr))
QL_FAILABLE(BOOL, GetVersionExA, (LPOSVERSIONINFOA a), (a), QL_LAST_ERROR(FALSE))
QL_FAILABLE(DWORD, GetPrivateProfileSectionA, (LPCSTR a, LPSTR b, DWORD c, LPCSTR d), (a, b, c, d),
            QL_LAST_ERROR(0))
QL_FAILABLE(BOOL, WritePrivateProfileSectionA, (LPCSTR a, LPCSTR b, LPCSTR c), (a, b, c),
            QL_LAST_ERROR(FALSE))
QL_FAILABLE(BOOL, WritePrivateProfileStringA, (LPCSTR a, LPCSTR b, LPCSTR c, LPCSTR d),
            (a, b, c, d), QL_LAST_ERROR(FALSE))
QL_FAILABLE(int, MultiByteToWideChar, (UINT a, DWORD b, LPCSTR c, int d, LPWSTR e, int f),
            (a, b, c, d, e, f), QL_LAST_ERROR(0))
QL_FAILABLE(LONG, RegCreateKeyExA,
            (HKEY a, LPCSTR b, DWORD c, LPSTR d, DWORD e, REGSAM f, LPSECURITY_ATTRIBUTES g,
             PHKEY h, LPDWORD i),
            (a, b, c, d, e, f, g, h, i), return kInjected)
QL_FAILABLE(LONG, RegSetValueExA, (HKEY a, LPCSTR b, DWORD c, DWORD d, const BYTE* e, DWORD f),
            (a, b, c, d, e, f), return kInjected)
QL_FAILABLE(LONG, RegOpenKeyExA, (HKEY a, LPCSTR b, DWORD c, REGSAM d, PHKEY e), (a, b, c, d, e),
            return kInjected)
QL_FAILABLE(LONG, RegQueryValueExA, (HKEY a, LPCSTR b, LPDWORD c, LPDWORD d, LPBYTE e, LPDWORD f),
            (a, b, c, d, e, f), return kInjected)
QL_FAILABLE(LONG, RegEnumValueA,
            (HKEY a, DWORD b, LPSTR c, LPDWORD d, LPDWORD e, LPDWORD f, LPBYTE g, LPDWORD h),
            (a, b, c, d, e, f, g, h), return kInjected)
QL_FAILABLE(LONG, RegDeleteKeyA, (HKEY a, LPCSTR b), (a, b), return kInjected)
QL_FAILABLE(LONG, RegEnumKeyA, (HKEY a, DWORD b, LPSTR c, DWORD d), (a, b, c, d), return kInjected)
QL_FAILABLE(HRESULT, CoInitialize, (LPVOID a), (a), return HRESULT_FROM_WIN32(kInjected))
QL_FAILABLE(HRESULT, CoCreateInstance, (REFCLSID a, LPUNKNOWN b, DWORD c, REFIID d, LPVOID* e),
            (a, b, c, d, e), return HRESULT_FROM_WIN32(kInjected))

// MoveFileExA is looked up by name, so its stand-in is handed out by GetProcAddress's.
BOOL(WINAPI* RealMoveFileExA)(LPCSTR, LPCSTR, DWORD) = nullptr;
BOOL WINAPI FailMoveFileExA(LPCSTR a, LPCSTR b, DWORD c) {
    if (!Failing()) return RealMoveFileExA(a, b, c);
    QL_LAST_ERROR(FALSE);
}
FARPROC(WINAPI* RealGetProcAddress)(HMODULE, LPCSTR) = nullptr;
template <class F>
FARPROC StandIn(FARPROC real, F*& keep, F* stand) {
    keep = reinterpret_cast<F*>(reinterpret_cast<void*>(real));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(stand));
}
FARPROC WINAPI StandInGetProcAddress(HMODULE module, LPCSTR name) {
    FARPROC real = RealGetProcAddress(module, name);
    if (HIWORD(name) == 0 || !real) return real;
    if (!std::strcmp(name, "MoveFileExA")) return StandIn(real, RealMoveFileExA, FailMoveFileExA);
    return real;
}

// Points this program's imports of the hook's function at its stand-in; false when it imports no
// such function (the list above would then name a call the layer does not make).
bool Redirect(const Hook& hook) {
    // The registry's functions are asked of advapi32 first: kernel32 has others of that name.
    FARPROC target = nullptr;
    for (const char* dll : {"advapi32.dll", "ole32.dll", "kernel32.dll"})
        if (!target && GetModuleHandleA(dll))
            target = GetProcAddress(GetModuleHandleA(dll), hook.name);
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    auto* imports = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(
        base + nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
    bool found = false;
    for (; target && imports->Name; ++imports) {
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->FirstThunk);
             slot->u1.Function; ++slot) {
            if (slot->u1.Function != reinterpret_cast<ULONG_PTR>(target)) continue;
            DWORD was;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &was);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(hook.stand);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &was);
            found = true;
        }
    }
    *hook.real = reinterpret_cast<void*>(target);
    return found;
}

class FailedCallsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LoadLibraryA("ole32.dll");
        for (const Hook& hook : Hooks()) EXPECT_TRUE(Redirect(hook)) << hook.name;
        EXPECT_TRUE(Redirect({"GetProcAddress", reinterpret_cast<void*>(StandInGetProcAddress),
                              reinterpret_cast<void**>(&RealGetProcAddress)}));
    }

    void SetUp() override {
        char tmp[MAX_PATH];
        ASSERT_TRUE(sys.GetTempPath(tmp, sizeof tmp));
        // A name no earlier run had: the deletions it recorded stay pending in the prefix.
        dir = std::string(tmp) + "ql-failed-calls-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount());
        CreateDirectoryA(dir.c_str(), nullptr);
    }
    void TearDown() override {
        WIN32_FIND_DATAA found;
        HANDLE each = FindFirstFileA((dir + "\\*").c_str(), &found);
        for (bool more = each != INVALID_HANDLE_VALUE; more; more = FindNextFileA(each, &found))
            DeleteFileA((dir + "\\" + found.cFileName).c_str());
        if (each != INVALID_HANDLE_VALUE) FindClose(each);
        RemoveDirectoryA(dir.c_str());
        for (int n = 0; n < 64; ++n)
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kKeys + std::to_string(n)).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\QuilletFailedCalls");
    }
    static constexpr const char* kKeys = "Software\\QuilletFailedCalls\\Entry";

    // Runs op with its n-th system call failing, for n = 1, 2, ... until it runs whole, and
    // checks each outcome against the untroubled run's. op returns "" on a failure it reports,
    // else what it produced. A failure carries the call's error unless the operation's callers
    // read none (a shortcut that is not made is not reported).
    void EachCallFails(const char* what, const std::function<std::string(int)>& op,
                       bool carriesError = true) {
        SCOPED_TRACE(what);
        const std::string whole = op(0);
        ASSERT_NE(whole, "") << "fails without any failed call";
        for (int n = 1; n < 64; ++n) {
            g_calls = 0;
            g_failAt = n;
            ::SetLastError(NO_ERROR);
            const std::string got = op(n);
            const DWORD error = ::GetLastError();
            g_failAt = 0;
            if (g_calls < n) {
                EXPECT_EQ(got, whole) << "after " << g_calls << " calls";
                return;
            }
            if (!got.empty()) {
                EXPECT_EQ(got, whole) << "call " << n << " failed: reported as success";
            } else if (carriesError) {
                EXPECT_EQ(error, kInjected) << "call " << n << " failed: another code reported";
            }
        }
        ADD_FAILURE() << "more than 63 calls";
    }

    std::string P(const std::string& name, int n) const {
        return dir + "\\" + name + std::to_string(n);
    }
    static std::string Bytes(size_t n) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 1000);
        return s;
    }
    // Whether the system will delete a file of this name at its next start: read past the
    // stand-ins, so that looking is no call of the operation's.
    static bool PendingDeletion(const std::string& path) {
        HKEY key;
        if (RealRegOpenKeyExA(HKEY_LOCAL_MACHINE,
                              "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                              KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        std::string bytes(1 << 16, '\0');
        DWORD size = static_cast<DWORD>(bytes.size()), type = 0;
        LONG rc = RealRegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                                       reinterpret_cast<BYTE*>(&bytes[0]), &size);
        RegCloseKey(key);
        std::string want = path + '\0';
        for (std::string* s : {&bytes, &want})
            for (char& c : *s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return rc == ERROR_SUCCESS && type == REG_MULTI_SZ && bytes.find(want) != std::string::npos;
    }
    // A value's type and bytes under HKEY_LOCAL_MACHINE, also read past the stand-ins.
    static std::string Stored(const std::string& subkey, const char* name) {
        HKEY key;
        if (RealRegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_QUERY_VALUE, &key))
            return "(no key)";
        char bytes[64];
        DWORD type = 0, size = sizeof bytes;
        LONG rc =
            RealRegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes), &size);
        RegCloseKey(key);
        return rc ? "(no value)" : std::to_string(type) + ":" + std::string(bytes, size);
    }
    // A call's success; the code its failure carries is left as the last error, where the
    // harness reads it.
    static bool Carried(Status status) {
        ::SetLastError(status.error());
        return static_cast<bool>(status);
    }
    // What an untroubled CreateAlways, Write and Close leave there.
    bool Make(const std::string& path, const std::string& bytes) {
        std::unique_ptr<WritableFile> w;
        uint32_t written = 0;
        return Carried(sys.CreateAlways(path.c_str(), w)) &&
               Carried(w->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written)) &&
               written == bytes.size() && Carried(w->Close());
    }

    Win32System sys{AFX_IDS_APP_TITLE};
    std::string dir;
};

TEST_F(FailedCallsTest, NoFailedCallIsReportedAsSuccess) {
    const std::string payload = Bytes((2u << 20) + 5);  // three pieces of a write
    EachCallFails("write a payload", [&](int n) -> std::string {
        return Make(P("payload", n), payload) ? "written" : "";
    });
    g_failAt = 0;
    ASSERT_TRUE(Make(P("source", 0), "0123456789abcdef"));
    EachCallFails("read a file", [&](int) -> std::string {
        std::unique_ptr<ReadableFile> r;
        uint64_t length = 0;
        char buffer[8] = {};
        uint32_t got = 0;
        if (!Carried(sys.OpenForRead(P("source", 0).c_str(), r)) || !Carried(r->Length(length)) ||
            !Carried(r->Seek(10)) || !Carried(r->Read(buffer, 6, got)))
            return "";
        return std::to_string(length) + ":" + std::string(buffer, got);
    });
    EachCallFails("same file", [&](int) -> std::string {
        char shortPath[MAX_PATH] = "";  // never what an earlier run left on the stack
        if (!sys.GetShortPathName(P("source", 0).c_str(), shortPath, sizeof shortPath)) return "";
        return sys.SameFile(shortPath, P("source", 0).c_str()) ? "same" : "";
    });
    EachCallFails("temporary file", [&](int) -> std::string {
        char tmp[MAX_PATH] = "", name[MAX_PATH] = "";
        if (!sys.GetTempPath(tmp, sizeof tmp) ||
            !sys.GetTempFileName(dir.c_str(), "QLT", name, sizeof name))
            return "";
        DeleteFileA(name);
        return tmp;
    });
    EachCallFails("the program and the system", [&](int) -> std::string {
        char module[MAX_PATH] = "";
        OsVersion v{};
        if (!sys.GetModuleFileName(module, sizeof module) || !sys.GetVersionEx(true, v)) return "";
        return std::string(module) + " " + std::to_string(v.major);
    });
    EachCallFails("a deletion at the next start", [&](int n) -> std::string {
        if (!Make(P("pending", n), "x")) return "";
        const Status moved = sys.MoveFileDelayUntilReboot(P("pending", n).c_str());
        ::SetLastError(moved.error());  // the code is the answer
        // Recorded for the next start by its whole path, the file still there: anything else
        // is a failure, and one without the call's code unless it was reported.
        const bool pending = PendingDeletion(P("pending", n)) &&
                             GetFileAttributesA(P("pending", n).c_str()) != INVALID_FILE_ATTRIBUTES;
        return moved && pending ? "pending" : "";
    });
    EachCallFails("the instance mutex", [&](int) -> std::string {
        MutexResult r = sys.CreateInstanceMutex("QuilletFailedCallsTest");
        sys.ReleaseInstanceMutex();
        return r == MutexResult::Created ? "created" : "";
    });
    EachCallFails("a profile line", [&](int n) -> std::string {
        const std::string ini = P("wininit", n);
        if (!sys.WriteProfileString("other", "K", "v", ini.c_str()) ||
            !sys.AddProfileLine("rename", "NUL", "C:\\A.TMP", ini.c_str()))
            return "";
        char v[32] = "";
        sys.ReadProfileString("rename", "NUL", "", v, sizeof v, ini.c_str());
        return v;
    });
    EachCallFails("a registry entry", [&](int n) -> std::string {
        const std::string key = kKeys + std::to_string(n);
        std::unique_ptr<RegistryKey> k;
        if (!Carried(sys.CreateKeyLM(key.c_str(), k)) ||
            !Carried(k->SetString("DisplayName", "Quillet")) ||
            !Carried(k->SetString("Empty", "")) || !Carried(k->SetDword("NoModify", 1))) {
            const DWORD error = ::GetLastError();
            k.reset();
            sys.DeleteKeyLM(key.c_str());
            ::SetLastError(error);
            return "";
        }
        k.reset();
        // Stored as other programs read them: strings with their NUL, the number in 4 bytes.
        if (Stored(key, "DisplayName") != std::string("1:Quillet\0", 10) ||
            Stored(key, "Empty") != std::string("1:\0", 3) ||
            Stored(key, "NoModify") != std::string("4:\1\0\0\0", 6)) {
            ::SetLastError(NO_ERROR);
            return "";
        }
        char name[64] = "", value[64] = "";
        bool subkeys = true;
        if (sys.EnumValueNameLM(key.c_str(), 0, name, sizeof name) != RegRead::Ok ||
            sys.QueryStringLM(key.c_str(), name, value, sizeof value) != RegRead::Ok ||
            sys.HasSubkeysLM(key.c_str(), subkeys) != RegRead::Ok || subkeys)
            return "";
        if (!Carried(sys.DeleteKeyLM(key.c_str()))) return "";
        return std::string(name) + "=" + value;
    });
    EachCallFails(
        "a shortcut",
        [&](int n) -> std::string {
            std::unique_ptr<ShellLink> link;
            const std::string path = P("link", n) + ".lnk";
            if (!sys.CreateShellLink(link) ||
                !link->Save(path.c_str(), "C:\\windows\\notepad.exe", "C:\\windows\\notepad.exe", 0,
                            nullptr, "C:\\windows"))
                return "";
            char target[MAX_PATH];
            return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
                           link->ReadTarget(path.c_str(), target, sizeof target)
                       ? target
                       : "";
        },
        false);
}

}  // namespace
}  // namespace ql
