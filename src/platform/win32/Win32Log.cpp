// The log of a run (/LOG), and the end of an uninstalling copy that another process waits for.
#include "platform/win32/Win32System.h"

#include "platform/win32/Win32Common.h"

namespace ql {

namespace {

// Appends value in decimal, at least width digits.
char* PutNumber(char* p, uint32_t value, int width) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value || n < width);
    while (n) *p++ = digits[--n];
    return p;
}

// Appends s, stopping at end; a line break becomes a blank, so that a step stays one line.
char* Put(char* p, const char* end, const char* s) {
    for (; *s && p < end; ++s) *p++ = *s == '\r' || *s == '\n' ? ' ' : *s;
    return p;
}

}  // namespace

bool Win32System::OpenLog(const char* path) {
    // Shared for writing: the uninstalling copy writes its lines into the same file while the
    // relaunching process keeps it open.
    *m_log.out() = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_log.valid();
}

void Win32System::Log(const char* what, const char* subject, uint32_t error) {
    if (!m_log.valid()) return;
    const DWORD saved = ::GetLastError();  // the caller may still read the step's own code
    char line[1024];
    // The texts stop at end; a number (10 digits at most) and the line break may follow it.
    char* const end = line + sizeof line - 12;
    char* p = line;
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    const WORD fields[6] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    for (int i = 0; i < 6; ++i) {
        p = PutNumber(p, fields[i], i ? 2 : 4);
        *p++ = "-- :: "[i];
    }
    p = Put(p, end, what);
    p = Put(p, end, " ");
    p = Put(p, end, subject);
    if (error != kNoResult) {
        p = Put(p, end, ": ");
        p = PutNumber(p, error, 1);
        char text[256];
        if (FormatSystemMessage(error, text, sizeof text)) {
            p = Put(p, end, " ");
            p = Put(p, end, text);
        }
    }
    while (p > line && (p[-1] == '\r' || p[-1] == '\n' || p[-1] == ' ')) --p;
    *p++ = '\r';
    *p++ = '\n';
    // Always at the end: the other process of an uninstallation may have written meanwhile.
    DWORD written;
    ::SetFilePointer(m_log.get(), 0, nullptr, FILE_END);
    ::WriteFile(m_log.get(), line, static_cast<DWORD>(p - line), &written, nullptr);
    ::SetLastError(saved);
}

Status Win32System::Done(BOOL ok, const char* what, const char* subject) {
    const Status outcome = win32::Outcome(ok);
    Log(what, subject, outcome.error());
    return outcome;
}

#ifdef QL_GCOV
extern "C" void __gcov_exit();
#endif

namespace {

// Deletes the installer once the process that runs it has ended (until then the system refuses
// with a sharing or access error), for at most half a minute, then ends this process.
DWORD WINAPI DeleteInstallerThread(void* param) {
    Win32System* sys = static_cast<Win32System*>(param);
    Path file;
    file.Join(*sys, sys->m_deleteFolder, sys->m_deleteName);
    const char* path = file.c_str();
    DWORD error = 0;
    for (int i = 0; i < 600; ++i) {
        if (::DeleteFileA(path)) {
            error = 0;
            break;
        }
        error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) break;
        ::Sleep(50);
    }
    sys->Log("file deleted", path, error);
#ifdef QL_GCOV
    __gcov_exit();  // ExitProcess skips the exit handlers, which write the coverage counts
#endif
    ::ExitProcess(sys->ExitCode());
}

}  // namespace

void Win32System::EndMainThread(const char* folder, const char* name, uint32_t code) {
    m_deleteFolder = folder;
    m_deleteName = name;
    if (HANDLE thread = ::CreateThread(nullptr, 0, DeleteInstallerThread, this, 0, nullptr)) {
        ::CloseHandle(thread);
        ::ExitThread(code);
    }
    ::ExitProcess(code);
}

}  // namespace ql
