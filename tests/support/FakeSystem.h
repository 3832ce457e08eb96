// An in-memory ql::System for unit tests: a small Windows-like file system (drive C:, paths
// case-insensitive, backslash separated, read by characters of the ANSI code page), registry,
// shell links, processes and message boxes, every mutating call recorded in order, and
// failures that a test can inject.
//
// Error codes follow Windows: 2 file not found, 3 path not found, 5 access denied, 32 sharing
// violation, 112 disk full, 123 bad name, 161 bad registry path, 183 already exists, 206 name
// too long, 267 not a folder. Where the installer's correctness depends on a rule (how names
// are resolved, what a profile read gives, which error comes back), the same cases run
// against this fake and against the platform under Wine: see tests/contract.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WindowsValues.h"
#include "platform/System.h"

namespace ql {

class FakeSystem : public System {
public:
    // Operations that a test can make fail with Fail().
    enum class Op {
        GetModuleFileName,
        CopyFile,
        SetFileAttributes,
        CreateDirectory,
        SetCurrentDirectory,
        DeleteFile,
        CreateAlways,
        Write,      // a write of an open WritableFile
        CloseFile,  // WritableFile::Close
        OpenForRead,
        Seek,
        Length,
        MoveFileDelayUntilReboot,
        GetTempPath,
        GetTempFileName,
        GetShortPathName,
        SameFile,              // as a system that refuses to open the files for their identity
        GetVersionEx,          // the 148-byte form
        GetVersionExExtended,  // the 156-byte form (fails on Windows 98 SE)
        CreateMutex,           // CreateInstanceMutex gives MutexResult::Failed
        GetSpecialFolderPath,  // arg: the csidl, or kAnyArg
        GetSpecialFolderLocationPath,  // arg: the csidl, or kAnyArg
        FormatSystemMessage,           // "no text for this code"
        CreateShellLink,
        ShellLinkSave,
        CreateKeyLM,
        RegistrySetValue,  // SetString / SetDword of an open key
        DeleteKeyLM,
        QueryStringLM,  // also the listing of a key's values and subkeys
        WriteProfileString,
        WriteProfileStringLost,  // reports success, but the file keeps what it held
        CreateProcess,
    };
    static constexpr int kAnyArg = -1;
    static constexpr int kAlways = -1;

    // One recorded CreateProcess call.
    struct ProcessCall {
        bool hasAppName = false;
        std::string appName;
        std::string commandLine;
        bool inheritHandles = false;
        uint32_t creationFlags = 0;
        int showWindow = 0;
        bool started = false;  // false when the call was made to fail
        bool waited = false;   // the caller waited for its main thread
    };

    // One saved (or attempted) shell link.
    struct LinkRecord {
        std::string linkPath;
        std::string target;
        std::string icon;
        int iconIndex = 0;
        bool hasArguments = false;  // SetArguments was called (arguments not null)
        std::string arguments;
        std::string workingDirectory;
        bool saved = false;  // IPersistFile::Save succeeded
    };

    // One message box shown.
    struct MessageRecord {
        bool byId = false;
        unsigned id = 0;   // MessageBoxById
        std::string text;  // MessageBoxText
        unsigned type = 0;
        int answer = 0;
    };

    // A registry value as stored: type (1 REG_SZ, 4 REG_DWORD) and the exact bytes.
    struct RegValue {
        std::string name;
        uint32_t type = 0;
        std::string bytes;
    };

    FakeSystem();
    ~FakeSystem() override;

