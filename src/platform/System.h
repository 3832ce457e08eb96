// The operating-system operations that the installer's logic needs, named as the platform names
// them. The real implementation calls Win32; tests use an in-memory fake that records calls and
// can be told to fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/CodePage.h"
#include "base/Path.h"

namespace ql {

// Values of the platform that the logic compares against (tests/support/WindowsValues.h holds
// those only the tests need).
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrNormal = 0x80;

// Message box types and answers.
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbIconHand = 0x10;
constexpr unsigned kMbYesNoQuestion = 0x24;  // MB_YESNO | MB_ICONQUESTION
constexpr unsigned kMbIconExclamation = 0x30;
constexpr int kIdYes = 6;

// Special folders (CSIDL values).
constexpr int kCsidlPrograms = 2;
constexpr int kCsidlStartup = 7;
constexpr int kCsidlDesktopDirectory = 16;
constexpr int kCsidlProgramFiles = 38;

// Error codes the logic produces or expects.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorFilenameExcedRange = 206;  // "The filename or extension is too long."
constexpr uint32_t kErrorCallNotImplemented = 120;  // what Windows 9x's MoveFileExA answers
// ERROR_GEN_FAILURE, the code a failure carries when the system gave none (Status::Failure).
constexpr uint32_t kErrorGenFailure = 31;

// Process creation.
constexpr uint32_t kCreateDefaultErrorMode = 0x04000000;
constexpr uint32_t kCreateNewProcessGroup = 0x00000200;
constexpr uint32_t kNormalPriorityClass = 0x00000020;
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;

enum class MutexResult { Created, AlreadyExists, Failed };

// What a platform call that can fail gives back: success, or the system's code for its failure,
// taken at the moment it failed. The code travels with the failure, so no call made in between
// can replace it (as a separate "last error" read later could).
class Status {
public:
    constexpr Status() = default;  // success
    static constexpr Status Failure(uint32_t error) {
        Status s;
        s.m_error = error ? error : kErrorGenFailure;
        return s;
    }
    explicit constexpr operator bool() const { return m_error == 0; }
    constexpr uint32_t error() const { return m_error; }
    // Failed only because nothing was there to remove.
    constexpr bool NotFound() const {
        return m_error == kErrorFileNotFound || m_error == kErrorPathNotFound;
    }

private:
    uint32_t m_error = 0;
};

// What a registry read found. Ownership is decided on evidence, so "the value is not there" must
// never be confused with "it is there but could not be read as a string".
enum class RegRead {
    Ok,
    NotFound,   // no such value, or no such key (and, for an enumeration, no value at that index)
    OtherType,  // a value of another type than REG_SZ (REG_EXPAND_SZ, REG_DWORD...)
    TooLong,    // longer than the buffer
    Failed,     // the key could not be opened or read for another reason
};

// What GetVersionExA reports; a query that succeeds fills every field.
struct OsVersion {
    uint32_t platformId = 0;  // 1 Windows 95 family, 2 NT family
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    char csdVersion[128] = {};
};

// A file opened for reading without sharing. Destruction closes it.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    virtual Status Length(uint64_t& length) = 0;
    // Reads up to n bytes; got is what arrived. False on an error of the read itself.
    virtual Status Read(void* buffer, uint32_t n, uint32_t& got) = 0;
    virtual Status Seek(uint64_t position) = 0;  // absolute
};

// A file opened for writing without sharing. Destruction closes it (ignoring the result).
class WritableFile {
public:
    virtual ~WritableFile() = default;
    // One write of n bytes; written is what the system accepted (less on a full disk).
    virtual Status Write(const void* data, uint32_t n, uint32_t& written) = 0;
    virtual Status Close() = 0;
};

// A shell link object with its IPersistFile, made with COM initialised for the thread.
// Destruction releases both interfaces and uninitialises COM.
class ShellLink {
public:
    virtual ~ShellLink() = default;
    // SetPath(target); SetIconLocation(icon, iconIndex); SetArguments(arguments) only when not
    // null; SetWorkingDirectory(workingDirectory); then IPersistFile::Save(linkPath, TRUE) with
    // the link path converted from the ANSI code page. Returns the save's success.
    virtual Status Save(const char* linkPath, const char* target, const char* icon, int iconIndex,
                        const char* arguments, const char* workingDirectory) = 0;
    // IPersistFile::Load(linkPath, STGM_READ), then IShellLinkA::GetPath: the target of an
    // existing link file. Fails with the system's code (a missing file, one in use), with
    // kErrorFileNotFound for a link that names no file, or with kErrorGenFailure for a file that
    // is no link (also one cut short).
    virtual Status ReadTarget(const char* linkPath, char* target, size_t cap) = 0;
};

