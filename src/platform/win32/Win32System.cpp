// ql::System over Win32. Every failing call leaves its code for GetLastError; registry calls,
// which return their code instead, store it there too.
#include "platform/win32/Win32System.h"

#include <objidl.h>
#include <cstring>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/Str.h"
#include "platform/win32/Scoped.h"
#include "resource.h"

namespace ql {
namespace {

static_assert(sizeof(OSVERSIONINFOEXA) == 156, "extended version record");
static_assert(sizeof(OSVERSIONINFOA) == 148, "version record");

// Copies a result of the system into the caller's buffer, refusing what does not fit.
bool CopyOut(const char* s, char* buffer, size_t cap) {
    if (!CopyStr(buffer, cap, s)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

// A length that a call returned for a buffer of cap bytes: 0 is the call's failure, and a result
// that filled the buffer was cut, so it is refused.
bool Fits(DWORD n, char* buffer, size_t cap) {
    if (n == 0) return false;
    if (n < cap) return true;
    buffer[0] = '\0';
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
}

DWORD CapDword(size_t cap) { return cap > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(cap); }

bool RegResult(LONG rc) {
    if (rc == ERROR_SUCCESS) return true;
    ::SetLastError(static_cast<DWORD>(rc));
    return false;
}

// A function of a system DLL that older systems may lack; null when it is missing.
FARPROC SystemFunction(const char* dll, const char* name) {
    HMODULE m = ::GetModuleHandleA(dll);
    if (!m) m = LoadSystemLibrary(dll);
    return m ? ::GetProcAddress(m, name) : nullptr;
}

class Win32ReadableFile : public ReadableFile {
public:
    explicit Win32ReadableFile(HANDLE h) : m_file(h) {}
    bool Length(uint64_t& length) override {
        DWORD high = 0;
        ::SetLastError(NO_ERROR);
        DWORD low = ::GetFileSize(m_file.get(), &high);
        if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return false;
        length = (static_cast<uint64_t>(high) << 32) | low;
        return true;
    }
    bool Read(void* buffer, uint32_t n, uint32_t& got) override {
        DWORD r = 0;
        BOOL ok = ::ReadFile(m_file.get(), buffer, n, &r, nullptr);
        got = r;
        return ok != 0;
    }
    bool Seek(uint64_t position) override {
        LONG high = static_cast<LONG>(position >> 32);
        ::SetLastError(NO_ERROR);
        DWORD low = ::SetFilePointer(m_file.get(), static_cast<LONG>(position & 0xFFFFFFFFu),
                                     &high, FILE_BEGIN);
        return !(low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR);
    }

private:
    ScopedHandle m_file;
};

// A write goes to the system in pieces of this size. Under Wine on Linux, one WriteFile of a
// payload of 100 MiB and more into the page cache was often several times slower than the same
// bytes in pieces of 1 MiB (installations of 200 MiB taken in turn, EXECUTE to the completion
// page: 660-1050 ms in most against 150-350 ms). A failed piece fails the write; a short one ends
// it, and the caller sees fewer bytes written than it asked for, as after a single call.
constexpr DWORD kWritePiece = 1u << 20;

// Files are opened the one way the installer needs: no sharing, normal attributes. One function
// for both kinds of open, not copied into each: the program is at its size limit.
__attribute__((noinline)) HANDLE OpenUnshared(const char* path, DWORD access, DWORD how) {
    return ::CreateFileA(path, access, 0, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class Win32WritableFile : public WritableFile {
public:
    explicit Win32WritableFile(HANDLE h) : m_file(h) {}
    bool Write(const void* data, uint32_t n, uint32_t& written) override {
        const char* p = static_cast<const char*>(data);
        for (written = 0; written < n;) {
            DWORD w, piece = n - written;
            if (piece > kWritePiece) piece = kWritePiece;
            if (!::WriteFile(m_file.get(), p + written, piece, &w, nullptr)) return false;
            written += w;
            if (w != piece) break;
        }
        return true;
    }
    bool Close() override { return m_file.Close(); }

private:
    ScopedHandle m_file;
};

class Win32ShellLink : public ShellLink {
public:
    // Makes the link object and its file interface; false when COM or either of them fails.
    bool Open() {
        return m_com.ok() &&
               SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IShellLinkA,
                                            reinterpret_cast<void**>(m_link.out()))) &&
               SUCCEEDED(m_link->QueryInterface(IID_IPersistFile,
                                                reinterpret_cast<void**>(m_file.out())));
    }
    bool Save(const char* linkPath, const char* target, const char* icon, int iconIndex,
              const char* arguments, const char* workingDirectory) override {
        m_link->SetPath(target);
        m_link->SetIconLocation(icon, iconIndex);
        if (arguments) m_link->SetArguments(arguments);
        m_link->SetWorkingDirectory(workingDirectory);
        WCHAR wide[MAX_PATH];
        if (!::MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH)) return false;
        HRESULT hr = m_file->Save(wide, TRUE);
        if (FAILED(hr)) {
            ::SetLastError(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr)
                                                                 : ERROR_GEN_FAILURE);
            return false;
        }
        return true;
    }

private:
    ScopedCoInit m_com;  // made first, given back last
    ScopedCom<IShellLinkA> m_link;
    ScopedCom<IPersistFile> m_file;
};

class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(HKEY key) : m_key(key) {}
    bool SetString(const char* name, const char* value) override {
        DWORD size = static_cast<DWORD>(std::strlen(value) + 1);
        return RegResult(::RegSetValueExA(m_key.get(), name, 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(value), size));
    }
    bool SetDword(const char* name, uint32_t value) override {
        DWORD v = value;
        return RegResult(::RegSetValueExA(m_key.get(), name, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&v), sizeof v));
    }

private:
    ScopedRegKey m_key;
};