    // ---------------- Test helpers: files ----------------
    // What the fake's shell saves for a link to target: the start every link file has, "LNK ",
    // the target and an end of its own, so that a link cut short reads as no link, as the
    // shell's own do.
    static std::string LinkBytes(const std::string& target) {
        return std::string(reinterpret_cast<const char*>(kShellLinkStart), sizeof kShellLinkStart) +
               "LNK " + target + "\n";
    }
    // Adds a file, making missing parent folders. Replaces an existing file.
    void AddFile(const std::string& path, const std::string& bytes = "",
                 uint32_t attributes = kAttrNormal);
    // Adds a folder and its missing parents (also a drive root such as "D:\").
    void AddFolder(const std::string& path);
    bool FileExists(const std::string& path) const;  // a file, not a folder
    bool FolderExists(const std::string& path) const;
    std::string FileBytes(const std::string& path) const;  // "" when missing
    uint32_t Attributes(const std::string& path) const {
        return const_cast<FakeSystem*>(this)->GetFileAttributes(path.c_str());
    }
    // Everything (files and folders) whose full path starts with prefix, in display form.
    std::vector<std::string> ListUnder(const std::string& folder) const;
    // A file held open elsewhere without sharing: opening, creating and deleting it fail with 32.
    void LockFile(const std::string& path);
    void UnlockFile(const std::string& path);
    // Bytes that writes and copies may still add; unlimited by default. Writes accept fewer
    // bytes than asked once it runs out (a full disk).
    void SetFreeSpace(uint64_t bytes) {
        m_freeSpace = bytes;
        m_limitSpace = true;
    }
    void SetUnlimitedSpace() { m_limitSpace = false; }
    std::string CurrentDirectory() const { return m_cwd; }
    // Resolves path against the current directory: "C:\A\B" (no trailing backslash except a
    // root), original letter case, through drive aliases and short forms to the long path.
    std::string FullPath(const std::string& path) const;
    // Renames a folder with everything in it (as the user would in the shell).
    void MoveFolder(const std::string& from, const std::string& to);
    // Like subst: paths on drive letter name the files under folder ("S:\x" is folder\x).
    void AddDriveAlias(char letter, const std::string& folder);

    // ---------------- Test helpers: processes ended by force ----------------
    // The running program is ended (a kill, a power cut) at its calls-th next call that changes
    // the disk, the registry or starts a process: that call and every later one does nothing and
    // fails, and no box is shown. 0 ends it at the next such call.
    // A link being saved at that moment is left cut after linkLeft bytes (none: empty).
    void EndProcessAt(int calls, size_t linkLeft = 0) {
        m_callsLeft = calls;
        m_deadCalls = 0;
        m_linkLeft = linkLeft;
    }
    bool ProcessEnded() const { return m_callsLeft == 0; }
    // The calls-th next call that changes the disk, the registry or starts a process fails with
    // error and does nothing (a full disk, a file another program holds, a refused access);
    // later calls go through. -1 cancels.
    void FailCallAt(int calls, uint32_t error) {
        m_failCallIn = calls;
        m_failCallError = error;
    }
    // The next program run on the same disk and registry: not ended, current directory C:\,
    // no mutex held, no queued answer, running from modulePath.
    void NewProcess(const std::string& modulePath);
    // The "NUL=" lines of the [rename] section of WININIT.INI in the Windows folder: what
    // Windows 9x deletes at its next start.
    std::vector<std::string> PendingDeletes9x() const;

    // ---------------- Test helpers: failures ----------------
    // Makes op fail the next `times` calls (kAlways: every call) with the error code. arg
    // narrows special-folder failures to one csidl.
    void Fail(Op op, int times = 1, uint32_t error = kErrorAccessDenied, int arg = kAnyArg);
    void ClearFailures() { m_failures.clear(); }
    // Reads of files whose full path equals path ("" for any file) that reach offset: a short
    // read stops there (the call succeeds with fewer bytes), a failed read returns false.
    void ShortReadAt(uint64_t offset, const std::string& path = "") {
        m_readFaults.push_back({path, offset, false});
    }
    void FailReadAt(uint64_t offset, const std::string& path = "") {
        m_readFaults.push_back({path, offset, true});
    }

