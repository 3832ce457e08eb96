// Keys typed to the installer, its keyboard focus, and the clipboard.
#include "Driver.h"

#include <cstdlib>
#include <cstring>

namespace e2e {

// "ctrl+shift+end": the modifiers' virtual keys in order, the key last; false for an unknown name.
bool ParseChord(const std::string& chord, std::vector<WORD>* keys) {
    static const struct {
        const char* name;
        WORD vk;
    } kNames[] = {
        {"ctrl", VK_CONTROL},  {"shift", VK_SHIFT}, {"alt", VK_MENU},    {"escape", VK_ESCAPE},
        {"enter", VK_RETURN},  {"tab", VK_TAB},     {"back", VK_BACK},   {"insert", VK_INSERT},
        {"delete", VK_DELETE}, {"home", VK_HOME},   {"end", VK_END},     {"up", VK_UP},
        {"down", VK_DOWN},     {"left", VK_LEFT},   {"right", VK_RIGHT}, {"f6", VK_F6}};
    for (size_t at = 0; at <= chord.size();) {
        size_t plus = chord.find('+', at);
        std::string word = chord.substr(at, plus == std::string::npos ? plus : plus - at);
        WORD vk = 0;
        if (word.size() == 1 && isalnum((unsigned char)word[0])) vk = (WORD)toupper(word[0]);
        for (const auto& n : kNames)
            if (word == n.name) vk = n.vk;
        if (!vk) return false;
        keys->push_back(vk);
        if (plus == std::string::npos) break;
        at = plus + 1;
    }
    return !keys->empty();
}

// A chord is typed for real: a posted WM_KEYDOWN leaves the key state that TranslateAccelerator
// and the controls read (GetKeyState) untouched. SendInput goes through wineserver like a key of
// the X keyboard, to the focus of the foreground window's thread, and updates that thread's key
// state as it takes each key; so the installer's frame is made the foreground window first
// (Wine lets another process do that, and inside the prefix's Wine desktop under Xvfb nothing
// takes it back). Setting the state by hand (AttachThreadInput, SetKeyboardState) would leave it
// set for the next key, and the edit and rich-text controls read Shift as well.
bool PressChord(const std::string& chord) {
    std::vector<WORD> keys;
    if (!ParseChord(chord, &keys)) return Fail("press-key: unknown key %s", chord.c_str());
    HWND f = Frame();
    if (!f || !IsWindowEnabled(f)) return Fail("no frame that takes input");
    SetForegroundWindow(f);
    if (!WaitFor([&] { return GetForegroundWindow() == f; }, g_timeoutMs))
        return Fail("the frame does not become the foreground window");
    std::vector<INPUT> in;
    for (int up = 0; up < 2; ++up) {
        for (size_t i = 0; i < keys.size(); ++i) {
            WORD vk = keys[up ? keys.size() - 1 - i : i];
            INPUT k = {};
            k.type = INPUT_KEYBOARD;
            k.ki.wVk = vk;
            k.ki.wScan = (WORD)MapVirtualKeyW(vk, 0);
            bool ext = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
            k.ki.dwFlags = (ext ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
            in.push_back(k);
        }
    }
    if (SendInput((UINT)in.size(), in.data(), sizeof(INPUT)) != in.size())
        return Fail("SendInput failed, error %lu", GetLastError());
    // No pause: the keys queue up in order, and a later check waits for what they do.
    return true;
}

// The control of the visible page with the keyboard focus; as the keys typed before are handled in
// order, the focus that a Tab moved also shows that every key before it has been handled.
bool CmdExpectFocus(const Args& a) {
    HWND f = Frame(), want = Control(atoi(a[1].c_str())), got = nullptr;
    if (!f || !want) return Fail("no frame or no control %s on the visible page", a[1].c_str());
    DWORD thread = GetWindowThreadProcessId(f, nullptr);
    bool ok = WaitFor(
        [&] {
            GUITHREADINFO gti = {};
            gti.cbSize = sizeof gti;
            got = GetGUIThreadInfo(thread, &gti) ? gti.hwndFocus : nullptr;
            return got == want;
        },
        g_timeoutMs);
    return ok || Fail("the focus is on %s %d, expected control %s", ToUtf8(ClassOf(got)).c_str(),
                      got ? IdOf(got) : 0, a[1].c_str());
}

bool CmdSetClipboard(const Args& a) {
    std::wstring w = FromUtf8(a[1]);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
    if (!h || !OpenClipboard(nullptr)) return Fail("cannot open the clipboard");
    memcpy(GlobalLock(h), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(h);
    bool ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    return ok || Fail("cannot set the clipboard, error %lu", GetLastError());
}

bool CmdExpectClipboard(const Args& a) {
    std::wstring want = FromUtf8(a[1]), got;
    bool ok = WaitFor(
        [&] {
            if (!OpenClipboard(nullptr)) return false;
            HANDLE h = GetClipboardData(CF_UNICODETEXT);
            const wchar_t* p = h ? (const wchar_t*)GlobalLock(h) : nullptr;
            got = p ? p : L"";
            if (p) GlobalUnlock(h);
            CloseClipboard();
            return got == want;
        },
        g_timeoutMs);
    return ok ||
           Fail("the clipboard holds %s, expected %s", Visible(got).c_str(), Visible(want).c_str());
}

// press-key <key>: escape and enter go to the window that has the keyboard focus in the
// installer (a page, a dialog or a box), as typed; the modal loop that runs there handles it.
// Any other key is a chord, typed for real (PressChord).
bool CmdPressKey(const Args& a) {
    UINT vk = a[1] == "escape" ? VK_ESCAPE : a[1] == "enter" ? VK_RETURN : 0;
    if (!vk) return PressChord(a[1]);
    HWND any = (g_dialog && IsWindow(g_dialog)) ? g_dialog : Frame();
    HWND box = MessageBoxWindow();
    if (box) any = box;
    if (!any) return Fail("no window of the installer");
    // A box that has just closed may still hold the focus for a moment: wait for a focus window
    // that is shown and whose top-level window takes input.
    DWORD thread = GetWindowThreadProcessId(any, nullptr);
    HWND target = nullptr;
    WaitFor(
        [&] {
            GUITHREADINFO gti = {};
            gti.cbSize = sizeof gti;
            if (!GetGUIThreadInfo(thread, &gti)) return false;
            HWND f = gti.hwndFocus ? gti.hwndFocus : gti.hwndActive;
            if (!f || !IsWindow(f) || !IsWindowVisible(f) ||
                !IsWindowEnabled(GetAncestor(f, GA_ROOT)))
                return false;
            target = f;
            return true;
        },
        3000);
    if (!target) target = any;
    Say("  key to %s %s", ToUtf8(ClassOf(target)).c_str(), Visible(WindowText(target)).c_str());
    UINT scan = MapVirtualKeyW(vk, 0);
    PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
    Sleep(g_settleMs);
    return true;
}

}  // namespace e2e