// Text of a string-table entry in UTF-16, whatever the ANSI code page. LoadStringW is a stub
// on Windows 98, so the string block is then read directly (FindResourceW works there).
int LoadWide(HINSTANCE module, unsigned id, WCHAR* buffer, int cap) {
    buffer[0] = 0;
    int n = ::LoadStringW(module, id, buffer, cap);
    if (n > 0) return n;
    return Win32System::ReadStringTable(module, id, buffer, cap);
}

}  // namespace

HMODULE LoadSystemLibrary(const char* name) {
    char path[MAX_PATH];
    UINT n = ::GetSystemDirectoryA(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || !AppendStr(path, MAX_PATH, "\\") ||
        !AppendStr(path, MAX_PATH, name))
        return nullptr;
    return ::LoadLibraryA(path);
}

Win32System::~Win32System() = default;

int Win32System::ReadStringTable(HINSTANCE module, unsigned id, WCHAR* buffer, int cap) {
    if (cap <= 0) return 0;
    buffer[0] = 0;
    HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1),
                                reinterpret_cast<LPCWSTR>(RT_STRING));
    if (!res) return 0;
    HGLOBAL data = ::LoadResource(module, res);
    const WCHAR* p = data ? static_cast<const WCHAR*>(::LockResource(data)) : nullptr;
    if (!p) return 0;
    const WCHAR* end = p + ::SizeofResource(module, res) / sizeof(WCHAR);
    for (unsigned i = 0; i < (id & 15); ++i) {  // each entry: a length, then the characters
        if (p >= end) return 0;
        p += 1 + *p;
    }
    if (p >= end) return 0;
    int len = *p++;
    if (len > end - p) len = static_cast<int>(end - p);  // a damaged block ends the text
    if (len > cap - 1) len = cap - 1;
    for (int i = 0; i < len; ++i) buffer[i] = p[i];
    buffer[len] = 0;
    return len;
}

// ---------------------------------------------------------------- process, version, locale

bool Win32System::GetModuleFileName(char* buffer, size_t cap) {
    return cap > 0 && Fits(::GetModuleFileNameA(nullptr, buffer, CapDword(cap)), buffer, cap);
}

MutexResult Win32System::CreateInstanceMutex(const char* name) {
    HANDLE h = ::CreateMutexA(nullptr, TRUE, name);
    DWORD error = ::GetLastError();
    if (!h) return MutexResult::Failed;
    *m_mutex.out() = h;
    m_mutexOwned = error != ERROR_ALREADY_EXISTS;
    ::SetLastError(error);
    return m_mutexOwned ? MutexResult::Created : MutexResult::AlreadyExists;
}

void Win32System::ReleaseInstanceMutex() {
    if (!m_mutex.valid()) return;
    if (m_mutexOwned) ::ReleaseMutex(m_mutex.get());
    m_mutex.Close();
    m_mutexOwned = false;
}

void Win32System::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

bool Win32System::GetVersionEx(bool extended, OsVersion& out) {
    OSVERSIONINFOEXA vi;
    std::memset(&vi, 0, sizeof vi);
    vi.dwOSVersionInfoSize = extended ? sizeof(OSVERSIONINFOEXA) : sizeof(OSVERSIONINFOA);
    if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&vi))) return false;
    out = OsVersion();
    out.platformId = vi.dwPlatformId;
    out.major = vi.dwMajorVersion;
    out.minor = vi.dwMinorVersion;
    out.build = vi.dwBuildNumber;
    static_assert(sizeof out.csdVersion == sizeof vi.szCSDVersion, "same record");
    std::memcpy(out.csdVersion, vi.szCSDVersion, sizeof out.csdVersion);
    out.csdVersion[sizeof out.csdVersion - 1] = '\0';
    return true;
}