    // ---------------- Test helpers: process, version, locale ----------------
    // The running program: GetModuleFileName gives it, and its file (when there is one) can
    // be read but neither deleted (5) nor written (32), as the platform keeps it mapped.
    void SetModuleFileName(const std::string& path) { m_modulePath = path; }
    void SetVersion(uint32_t platformId, uint32_t major, uint32_t minor, const std::string& csd,
                    uint32_t build = 0);
    // Windows 98 SE: platform 1, 4.10, " A ", and the extended query fails as there.
    void SetWindows98SE();
    void SetWindows2000();  // platform 2, 5.0, "Service Pack 4"
    // The code page also decides how names are read: a double-byte character is one character.
    void SetLocale(uint32_t lcid, uint32_t acp) {
        m_lcid = lcid;
        m_acp = acp;
    }
    // CreateInstanceMutex with this name then reports AlreadyExists (another instance).
    void HoldMutexElsewhere(const std::string& name) { m_foreignMutexes.insert(Upper(name)); }
    // The other instance goes away once the program has slept this long in total.
    void ReleaseMutexElsewhereAfter(const std::string& name, uint32_t milliseconds) {
        m_foreignMutexes.insert(Upper(name));
        m_foreignMutexRelease[Upper(name)] = milliseconds;
    }
    bool MutexHeld() const { return m_mutexHeld; }              // created and owned
    bool MutexHandleOpen() const { return m_mutexHandleOpen; }  // owned or merely opened
    const std::string& MutexName() const { return m_mutexName; }
    int MutexReleases() const { return m_mutexReleases; }

    // ---------------- Test helpers: shell, temp, short names ----------------
    // Sets the folder of a csidl (made as a folder when create is true).
    void SetSpecialFolder(int csidl, const std::string& path, bool create = true);
    void RemoveSpecialFolder(int csidl) { m_specialFolders.erase(csidl); }
    void SetTempPath(const std::string& path) { m_tempPath = path; }
    // GetShortPathName of path gives shortPath (otherwise a form is derived for existing paths).
    void SetShortPath(const std::string& path, const std::string& shortPath) {
        m_shortPaths[Upper(FullPath(path))] = shortPath;
    }
    // Texts of FormatSystemMessage; a few common codes are known by default.
    void SetSystemMessage(uint32_t code, const std::string& text) { m_systemMessages[code] = text; }

    // ---------------- Test helpers: registry ----------------
    bool KeyExists(const std::string& subkey) const;
    // Null when the key or value is missing.
    const RegValue* Value(const std::string& subkey, const std::string& name) const;
    void AddStringValue(const std::string& subkey, const std::string& name,
                        const std::string& value);
    // A value of any type with its exact bytes (REG_EXPAND_SZ is 2, REG_DWORD 4).
    void AddValue(const std::string& subkey, const std::string& name, uint32_t type,
                  const std::string& bytes);
    // Every key (display form) and its values, for comparing the registry before and after.
    std::map<std::string, std::map<std::string, RegValue>> RegistrySnapshot() const;

    // ---------------- Test helpers: message boxes, cursor ----------------
    // Answers of the next message boxes, in order. Without a queued answer a box answers IDOK,
    // and a Yes/No box IDNO (a test that expects a question must say what the user picks).
    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    size_t PendingAnswers() const { return m_answers.size(); }
    void ClearQueuedAnswers() { m_answers.clear(); }

    // ---------------- What happened (public for easy assertions) ----------------
    std::vector<std::string> log;  // mutating operations in order, e.g. "DeleteFile C:\A\x"
    std::vector<MessageRecord> messages;
    std::vector<ProcessCall> processes;
    std::vector<LinkRecord> links;
    // MoveFileDelayUntilReboot paths, as given (on Windows 9x, which answers that it cannot:
    // PendingDeletes9x)
    std::vector<std::string> pendingDeletes;
    int comInitializations = 0;    // CreateShellLink calls that initialised COM
    int comUninitializations = 0;  // link objects destroyed (or creation failures undone)
    int waitCursorBegins = 0;
    int waitCursorEnds = 0;
    int waitCursorDepth = 0;
    uint64_t sleptMilliseconds = 0;

    // ---------------- System ----------------
    Status GetModuleFileName(char* buffer, size_t cap) override;
    MutexResult CreateInstanceMutex(const char* name, bool takeOver = false) override;
    void ReleaseInstanceMutex(bool keepHandle = false) override;
    void Sleep(uint32_t milliseconds) override;
    Status GetVersionEx(bool extended, OsVersion& out) override;
    uint32_t GetSystemDefaultLCID() override { return m_lcid; }
    uint32_t GetACP() override { return m_acp; }
    bool IsDBCSLeadByte(unsigned char byte) override;
    Status CreateProcess(const char* appName, const char* commandLine, bool inheritHandles,
                         uint32_t creationFlags, int showWindow,
                         uint32_t* waitExitCode = nullptr) override;

