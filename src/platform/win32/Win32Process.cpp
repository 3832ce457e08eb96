// The process: its file, the single-instance mutex, the version of the system, other processes.
#include "platform/win32/Win32System.h"

#include <cstring>

#include "platform/win32/Win32Common.h"

namespace ql {

using win32::CapDword;
using win32::Fits;

namespace {

static_assert(sizeof(OSVERSIONINFOEXA) == 156, "extended version record");
static_assert(sizeof(OSVERSIONINFOA) == 148, "version record");
}  // namespace

Status Win32System::GetModuleFileName(char* buffer, size_t cap) {
    return win32::Outcome(cap > 0 &&
                          Fits(::GetModuleFileNameA(nullptr, buffer, CapDword(cap)), buffer, cap));
}

MutexResult Win32System::CreateInstanceMutex(const char* name, bool takeOver) {
    HANDLE h = ::CreateMutexA(nullptr, TRUE, name);
    DWORD error = ::GetLastError();
    if (!h) return MutexResult::Failed;
    *m_mutex.out() = h;
    m_mutexOwned = error != ERROR_ALREADY_EXISTS;
    // A mutex that exists but that nobody owns was handed over by a relaunching instance that
    // waits for its copy (it keeps its handle, so that the name stays taken), or its owner has
    // ended. (Within one thread the wait would always succeed: a mutex counts its owner's
    // acquisitions, so only a caller that expects a hand-over asks.)
    if (!m_mutexOwned && takeOver) {
        const DWORD r = ::WaitForSingleObject(h, 0);
        m_mutexOwned = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
    ::SetLastError(error);
    return m_mutexOwned ? MutexResult::Created : MutexResult::AlreadyExists;
}

void Win32System::ReleaseInstanceMutex(bool keepHandle) {
    if (!m_mutex.valid()) return;
    if (m_mutexOwned) ::ReleaseMutex(m_mutex.get());
    if (!keepHandle) m_mutex.Close();
    m_mutexOwned = false;
}

void Win32System::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

Status Win32System::GetVersionEx(bool extended, OsVersion& out) {
    OSVERSIONINFOEXA vi;
    std::memset(&vi, 0, sizeof vi);
    vi.dwOSVersionInfoSize = extended ? sizeof(OSVERSIONINFOEXA) : sizeof(OSVERSIONINFOA);
    if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&vi))) return win32::Outcome(FALSE);
    out.platformId = vi.dwPlatformId;
    out.major = vi.dwMajorVersion;
    out.minor = vi.dwMinorVersion;
    out.build = vi.dwBuildNumber;
    static_assert(sizeof out.csdVersion == sizeof vi.szCSDVersion, "same record");
    std::memcpy(out.csdVersion, vi.szCSDVersion, sizeof out.csdVersion);
    out.csdVersion[sizeof out.csdVersion - 1] = '\0';
    return Status();
}

Status Win32System::CreateProcess(const char* appName, const char* commandLine, bool inheritHandles,
                                  uint32_t creationFlags, int showWindow, uint32_t* waitExitCode) {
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
    const BOOL started =
        ::CreateProcessA(appName, line.get(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                         creationFlags, nullptr, nullptr, &si, &pi);
    if (!started) return win32::Outcome(FALSE);
    ScopedHandle thread(pi.hThread), process(pi.hProcess);  // not kept: closed at once
    // The started program ends its main thread with its result while another of its threads
    // goes on (EndMainThread): the thread's code is the result.
    if (waitExitCode) {
        DWORD code = m_exitCodeOf(0);
        if (::WaitForSingleObject(pi.hThread, INFINITE) != WAIT_OBJECT_0 ||
            !::GetExitCodeThread(pi.hThread, &code))
            code = m_exitCodeOf(0);
        *waitExitCode = code;
    }
    return Status();
}

}  // namespace ql