uint32_t Win32System::GetSystemDefaultLCID() { return ::GetSystemDefaultLCID(); }

uint32_t Win32System::GetACP() { return ::GetACP(); }

bool Win32System::IsDBCSLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != 0; }

bool Win32System::CreateProcess(const char* appName, const char* commandLine,
                                bool inheritHandles, uint32_t creationFlags, int showWindow) {
    // CreateProcessA may write into the command line, so it gets a copy.
    size_t n = std::strlen(commandLine ? commandLine : "") + 1;
    std::unique_ptr<char[]> line(new char[n]);
    std::memcpy(line.get(), commandLine ? commandLine : "", n);
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(showWindow);
    PROCESS_INFORMATION pi;
    std::memset(&pi, 0, sizeof pi);
    if (!::CreateProcessA(appName, line.get(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                          creationFlags, nullptr, nullptr, &si, &pi))
        return false;
    ScopedHandle thread(pi.hThread), process(pi.hProcess);  // not kept: closed at once
    return true;
}

// ---------------------------------------------------------------- files and folders

uint32_t Win32System::GetFileAttributes(const char* path) { return ::GetFileAttributesA(path); }

bool Win32System::SetFileAttributes(const char* path, uint32_t attributes) {
    return ::SetFileAttributesA(path, attributes) != 0;
}

bool Win32System::CreateDirectory(const char* path) {
    return ::CreateDirectoryA(path, nullptr) != 0;
}

bool Win32System::SetCurrentDirectory(const char* path) {
    return ::SetCurrentDirectoryA(path) != 0;
}

uint32_t Win32System::GetLastError() { return ::GetLastError(); }

bool Win32System::FormatSystemMessage(uint32_t code, char* buffer, size_t cap) {
    if (cap == 0) return false;
    buffer[0] = '\0';
    // Inserts are ignored: a message with "%1" would otherwise read arguments that are not there.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, buffer, CapDword(cap), nullptr);
    return n > 0;
}

std::unique_ptr<ReadableFile> Win32System::OpenForRead(const char* path) {
    HANDLE h = OpenUnshared(path, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<ReadableFile>(new Win32ReadableFile(h));
}

std::unique_ptr<WritableFile> Win32System::CreateAlways(const char* path) {
    HANDLE h = OpenUnshared(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<WritableFile>(new Win32WritableFile(h));
}

bool Win32System::CopyFile(const char* from, const char* to) {
    return ::CopyFileA(from, to, FALSE) != 0;
}

bool Win32System::DeleteFile(const char* path) { return ::DeleteFileA(path) != 0; }

bool Win32System::MoveFileDelayUntilReboot(const char* path) {
    // Windows 98 has MoveFileExA only as a stub that fails; looked up so that no import of a
    // later system is ever needed.
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    MoveFileExFn move = reinterpret_cast<MoveFileExFn>(
        reinterpret_cast<void*>(SystemFunction("kernel32.dll", "MoveFileExA")));
    if (!move) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    return move(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

bool Win32System::GetTempPath(char* buffer, size_t cap) {
    char path[MAX_PATH + 1];
    return Fits(::GetTempPathA(sizeof path, path), path, sizeof path) &&
           CopyOut(path, buffer, cap);
}

bool Win32System::GetTempFileName(const char* dir, const char* prefix, char* buffer, size_t cap) {
    char path[MAX_PATH];  // the size the function requires
    // The folder may hold at most MAX_PATH - 14 characters, room for "\PPPXXXX.tmp"; past that
    // some systems make a file under a cut or garbled name before they fail.
    if (std::strlen(dir) > MAX_PATH - 14) {
        ::SetLastError(ERROR_BUFFER_OVERFLOW);
        return false;
    }
    if (!::GetTempFileNameA(dir, prefix, 0, path)) return false;
    if (!CopyOut(path, buffer, cap)) {
        ::DeleteFileA(path);  // made but cannot be reported: do not leave it behind
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

bool Win32System::GetShortPathName(const char* path, char* buffer, size_t cap) {
    return cap > 0 && Fits(::GetShortPathNameA(path, buffer, CapDword(cap)), buffer, cap);
}

namespace {
// Opens a file only to ask what it is: no access, sharing everything, so a file held open by
// anyone (a running program included) still opens. Windows 98 refuses FILE_SHARE_DELETE with
// ERROR_INVALID_PARAMETER, so the open is tried again without it there; a system that refuses
// an open without access rights gets one for reading, which the compared installers (not
// running at that moment) allow.
HANDLE OpenForIdentity(const char* path) {
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 3 && h == INVALID_HANDLE_VALUE; ++i)
        h = ::CreateFileA(path, i == 2 ? GENERIC_READ : 0,
                          i == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                 : FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
    return h;
}
}  // namespace

bool Win32System::SameFile(const char* a, const char* b) {
    // Both stay open while they are compared, so neither can be replaced in between.
    ScopedHandle ha(OpenForIdentity(a));
    if (!ha.valid()) return false;
    ScopedHandle hb(OpenForIdentity(b));
    if (!hb.valid()) return false;
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!::GetFileInformationByHandle(ha.get(), &ia) || !::GetFileInformationByHandle(hb.get(), &ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// ---------------------------------------------------------------- profile files

void Win32System::ReadProfileString(const char* section, const char* key, const char* def,
                                    char* buffer, size_t cap, const char* file) {
    if (cap == 0) return;
    ::GetPrivateProfileStringA(section, key, def ? def : "", buffer, CapDword(cap), file);
}

bool Win32System::WriteProfileString(const char* section, const char* key, const char* value,
                                     const char* file) {
    // A value is one line: a line break in it would start entries of its own in the file.
    if (value && std::strpbrk(value, "\r\n")) {
        size_t n = std::strcspn(value, "\r\n");
        std::unique_ptr<char[]> line(new char[n + 1]);
        std::memcpy(line.get(), value, n);
        line[n] = '\0';
        return ::WritePrivateProfileStringA(section, key, line.get(), file) != 0;
    }
    return ::WritePrivateProfileStringA(section, key, value, file) != 0;
}

bool Win32System::AddProfileLine(const char* section, const char* key, const char* value,
                                 const char* file) {
    // The section comes back as "key=value" lines, each ending in a NUL, and one NUL more; a
    // section that filled the buffer may have been cut and is not written back. (The program has
    // one thread, and the buffer costs the file nothing where it is.)
    static char lines[32767];
    char* p = lines + ::GetPrivateProfileSectionA(section, lines, sizeof lines, file);
    const char* parts[3] = {key, "=", value};
    for (const char* s : parts)
        for (; *s; ++s) {
            if (p >= lines + sizeof lines - 3) {
                ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return false;
            }
            *p++ = *s;
        }
    p[0] = p[1] = '\0';
    return ::WritePrivateProfileSectionA(section, lines, file) != 0;
}

// ---------------------------------------------------------------- shell

bool Win32System::GetSpecialFolderPath(int csidl, char* buffer, size_t cap) {
    typedef BOOL(WINAPI * SpecialFolderPathFn)(HWND, LPSTR, int, BOOL);
    SpecialFolderPathFn get = reinterpret_cast<SpecialFolderPathFn>(
        reinterpret_cast<void*>(SystemFunction("shell32.dll", "SHGetSpecialFolderPathA")));
    char path[MAX_PATH] = "";
    if (get && get(nullptr, path, csidl, FALSE)) return CopyOut(path, buffer, cap);
    // The shell of Windows 98 SE (4.72) does not know the Program Files folder yet; the
    // system records it in the registry since Windows 95.
    if (csidl == CSIDL_PROGRAM_FILES) {
        ScopedRegKey key;
        DWORD type = 0, size = sizeof path - 1;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                            KEY_QUERY_VALUE, key.out()) == ERROR_SUCCESS &&
            ::RegQueryValueExA(key.get(), "ProgramFilesDir", nullptr, &type,
                               reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS &&
            type == REG_SZ && size > 1) {
            path[size] = '\0';
            return CopyOut(path, buffer, cap);
        }
    }
    ::SetLastError(get ? ERROR_FILE_NOT_FOUND : ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool Win32System::GetSpecialFolderLocationPath(void* ownerWindow, int csidl, char* buffer,
                                               size_t cap) {
    ScopedItemList pidl;
    HRESULT hr = ::SHGetSpecialFolderLocation(static_cast<HWND>(ownerWindow), csidl, pidl.out());
    char path[MAX_PATH] = "";
    if (FAILED(hr) || !pidl.valid() || !::SHGetPathFromIDListA(pidl.get(), path)) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return CopyOut(path, buffer, cap);
}

std::unique_ptr<ShellLink> Win32System::CreateShellLink() {
    std::unique_ptr<Win32ShellLink> link(new Win32ShellLink);
    if (!link->Open()) return nullptr;
    return link;
}

// ---------------------------------------------------------------- registry

std::unique_ptr<RegistryKey> Win32System::CreateKeyLM(const char* subkey) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG rc = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (!RegResult(rc)) return nullptr;
    return std::unique_ptr<RegistryKey>(new Win32RegistryKey(key));
}

bool Win32System::DeleteKeyLM(const char* subkey) {
    return RegResult(::RegDeleteKeyA(HKEY_LOCAL_MACHINE, subkey));
}

bool Win32System::QueryStringLM(const char* subkey, const char* name, char* buffer, size_t cap) {
    if (cap == 0) return false;
    buffer[0] = '\0';
    ScopedRegKey key;
    if (!RegResult(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE, key.out())))
        return false;
    DWORD type = 0;
    DWORD size = CapDword(cap);
    LONG rc = ::RegQueryValueExA(key.get(), name, nullptr, &type,
                                 reinterpret_cast<BYTE*>(buffer), &size);
    if (!RegResult(rc)) {
        buffer[0] = '\0';
        return false;
    }
    if (type != REG_SZ) {
        buffer[0] = '\0';
        ::SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    // The stored bytes need not end in a NUL: add one, or refuse when there is no room.
    if (size == 0 || buffer[size - 1] != '\0') {
        if (size >= cap) {
            buffer[0] = '\0';
            ::SetLastError(ERROR_MORE_DATA);
            return false;
        }
        buffer[size] = '\0';
    }
    return true;
}

// ---------------------------------------------------------------- user interface

int Win32System::ShowBox(const WCHAR* text, unsigned type) {
    WCHAR caption[64];
    if (!LoadWide(::GetModuleHandleA(nullptr), AFX_IDS_APP_TITLE, caption, 64)) {
        const WCHAR fallback[] = L"Install";
        std::memcpy(caption, fallback, sizeof fallback);
    }
    return ::MessageBoxW(BoxOwner(), text, caption, type);
}

namespace {
struct OwnedDialogSearch {
    HWND main;
    HWND best;
    int bestDepth;
};

BOOL CALLBACK FindOwnedDialog(HWND hwnd, LPARAM lParam) {
    OwnedDialogSearch* s = reinterpret_cast<OwnedDialogSearch*>(lParam);
    char cls[16];
    if (!::IsWindowVisible(hwnd) || !::IsWindowEnabled(hwnd) ||
        ::GetClassNameA(hwnd, cls, sizeof cls) == 0 || std::strcmp(cls, "#32770") != 0)
        return TRUE;
    // Only dialogs whose chain of owners leads to the main window count; the longest chain is
    // the dialog opened last.
    int depth = 0;
    HWND w = hwnd;
    while (w && w != s->main) {
        w = ::GetWindow(w, GW_OWNER);
        ++depth;
    }
    if (w == s->main && depth > s->bestDepth) {
        s->best = hwnd;
        s->bestDepth = depth;
    }
    return TRUE;
}
}  // namespace

// A box owned by a window that a modal dialog has disabled would leave that dialog usable beside
// the box (a second click could stack a second box): it goes to the dialog the user is in.
HWND Win32System::BoxOwner() const {
    if (!m_mainWindow || !::IsWindow(m_mainWindow) || ::IsWindowEnabled(m_mainWindow))
        return m_mainWindow;
    OwnedDialogSearch s = {m_mainWindow, nullptr, 0};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedDialog, reinterpret_cast<LPARAM>(&s));
    return s.best ? s.best : m_mainWindow;
}

int Win32System::MessageBoxById(unsigned id, unsigned type) {
    WCHAR text[1024];
    LoadWide(::GetModuleHandleA(nullptr), id, text, 1024);
    return ShowBox(text, type);
}

int Win32System::MessageBoxText(const char* text, unsigned type) {
    if (!text) text = "";
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return ShowBox(L"", type);
    std::unique_ptr<WCHAR[]> wide(new WCHAR[n]);
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.get(), n);
    return ShowBox(wide.get(), type);
}

void Win32System::BeginWaitCursor() {
    if (m_waitDepth++ == 0) m_cursorBeforeWait = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void Win32System::EndWaitCursor() {
    if (m_waitDepth == 0) return;
    if (--m_waitDepth == 0) {
        ::SetCursor(m_cursorBeforeWait ? m_cursorBeforeWait : ::LoadCursor(nullptr, IDC_ARROW));
        m_cursorBeforeWait = nullptr;
    }
}

}  // namespace ql