// The first bytes of every shell link file: its header's size (0x4C) and the link's class id.
// The shell writes them first, so a save cut short leaves nothing or a start of these.
inline constexpr unsigned char kShellLinkStart[20] = {
    0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// An open registry key. Destruction closes it.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    virtual Status SetString(const char* name, const char* value) = 0;  // REG_SZ, with its NUL
    virtual Status SetDword(const char* name, uint32_t value) = 0;      // REG_DWORD
};

// The operations, grouped by what they reach. One interface with one table of functions: a class
// deriving from several would cost the program an adjusting stub and a table entry for each
// function of every base after the first. Profile reads and writes are an interface of their own,
// which the package builder implements over the package's Setup.ini; nothing is destroyed
// through it, so its destructor is protected and not virtual.

// Profile (INI) files, with the platform's documented semantics.
class Profile {
public:
    // GetPrivateProfileStringA: value or def, cut to cap - 1 characters.
    virtual void ReadProfileString(const char* section, const char* key, const char* def,
                                   char* buffer, size_t cap, const char* file) = 0;
    virtual Status WriteProfileString(const char* section, const char* key, const char* value,
                                      const char* file) = 0;

protected:
    ~Profile() = default;
};

class System : public CodePage, public Profile {
public:
    virtual ~System() = default;

    // ---- the process
    // Full path of the running executable (GetModuleFileNameA). False on failure or when it does
    // not fit in cap bytes.
    virtual Status GetModuleFileName(char* buffer, size_t cap) = 0;
    // CreateMutexA(NULL, TRUE, name) and GetLastError; the handle is kept open for the process.
    // takeOver: a mutex that exists but that no thread owns (handed over by a relaunching
    // instance that keeps its handle while it waits, or left by an owner that ended) is taken,
    // with a wait of no time, and counts as Created.
    virtual MutexResult CreateInstanceMutex(const char* name, bool takeOver = false) = 0;
    // Gives up the mutex made above (release and close), for handing it to a started copy.
    // After AlreadyExists it closes the handle that merely opened the other owner's mutex.
    // keepHandle: released but not closed, so that the name stays taken until this process ends
    // and only a copy that takes the mutex over (takeOver above) can have it.
    virtual void ReleaseInstanceMutex(bool keepHandle = false) = 0;
    // Pauses the thread (a bounded wait for the mutex's previous owner to go).
    virtual void Sleep(uint32_t milliseconds) = 0;
    // GetVersionExA with the 156-byte OSVERSIONINFOEXA when extended, else the 148-byte form.
    virtual Status GetVersionEx(bool extended, OsVersion& out) = 0;
    virtual uint32_t GetSystemDefaultLCID() = 0;
    virtual uint32_t GetACP() = 0;
    // CreateProcessA; the process and thread handles are closed at once. appName may be null.
    // With waitExitCode, the call waits for the program's main thread to end and stores that
    // thread's exit code (see Win32System::EndMainThread).
    virtual Status CreateProcess(const char* appName, const char* commandLine, bool inheritHandles,
                                 uint32_t creationFlags, int showWindow,
                                 uint32_t* waitExitCode = nullptr) = 0;

    // ---- files and folders
    // GetFileAttributesA: the attributes, or why there are none (kInvalidFileAttributes with it).
    virtual Status GetFileAttributes(const char* path, uint32_t& attributes) = 0;
    // The attributes alone, kInvalidFileAttributes when the path names nothing that is there.
    uint32_t GetFileAttributes(const char* path) {
        uint32_t attributes;
        return GetFileAttributes(path, attributes) ? attributes : kInvalidFileAttributes;
    }
    virtual Status SetFileAttributes(const char* path, uint32_t attributes) = 0;
    virtual Status CreateDirectory(const char* path) = 0;
    virtual Status SetCurrentDirectory(const char* path) = 0;
    // FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, language 0, no inserts). False when the system
    // has no text for the code.
    virtual bool FormatSystemMessage(uint32_t code, char* buffer, size_t cap) = 0;
    // Opens an existing file for reading, no sharing. file is null on failure.
    virtual Status OpenForRead(const char* path, std::unique_ptr<ReadableFile>& file) = 0;
    // Creates or truncates a file for writing, no sharing (CREATE_ALWAYS). file is null on
    // failure.
    virtual Status CreateAlways(const char* path, std::unique_ptr<WritableFile>& file) = 0;
    virtual Status CopyFile(const char* from, const char* to) = 0;  // overwrites an existing target
    virtual Status DeleteFile(const char* path) = 0;
    // MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT): 0, or the error it failed with.
    // Windows 9x has the function only as a stub that answers kErrorCallNotImplemented, and so
    // does a system that lacks it; the caller then takes the WININIT.INI road.
    virtual Status MoveFileDelayUntilReboot(const char* path) = 0;
    // GetTempPathA: the temporary folder, ending in a backslash.
    virtual Status GetTempPath(char* buffer, size_t cap) = 0;
    // GetTempFileNameA(dir, prefix, 0, buffer): makes and creates a unique empty file.
    virtual Status GetTempFileName(const char* dir, const char* prefix, char* buffer,
                                   size_t cap) = 0;
    // GetShortPathNameA (8.3 form without blanks). False when the system gives none.
    virtual Status GetShortPathName(const char* path, char* buffer, size_t cap) = 0;
    // True when both paths name the same existing file, by file identity (volume serial number
    // and file index): a subst or mapped drive, a short 8.3 form or another letter case of the
    // same file all count. Each file is opened with no access rights, or for reading where the
    // system refuses that. False when either cannot be opened (missing, or a folder).
    virtual bool SameFile(const char* a, const char* b) = 0;
    // Adds "key=value" as a line of its own at the end of a profile file's section (made when
    // missing), keeping every line already there, those of the same key among them, which
    // WriteProfileString would replace (GetPrivateProfileSectionA, then
    // WritePrivateProfileSectionA).
    virtual Status AddProfileLine(const char* section, const char* key, const char* value,
                                  const char* file) = 0;
    // WritePrivateProfileStringA(NULL, NULL, NULL, file): Windows 9x keeps profile files in a
    // cache and writes them out only now, so that a program editing the file directly does not
    // lose our line or its own.
    virtual Status FlushProfile(const char* file) = 0;

