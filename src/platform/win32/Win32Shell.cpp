// The shell: special folders and shortcuts.
#include "platform/win32/Win32System.h"

#include <objidl.h>
#include <shlobj.h>

#include "platform/win32/Win32Common.h"

namespace ql {

using win32::CopyOut;
using win32::SystemFunction;

namespace {

// A COM result as a Status: a failure carries the system's own code when it wraps one, and no
// code otherwise (a file that is no link, a class that is not registered).
Status ComStatus(HRESULT hr) {
    if (SUCCEEDED(hr)) return Status();
    return Status::Failure(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : 0);
}

class Win32ShellLink : public ShellLink {
public:
    explicit Win32ShellLink(Win32System& sys) : m_sys(sys) {}
    // Makes the link object and its file interface; fails when COM or either of them does.
    Status Open() {
        HRESULT hr = m_com.ok() ? S_OK : E_FAIL;
        if (SUCCEEDED(hr))
            hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(m_link.out()));
        if (SUCCEEDED(hr))
            hr = m_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(m_file.out()));
        return ComStatus(hr);
    }
    Status Save(const char* linkPath, const char* target, const char* icon, int iconIndex,
                const char* arguments, const char* workingDirectory) override {
        m_link->SetPath(target);
        m_link->SetIconLocation(icon, iconIndex);
        if (arguments) m_link->SetArguments(arguments);
        m_link->SetWorkingDirectory(workingDirectory);
        WCHAR wide[MAX_PATH];
        if (!::MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH))
            return win32::Outcome(FALSE);
        HRESULT hr = m_file->Save(wide, TRUE);
        m_sys.Log("link made", linkPath, static_cast<uint32_t>(hr));
        return ComStatus(hr);
    }
    Status ReadTarget(const char* linkPath, char* target, size_t cap) override {
        WCHAR wide[MAX_PATH];
        HRESULT hr = E_FAIL;
        if (::MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH) &&
            SUCCEEDED(hr = m_file->Load(wide, STGM_READ)))
            // S_FALSE: the link has no file as its target. A path cut to cap ends in its NUL.
            hr = m_link->GetPath(target, static_cast<int>(cap), nullptr, SLGP_RAWPATH);
        if (hr == S_OK) return Status();
        if (cap) target[0] = '\0';
        // A link that names no file (only a shell item, or nothing) is told from a file that is
        // no link: only the second may be the start of a link whose save was cut short.
        return hr == S_FALSE ? Status::Failure(ERROR_FILE_NOT_FOUND) : ComStatus(hr);
    }

private:
    Win32System& m_sys;
    ScopedCoInit m_com;  // made first, given back last
    ScopedCom<IShellLinkA> m_link;
    ScopedCom<IPersistFile> m_file;
};
}  // namespace

Status Win32System::GetSpecialFolderPath(int csidl, char* buffer, size_t cap) {
    typedef BOOL(WINAPI * SpecialFolderPathFn)(HWND, LPSTR, int, BOOL);
    SpecialFolderPathFn get = reinterpret_cast<SpecialFolderPathFn>(
        reinterpret_cast<void*>(SystemFunction("shell32.dll", "SHGetSpecialFolderPathA")));
    char path[MAX_PATH] = "";
    if (get && get(nullptr, path, csidl, FALSE)) return win32::Outcome(CopyOut(path, buffer, cap));
    // The shell of Windows 98 SE (4.72) does not know the Program Files folder yet; the
    // system records it in the registry since Windows 95.
    if (csidl == CSIDL_PROGRAM_FILES &&
        QueryStringLM("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", path,
                      sizeof path) == RegRead::Ok &&
        path[0])
        return win32::Outcome(CopyOut(path, buffer, cap));
    return Status::Failure(get ? ERROR_FILE_NOT_FOUND : ERROR_CALL_NOT_IMPLEMENTED);
}

Status Win32System::GetSpecialFolderLocationPath(void* ownerWindow, int csidl, char* buffer,
                                                 size_t cap) {
    ScopedItemList pidl;
    HRESULT hr = ::SHGetSpecialFolderLocation(static_cast<HWND>(ownerWindow), csidl, pidl.out());
    char path[MAX_PATH] = "";
    if (FAILED(hr) || !pidl.valid() || !::SHGetPathFromIDListA(pidl.get(), path))
        return Status::Failure(ERROR_FILE_NOT_FOUND);
    return win32::Outcome(CopyOut(path, buffer, cap));
}

Status Win32System::CreateShellLink(std::unique_ptr<ShellLink>& link) {
    std::unique_ptr<Win32ShellLink> made(new Win32ShellLink(*this));
    const Status opened = made->Open();
    link.reset(opened ? made.release() : nullptr);
    return opened;
}

}  // namespace ql
