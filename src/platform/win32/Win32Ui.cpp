// The user interface: message boxes over the main window or its dialog, the wait cursor.
#include "platform/win32/Win32System.h"

#include <cstring>

namespace ql {

namespace {

// Text of a string-table entry in UTF-16, whatever the ANSI code page. LoadStringW is a stub
// on Windows 98, so the string block is then read directly (FindResourceW works there).
int LoadWide(HINSTANCE module, unsigned id, WCHAR* buffer, int cap) {
    buffer[0] = 0;
    int n = ::LoadStringW(module, id, buffer, cap);
    if (n > 0) return n;
    return Win32System::ReadStringTable(module, id, buffer, cap);
}
}  // namespace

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

int Win32System::ShowBox(const WCHAR* text, const char* logText, unsigned type, uint32_t exitCode) {
    NoteExitCode(exitCode);
    Log("message", logText);
    if (m_quiet) return type == kMbYesNoQuestion ? IDYES : IDOK;
    WCHAR caption[64];
    if (!LoadWide(::GetModuleHandleA(nullptr), m_captionId, caption, 64)) {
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
    char ansi[512] = "";  // for the log, in the code page it is written in
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    LoadWide(module, id, text, 1024);
    ::LoadStringA(module, id, ansi, sizeof ansi);
    return ShowBox(text, ansi, type, m_exitCodeOf(id));
}

// A text of the system's (a folder that cannot be made) with the stop icon is a failed step,
// whose code the table gives for id 0; any other is a notice.
int Win32System::MessageBoxText(const char* text, unsigned type) {
    if (!text) text = "";
    const uint32_t exitCode = (type & 0xF0) == kMbIconHand ? m_exitCodeOf(0) : 0;
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return ShowBox(L"", text, type, exitCode);
    std::unique_ptr<WCHAR[]> wide(new WCHAR[n]);
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.get(), n);
    return ShowBox(wide.get(), text, type, exitCode);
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