    // ---- the shell
    // Two ways to a special folder's path, both kept since they differ where it matters: the
    // path function is looked up (a shell older than 4.71 lacks it) and falls back on the
    // registry for Program Files, which the shell of Windows 98 SE does not know; the item list
    // is in every shell and serves the shortcuts' folders, with the confirmation page as owner.
    // A test can make either fail alone.
    // SHGetSpecialFolderPathA(NULL, buffer, csidl, FALSE).
    virtual Status GetSpecialFolderPath(int csidl, char* buffer, size_t cap) = 0;
    // SHGetSpecialFolderLocation(owner, csidl) and SHGetPathFromIDListA.
    virtual Status GetSpecialFolderLocationPath(void* ownerWindow, int csidl, char* buffer,
                                                size_t cap) = 0;
    // CoInitialize, CoCreateInstance(CLSID_ShellLink, IID_IShellLinkA) and QueryInterface for
    // IPersistFile. link is null when any of them fails (COM is then uninitialised again).
    virtual Status CreateShellLink(std::unique_ptr<ShellLink>& link) = 0;

    // ---- the registry, under HKEY_LOCAL_MACHINE
    // RegCreateKeyExA(..., REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, ...). key is null on
    // failure.
    virtual Status CreateKeyLM(const char* subkey, std::unique_ptr<RegistryKey>& key) = 0;
    virtual Status DeleteKeyLM(const char* subkey) = 0;
    // Reads a REG_SZ value (buffer empty unless Ok).
    virtual RegRead QueryStringLM(const char* subkey, const char* name, char* buffer,
                                  size_t cap) = 0;
    // RegEnumValueA: the name of the value at index (buffer empty unless Ok); NotFound past the
    // last one.
    virtual RegRead EnumValueNameLM(const char* subkey, uint32_t index, char* buffer,
                                    size_t cap) = 0;
    // Whether the key exists (Ok, NotFound) and, when it does, has any subkey (RegEnumKeyA at
    // index 0).
    virtual RegRead HasSubkeysLM(const char* subkey, bool& any) = 0;

    // ---- the user interface
    // Modal message box with the text of string id, caption "Install" (string AFX_IDS_APP_TITLE),
    // owned by the main window when there is one. Returns the button pressed.
    virtual int MessageBoxById(unsigned id, unsigned type) = 0;
    virtual int MessageBoxText(const char* text, unsigned type) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // ---- the run's exit code: the first failure decides it (0 until one does)
    void NoteExitCode(uint32_t code) {
        if (m_exitCode == 0) m_exitCode = code;
    }
    void ClearExitCode() { m_exitCode = 0; }
    uint32_t ExitCode() const { return m_exitCode; }

private:
    uint32_t m_exitCode = 0;
};

// True when path names an existing folder.
inline bool IsFolder(System& sys, const char* path) {
    const uint32_t attributes = sys.GetFileAttributes(path);
    return attributes != kInvalidFileAttributes && (attributes & kAttrDirectory) != 0;
}

// Makes a new empty file of the installer's own ("QLT" and a number) in the temporary folder and
// puts its name in out. False, out empty, when there is no temporary folder or no file was made.
inline bool MakeTempFile(System& sys, Path& out) {
    char dir[kMaxPath];
    out.Assign("");
    return sys.GetTempPath(dir, sizeof dir) && dir[0] != '\0' &&
           sys.GetTempFileName(dir, "QLT", out.buffer(), out.capacity()) && !out.empty();
}

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
    explicit WaitCursor(System& sys) : m_sys(sys) { m_sys.BeginWaitCursor(); }
    ~WaitCursor() { m_sys.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    System& m_sys;
};

}  // namespace ql