    using System::GetFileAttributes;
    Status GetFileAttributes(const char* path, uint32_t& attributes) override;
    Status SetFileAttributes(const char* path, uint32_t attributes) override;
    Status CreateDirectory(const char* path) override;
    Status SetCurrentDirectory(const char* path) override;
    // The code the last failing call left, as the platform's last error: what the tests compare
    // for the calls that give back no Status (a registry read).
    uint32_t LastError() const { return m_lastError; }
    bool FormatSystemMessage(uint32_t code, char* buffer, size_t cap) override;
    Status OpenForRead(const char* path, std::unique_ptr<ReadableFile>& file) override;
    Status CreateAlways(const char* path, std::unique_ptr<WritableFile>& file) override;
    Status CopyFile(const char* from, const char* to) override;
    Status DeleteFile(const char* path) override;
    Status MoveFileDelayUntilReboot(const char* path) override;
    Status GetTempPath(char* buffer, size_t cap) override;
    Status GetTempFileName(const char* dir, const char* prefix, char* buffer, size_t cap) override;
    Status GetShortPathName(const char* path, char* buffer, size_t cap) override;
    bool SameFile(const char* a, const char* b) override;

    void ReadProfileString(const char* section, const char* key, const char* def, char* buffer,
                           size_t cap, const char* file) override;
    Status WriteProfileString(const char* section, const char* key, const char* value,
                              const char* file) override;
    Status AddProfileLine(const char* section, const char* key, const char* value,
                          const char* file) override;
    Status FlushProfile(const char* file) override;

    Status GetSpecialFolderPath(int csidl, char* buffer, size_t cap) override;
    Status GetSpecialFolderLocationPath(void* ownerWindow, int csidl, char* buffer,
                                        size_t cap) override;
    Status CreateShellLink(std::unique_ptr<ShellLink>& link) override;

    Status CreateKeyLM(const char* subkey, std::unique_ptr<RegistryKey>& key) override;
    Status DeleteKeyLM(const char* subkey) override;
    RegRead QueryStringLM(const char* subkey, const char* name, char* buffer, size_t cap) override;
    RegRead EnumValueNameLM(const char* subkey, uint32_t index, char* buffer, size_t cap) override;
    RegRead HasSubkeysLM(const char* subkey, bool& any) override;

    int MessageBoxById(unsigned id, unsigned type) override;
    int MessageBoxText(const char* text, unsigned type) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    friend class FakeReadableFile;
    friend class FakeWritableFile;
    friend class FakeShellLink;
    friend class FakeRegistryKey;

    struct Node {
        std::string path;  // full path, original case
        bool folder = false;
        std::string bytes;
        uint32_t attributes = kAttrNormal;
        int openCount = 0;  // handles of this fake, all without sharing
        bool locked = false;
    };
    struct Failure {
        Op op;
        int times;  // kAlways or remaining count
        uint32_t error;
        int arg;
    };
    struct ReadFault {
        std::string path;  // upper-case full path, "" for any
        uint64_t offset;
        bool fail;
    };
    struct RegKey {
        std::string path;
        std::map<std::string, RegValue> values;  // by upper-case name
    };

