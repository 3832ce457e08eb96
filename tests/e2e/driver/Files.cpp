// What the installer leaves on disk and in the registry, and files held open as another program
// would.
#include "Driver.h"

#include <objbase.h>
#include <shlobj.h>

namespace e2e {

// Holds a file open without sharing until the driver ends, as another program using it would.
std::vector<HANDLE> g_locks;

bool CmdLock(const Args& a) {
    // Share mode 0 makes every later open of this file, by the installer or anyone else, fail with
    // a sharing violation while the handle lives; OPEN_EXISTING fails on a missing file instead of
    // creating it.
    HANDLE h =
        CreateFileW(FromUtf8(a[1]).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Fail("cannot open %s, error %lu", a[1].c_str(), GetLastError());
    // Kept in g_locks so that the handle outlives this command and the lock holds for the rest of
    // the scenario.
    g_locks.push_back(h);
    return true;
}

bool CmdExpectFileEquals(const Args& a) {
    std::string got, want;
    // ReadWhole returns false only when CreateFileW fails, so GetLastError still holds that open's
    // error code.
    if (!ReadWhole(FromUtf8(a[1]), got))
        return Fail("cannot read %s (error %lu)", a[1].c_str(), GetLastError());
    if (!ReadWhole(FromUtf8(a[2]), want)) return Fail("cannot read the reference %s", a[2].c_str());
    // The comparison is byte for byte; the two sizes in the message make a short copy plain, such
    // as 0 bytes against 4096.
    if (got != want)
        return Fail("%s (%u bytes) differs from %s (%u bytes)", a[1].c_str(), (unsigned)got.size(),
                    a[2].c_str(), (unsigned)want.size());
    return true;
}

bool CmdExpectFile(const Args& a, bool present) {
    DWORD attr = GetFileAttributesW(FromUtf8(a[1]).c_str());
    // GetFileAttributesW also succeeds for folders, so expect-file holds for either; any failure,
    // access denied included, counts as absent.
    bool there = attr != INVALID_FILE_ATTRIBUTES;
    if (there != present) return Fail("%s %s", a[1].c_str(), present ? "does not exist" : "exists");
    return true;
}

// A shell link's target and arguments, read back the way the shell reads them.
bool CmdExpectLink(const Args& a) {
    IShellLinkW* link = nullptr;
    // main calls CoInitialize before any command runs, which CoCreateInstance needs here.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                (void**)&link)))
        return Fail("no IShellLink");
    IPersistFile* file = nullptr;
    bool ok = true;
    wchar_t target[MAX_PATH] = {}, args[1024] = {};
    // If QueryInterface fails, file stays null and the Release below is skipped.
    if (FAILED(link->QueryInterface(IID_IPersistFile, (void**)&file)) ||
        FAILED(file->Load(FromUtf8(a[1]).c_str(), STGM_READ))) {
        ok = Fail("cannot load the link %s", a[1].c_str());
    } else {
        // SLGP_RAWPATH gives the path as stored, without expanding environment strings, so the
        // expected target must be written that way.
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetArguments(args, 1024);
        if (lstrcmpiW(target, FromUtf8(a[2]).c_str()) != 0)
            ok = Fail("link %s targets %s, expected %s", a[1].c_str(), ToUtf8(target).c_str(),
                      a[2].c_str());
        else if (FromUtf8(a.size() > 3 ? a[3] : "") != args)
            ok = Fail("link %s has arguments %s, expected %s", a[1].c_str(), Visible(args).c_str(),
                      a.size() > 3 ? a[3].c_str() : "none");
    }
    if (file) file->Release();
    link->Release();
    return ok;
}

// "HKLM\Software\..." into a root and a sub key.
bool SplitKey(const std::string& full, HKEY* root, std::wstring* sub) {
    size_t slash = full.find('\\');
    // With no backslash, npos makes head the whole string and the sub key empty, so "HKCU" alone
    // names the root itself.
    std::string head = full.substr(0, slash);
    if (head == "HKLM" || head == "HKEY_LOCAL_MACHINE")
        *root = HKEY_LOCAL_MACHINE;
    else if (head == "HKCU" || head == "HKEY_CURRENT_USER")
        *root = HKEY_CURRENT_USER;
    else
        return Fail("unknown registry root in %s", full.c_str());
    *sub = slash == std::string::npos ? L"" : FromUtf8(full.substr(slash + 1));
    return true;
}

bool CmdExpectReg(const Args& a) {
    HKEY root;
    std::wstring sub;
    if (!SplitKey(a[1], &root, &sub)) return false;
    HKEY k;
    if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return Fail("no key %s", a[1].c_str());
    DWORD type = 0, size = 0;
    std::wstring name = FromUtf8(a[2]);
    // The first query passes no buffer and only learns the size; the two extra zeroed bytes end
    // the string even if the stored data lacks its terminator.
    LONG rc = RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size + 2);
    if (rc == ERROR_SUCCESS)
        rc = RegQueryValueExW(k, name.c_str(), nullptr, &type, data.data(), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return Fail("no value %s in %s", a[2].c_str(), a[1].c_str());
    static const struct {
        const char* name;
        DWORD type;
    } kTypes[] = {{"REG_SZ", REG_SZ},
                  {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                  {"REG_DWORD", REG_DWORD},
                  {"REG_MULTI_SZ", REG_MULTI_SZ}};
    // A type outside the table reads as "other", which a scenario can name as the expected type.
    const char* typeName = "other";
    for (const auto& t : kTypes)
        if (t.type == type) typeName = t.name;
    if (a[3] != typeName)
        return Fail("%s is %s, expected %s", a[2].c_str(), typeName, a[3].c_str());
    std::string got;
    if (type == REG_DWORD)
        got = std::to_string(*reinterpret_cast<DWORD*>(data.data()));
    else
        got = ToUtf8(
            std::wstring(reinterpret_cast<wchar_t*>(data.data()), size / sizeof(wchar_t)).c_str());
    if (got != a[4])
        return Fail("%s reads %s, expected %s", a[2].c_str(), Visible(FromUtf8(got)).c_str(),
                    Visible(FromUtf8(a[4])).c_str());
    return true;
}

bool CmdExpectKey(const Args& a, bool present) {
    HKEY root;
    std::wstring sub;
    if (!SplitKey(a[1], &root, &sub)) return false;
    HKEY k;
    // Presence is decided by an open with KEY_READ, so a key that exists but refuses reading
    // counts as missing.
    bool there = RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS;
    if (there) RegCloseKey(k);
    if (there != present)
        return Fail("the key %s %s", a[1].c_str(), present ? "does not exist" : "exists");
    return true;
}

bool ReadWhole(const std::wstring& path, std::string& out) {
    // FILE_SHARE_READ still fails on a file that lock holds or that another program has open for
    // writing.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    char buf[8192];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(f);
    return true;
}

}  // namespace e2e
