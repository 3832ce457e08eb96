// Files and folders.
#include "platform/win32/Win32System.h"

#include <cstring>
#include <utility>

#include "platform/win32/Win32Common.h"

namespace ql {

using win32::CapDword;
using win32::CopyOut;
using win32::Fits;
using win32::SystemFunction;

namespace {

// Files are opened the one way the installer needs: no sharing, normal attributes.
ScopedHandle OpenUnshared(const char* path, DWORD access, DWORD disposition) {
    return ScopedHandle(
        ::CreateFileA(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A write goes to the system in pieces of this size. Under Wine on Linux, one WriteFile of a
// payload of 100 MiB and more into the page cache was often several times slower than the same
// bytes in pieces of 1 MiB (installations of 200 MiB taken in turn, EXECUTE to the completion
// page: 660-1050 ms in most against 150-350 ms). A failed piece fails the write; a short one ends
// it, and the caller sees fewer bytes written than it asked for, as after a single call.
constexpr DWORD kWritePiece = 1u << 20;

class Win32ReadableFile : public ReadableFile {
public:
    explicit Win32ReadableFile(ScopedHandle file) : m_file(std::move(file)) {}
    Status Length(uint64_t& length) override {
        DWORD high = 0;
        ::SetLastError(NO_ERROR);
        DWORD low = ::GetFileSize(m_file.get(), &high);
        const DWORD error = ::GetLastError();
        if (low == INVALID_FILE_SIZE && error != NO_ERROR) return Status::Failure(error);
        length = (static_cast<uint64_t>(high) << 32) | low;
        return Status();
    }
    Status Read(void* buffer, uint32_t n, uint32_t& got) override {
        DWORD r = 0;
        BOOL ok = ::ReadFile(m_file.get(), buffer, n, &r, nullptr);
        got = r;
        return win32::Outcome(ok);
    }
    Status Seek(uint64_t position) override {
        LONG high = static_cast<LONG>(position >> 32);
        ::SetLastError(NO_ERROR);
        DWORD low = ::SetFilePointer(m_file.get(), static_cast<LONG>(position & 0xFFFFFFFFu), &high,
                                     FILE_BEGIN);
        const DWORD error = ::GetLastError();
        return low == INVALID_SET_FILE_POINTER && error != NO_ERROR ? Status::Failure(error)
                                                                    : Status();
    }

private:
    ScopedHandle m_file;
};

// Logs the file once, at its close, with the first error of its writes or of the close: a step
// of the log is a file written whole or not.
class Win32WritableFile : public WritableFile {
public:
    Win32WritableFile(ScopedHandle file, Win32System& sys, const char* path)
        : m_file(std::move(file)), m_sys(sys) {
        m_path.Assign(path);
    }
    Status Write(const void* data, uint32_t n, uint32_t& written) override {
        const char* p = static_cast<const char*>(data);
        for (written = 0; written < n;) {
            DWORD w, piece = n - written;
            if (piece > kWritePiece) piece = kWritePiece;
            if (!::WriteFile(m_file.get(), p + written, piece, &w, nullptr)) {
                const DWORD error = ::GetLastError();
                if (!m_error) m_error = error;
                return Status::Failure(error);
            }
            written += w;
            if (w != piece) {
                if (!m_error) m_error = ERROR_DISK_FULL;  // what a short write means
                break;
            }
        }
        return Status();
    }
    Status Close() override {
        const Status closed = win32::Outcome(m_file.Close());
        if (!m_error) m_error = closed.error();
        m_sys.Log("file written", m_path.c_str(), m_error);
        return closed;
    }

private:
    ScopedHandle m_file;
    Win32System& m_sys;
    Path m_path;
    DWORD m_error = 0;
};
}  // namespace

Status Win32System::GetFileAttributes(const char* path, uint32_t& attributes) {
    attributes = ::GetFileAttributesA(path);
    return win32::Outcome(attributes != INVALID_FILE_ATTRIBUTES);
}

Status Win32System::SetFileAttributes(const char* path, uint32_t attributes) {
    return win32::Outcome(::SetFileAttributesA(path, attributes));
}

Status Win32System::CreateDirectory(const char* path) {
    return Done(::CreateDirectoryA(path, nullptr), "folder made", path);
}

Status Win32System::SetCurrentDirectory(const char* path) {
    return win32::Outcome(::SetCurrentDirectoryA(path));
}

bool Win32System::FormatSystemMessage(uint32_t code, char* buffer, size_t cap) {
    if (cap == 0) return false;
    buffer[0] = '\0';
    // Inserts are ignored: a message with "%1" would otherwise read arguments that are not there.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, buffer, CapDword(cap), nullptr);
    return n > 0;
}

Status Win32System::OpenForRead(const char* path, std::unique_ptr<ReadableFile>& file) {
    file.reset();
    ScopedHandle handle = OpenUnshared(path, GENERIC_READ, OPEN_EXISTING);
    if (!handle.valid()) return win32::Outcome(FALSE);
    file.reset(new Win32ReadableFile(std::move(handle)));
    return Status();
}

Status Win32System::CreateAlways(const char* path, std::unique_ptr<WritableFile>& file) {
    // A missing file is made as a new one; only a file that is there is opened to be truncated.
    // The result is CREATE_ALWAYS's, failures and their codes included (every failure of the
    // first open leaves the second to decide). Wine truncates even a file it has just made, and
    // Linux's ext4 takes a file truncated and then written for one being replaced: closing it
    // starts writing its data to disk inside the close (about 40 ms for a payload of 120 MiB,
    // a few ms as a new file).
    // The log names the file in full: the installation writes its files by bare name.
    char full[MAX_PATH];
    if (!Fits(::GetFullPathNameA(path, MAX_PATH, full, nullptr), full, MAX_PATH))
        CopyOut(path, full, MAX_PATH);
    file.reset();
    ScopedHandle handle = OpenUnshared(path, GENERIC_WRITE, CREATE_NEW);
    if (!handle.valid()) handle = OpenUnshared(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (!handle.valid()) return Done(FALSE, "file written", full);
    file.reset(new Win32WritableFile(std::move(handle), *this, full));
    return Status();
}

Status Win32System::CopyFile(const char* from, const char* to) {
    return Done(::CopyFileA(from, to, FALSE), "file copied", to);
}

Status Win32System::DeleteFile(const char* path) {
    return Done(::DeleteFileA(path), "file deleted", path);
}

Status Win32System::MoveFileDelayUntilReboot(const char* path) {
    // Looked up, so that no import of a later system is ever needed. What the system can do is
    // asked of the function itself: Windows 9x has it as a stub answering
    // ERROR_CALL_NOT_IMPLEMENTED, whatever version a compatibility layer reports.
    typedef BOOL(WINAPI * MoveFileExFn)(LPCSTR, LPCSTR, DWORD);
    MoveFileExFn move = reinterpret_cast<MoveFileExFn>(
        reinterpret_cast<void*>(SystemFunction("kernel32.dll", "MoveFileExA")));
    if (!move) return Status::Failure(ERROR_CALL_NOT_IMPLEMENTED);
    return Done(move(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT), "file to delete at restart",
                path);
}

Status Win32System::GetTempPath(char* buffer, size_t cap) {
    char path[MAX_PATH + 1];
    return win32::Outcome(Fits(::GetTempPathA(sizeof path, path), path, sizeof path) &&
                          CopyOut(path, buffer, cap));
}

Status Win32System::GetTempFileName(const char* dir, const char* prefix, char* buffer, size_t cap) {
    char path[MAX_PATH];  // the size the function requires
    // The folder may hold at most MAX_PATH - 14 characters, room for "\PPPXXXX.tmp"; past that
    // some systems make a file under a cut or garbled name before they fail.
    if (std::strlen(dir) > MAX_PATH - 14) return Status::Failure(ERROR_BUFFER_OVERFLOW);
    if (!::GetTempFileNameA(dir, prefix, 0, path)) return win32::Outcome(FALSE);
    if (!CopyOut(path, buffer, cap)) {
        ::DeleteFileA(path);  // made but cannot be reported: do not leave it behind
        return Status::Failure(ERROR_INSUFFICIENT_BUFFER);
    }
    return Status();
}

Status Win32System::GetShortPathName(const char* path, char* buffer, size_t cap) {
    return win32::Outcome(cap > 0 &&
                          Fits(::GetShortPathNameA(path, buffer, CapDword(cap)), buffer, cap));
}

namespace {
// Opens a file only to ask what it is: no access, sharing everything, so a file held open by
// anyone (a running program included) still opens. Windows 98 refuses FILE_SHARE_DELETE with
// ERROR_INVALID_PARAMETER, so the open is tried again without it there; a system that refuses
// an open without access rights gets one for reading, which the compared installers (not
// running at that moment) allow.
ScopedHandle OpenForIdentity(const char* path) {
    ScopedHandle h;
    for (int i = 0; i < 3 && !h.valid(); ++i)
        *h.out() = ::CreateFileA(path, i == 2 ? GENERIC_READ : 0,
                                 i == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                        : FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    return h;
}
}  // namespace

bool Win32System::SameFile(const char* a, const char* b) {
    // Both stay open while they are compared, so neither can be replaced in between.
    ScopedHandle ha = OpenForIdentity(a);
    if (!ha.valid()) return false;
    ScopedHandle hb = OpenForIdentity(b);
    if (!hb.valid()) return false;
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!::GetFileInformationByHandle(ha.get(), &ia) ||
        !::GetFileInformationByHandle(hb.get(), &ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace ql
