// The real platform: ql::System over the Win32 API, for Windows 98 SE and Windows 2000 or later.
// Functions that the oldest of these systems lacks are reached through GetProcAddress only.
#pragma once
#include "winbase/WinApi.h"

#include "platform/System.h"
#include "winbase/Scoped.h"

namespace ql {

// A library of the system folder, loaded by its full path there: never one of the same name from
// the folder the program was started from or from the search path.
HMODULE LoadSystemLibrary(const char* name);

class Win32System final : public System {
public:
    // captionId: the string-table entry of the message boxes' caption, from the program's
    // resources ("Install" when the entry is missing).
    // exitCodeOf: the exit code that showing a message by its id stands for (the run's first
    // failure decides the exit code; see System::NoteExitCode). A box from a text with the stop
    // icon counts as failed step.
    explicit Win32System(unsigned captionId, uint32_t (*exitCodeOf)(unsigned id) = NoExitCode)
        : m_captionId(captionId), m_exitCodeOf(exitCodeOf) {}
    static uint32_t NoExitCode(unsigned) { return 0; }
    // Out of line: the destructor's thunks for each interface base are then made in one object
    // file only, which the link-time optimiser needs on this target.
    ~Win32System() override;
    Win32System(const Win32System&) = delete;
    Win32System& operator=(const Win32System&) = delete;

    // Owner of the message boxes (null: none). The frame sets it once its window exists and
    // clears it when the window is destroyed. While a modal dialog runs over that window, a box
    // belongs to the innermost such dialog instead (see BoxOwner).
    void SetMainWindow(HWND window) { m_mainWindow = window; }
    // True between the outermost BeginWaitCursor and its EndWaitCursor: a window that sets its
    // own cursor in WM_SETCURSOR keeps the wait cursor instead.
    bool WaitCursorShown() const { return m_waitDepth > 0; }
    // Entry id of the module's string table in UTF-16, read from its resource block (what
    // LoadStringW does on NT; on Windows 98 LoadStringW is a stub). Cut to cap - 1 characters;
    // 0 when there is no such entry.
    static int ReadStringTable(HINSTANCE module, unsigned id, WCHAR* buffer, int cap);

    // Quiet: no box is shown; each one's text goes to the log and it gets its unattended answer
    // (Yes to a question, OK otherwise).
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    // Opens the log (made when missing, appended to otherwise, shared with the copy that an
    // uninstallation runs from). False when it cannot be opened.
    bool OpenLog(const char* path);
    // One line of the log, when there is one: local time, what was done, its path, key or text,
    // and unless error is kNoResult, ": " with the system's code and text for the result.
    static constexpr uint32_t kNoResult = 0xFFFFFFFFu;
    void Log(const char* what, const char* subject, uint32_t error = kNoResult);
    // The end of an uninstalling copy that a quiet relaunch waits for: the main thread ends with
    // code, which the waiting process takes for its own, while a thread of this process deletes
    // the installer (which that process runs) as soon as it has ended, then ends the process.
    // folder and name must outlive the thread (the caller's stack does not).
    [[noreturn]] void EndMainThread(const char* folder, const char* name, uint32_t code);
    const char* m_deleteFolder = nullptr;  // what EndMainThread's thread deletes
    const char* m_deleteName = nullptr;
    // The outcome of a call that changes something, logged as what was done to subject.
    Status Done(BOOL ok, const char* what, const char* subject);

    Status GetModuleFileName(char* buffer, size_t cap) override;
    MutexResult CreateInstanceMutex(const char* name, bool takeOver = false) override;
    void ReleaseInstanceMutex(bool keepHandle = false) override;
    void Sleep(uint32_t milliseconds) override;
    Status GetVersionEx(bool extended, OsVersion& out) override;
    uint32_t GetSystemDefaultLCID() override;
    uint32_t GetACP() override;
    bool IsDBCSLeadByte(unsigned char byte) override;
    Status CreateProcess(const char* appName, const char* commandLine, bool inheritHandles,
                         uint32_t creationFlags, int showWindow,
                         uint32_t* waitExitCode = nullptr) override;

    using System::GetFileAttributes;
    Status GetFileAttributes(const char* path, uint32_t& attributes) override;
    Status SetFileAttributes(const char* path, uint32_t attributes) override;
    Status CreateDirectory(const char* path) override;
    Status SetCurrentDirectory(const char* path) override;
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
    // Logs the box with its ANSI text, notes its exit code; shown unless quiet.
    int ShowBox(const wchar_t* text, const char* logText, unsigned type, uint32_t exitCode);
    // The main window, or, when a modal dialog has disabled it, the innermost enabled dialog of
    // this thread that it owns (directly or through other dialogs).
    HWND BoxOwner() const;

    unsigned m_captionId;
    uint32_t (*m_exitCodeOf)(unsigned id);
    bool m_quiet = false;
    ScopedHandle m_log;
    HWND m_mainWindow = nullptr;
    ScopedHandle m_mutex;  // the single-instance mutex, held while the object lives
    bool m_mutexOwned = false;
    int m_waitDepth = 0;
    HCURSOR m_cursorBeforeWait = nullptr;
};

}  // namespace ql