    // Where the character that starts at s[i] ends. The platform converts an ANSI name to
    // UTF-16 with the ANSI code page before it looks at it, so a lead byte and the byte after
    // it are one character: its trail byte (0x5C, 0x7C, a letter...) is never a separator, a
    // forbidden character or a letter to upper-case. Every walk over a name goes through this.
    size_t NextChar(const std::string& s, size_t i) const {
        return i + (IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1);
    }
    // The first character at or after from (a character boundary) that is one of set (ASCII
    // characters), or npos.
    size_t FindChar(const std::string& s, const char* set, size_t from = 0) const;
    // The last character that is c, or npos.
    size_t FindLastChar(const std::string& s, char c) const;
    // Whether the last character of s is c.
    bool EndsWithChar(const std::string& s, char c) const;
    size_t CountChars(const std::string& s) const;
    // Upper-case as the platform compares names: every letter (FoldLetter), never a trail byte.
    std::string Upper(const std::string& s) const;
    static bool CopyOut(const std::string& s, char* buffer, size_t cap);
    // Full upper-case key of a path, or "" when the path is malformed or too long (error set).
    // A file named with a separator after it fails with fileAsFolder (0: it is found).
    std::string Key(const char* path, size_t maxLen = 260, uint32_t fileAsFolder = 123);
    // The path against the current directory, as given (drive letter and names).
    std::string Absolute(const std::string& path) const;
    // The existing file an absolute path names: drive alias and short elements resolved.
    std::string Canonical(const std::string& absolute) const;
    // The 8.3 element GetShortPathName gives for a name (the name itself when it is one).
    std::string ShortElement(const std::string& name) const;
    std::string CutChars(const std::string& s, size_t n) const;
    bool IsLead(unsigned char byte) const;
    std::string ParentKey(const std::string& key) const;
    // Where a profile file named without a folder lives: in the Windows folder.
    std::string ProfilePath(const char* file) const;
    Node* Find(const std::string& key);
    const Node* Find(const std::string& key) const;
    // The file of the running program (SetModuleFileName): read and copied, never deleted or
    // written while it runs.
    bool IsRunningProgram(const std::string& key) const;
    // Sets the error for a missing path: 3 when its folder is missing too, else 2.
    void SetNotFound(const std::string& key);
    // The node at path, with its key; nullptr with the error set (a bad name, or as
    // SetNotFound) when there is none.
    Node* Existing(const char* path, std::string& key, size_t maxLen = 260,
                   uint32_t fileAsFolder = 123);
    bool Failing(Op op, int arg = kAnyArg);
    bool FailWith(uint32_t error) {
        m_lastError = error;
        return false;
    }
    Status Failed(uint32_t error) { return FailWith(error), Status::Failure(error); }
    // The calls that give back a Status, as the fake has them: true, or false with the error set.
    bool CreateDirectoryNow(const char* path);
    bool SetCurrentDirectoryNow(const char* path);
    bool DeleteFileNow(const char* path);
    bool DeleteKeyLMNow(const char* subkey);
    Status Outcome(bool ok) const;
    // True when the process has been ended before this mutating call (EndProcessAt).
    bool Ends();
    uint64_t Accept(uint64_t n);  // what the free space lets through, and uses it up
    std::string RegKeyName(const char* subkey) const;
    void Log(const std::string& s) { log.push_back(s); }

    std::map<std::string, Node> m_nodes;  // by upper-case full path
    std::string m_cwd = "C:\\";
    uint32_t m_lastError = 0;
    int m_callsLeft = -1;   // mutating calls before the process ends; -1: never
    int m_deadCalls = 0;    // calls made since it ended
    size_t m_linkLeft = 0;  // bytes of a link being saved when it ended
    int m_failCallIn = -1;  // mutating calls before one fails (FailCallAt); -1: none
    uint32_t m_failCallError = 0;
    bool m_limitSpace = false;
    uint64_t m_freeSpace = 0;
    std::vector<Failure> m_failures;
    std::vector<ReadFault> m_readFaults;

    std::string m_modulePath = "C:\\Setup\\Install.exe";
    OsVersion m_version;
    uint32_t m_lcid = 0x0409;
    uint32_t m_acp = 1252;
    std::set<std::string> m_foreignMutexes;
    std::map<std::string, uint32_t> m_foreignMutexRelease;
    bool m_mutexHeld = false;
    bool m_mutexHandleOpen = false;
    std::string m_mutexName;
    int m_mutexReleases = 0;

    std::map<int, std::string> m_specialFolders;
    std::string m_tempPath = "C:\\TEMP\\";
    unsigned m_tempCounter = 0;
    std::map<std::string, std::string> m_shortPaths;
    std::map<char, std::string> m_driveAliases;  // upper-case letter -> folder
    std::map<uint32_t, std::string> m_systemMessages;

    std::map<std::string, RegKey> m_registry;  // by upper-case key path
    std::deque<int> m_answers;
};

}  // namespace ql
