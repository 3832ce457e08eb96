// The installer's message boxes and its other dialogs (folder browser, new-folder dialog):
// waiting for them, reading and answering them.
#include "Driver.h"

#include <cstdlib>

namespace e2e {

HWND g_dialog = nullptr;  // the other dialog the scenario works with (wait-dialog)

BOOL CALLBACK FindBoxProc(HWND h, LPARAM lp) {
    FindBox* f = reinterpret_cast<FindBox*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != f->pid || h == f->skip || !IsWindowVisible(h) || ClassOf(h) != L"#32770")
        return TRUE;
    // A message box is a #32770 with its text in static 65535; the file dialog is one too, so
    // a box over it is told apart by that static (and the open dialog itself is skipped).
    HWND text = GetDlgItem(h, 0xFFFF);
    if (!text || lstrcmpiW(ClassOf(text).c_str(), L"Static") != 0) return TRUE;
    f->found = h;
    return FALSE;
}

// The installer's message box: a visible top-level dialog of the current process that carries
// the box's text static, never the dialog that wait-dialog took.
HWND MessageBoxWindow() {
    Proc* p = Current();
    if (!p) return nullptr;
    FindBox f{p->pid, (g_dialog && IsWindow(g_dialog)) ? g_dialog : nullptr, nullptr};
    EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// Any visible top-level dialog of the current process (folder browser, new-folder dialog).
HWND AnyDialogWindow() {
    Proc* p = Current();
    if (!p) return nullptr;
    return FindTopWindow(p->pid, L"#32770", true);
}

bool CmdExpectMsgbox(const Args& a) {
    std::wstring want = FromUtf8(a[1]);
    int answer = atoi(a[2].c_str());
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = MessageBoxWindow()) != nullptr; }, g_timeoutMs)) {
        Proc* p = Current();
        if (p && !Alive(*p)) return Fail("no message box; the process has ended");
        return Fail("no message box within %lu ms", g_timeoutMs);
    }
    Sleep(100);  // let the box finish its initialisation
    std::wstring caption = WindowText(box);
    std::wstring text = WindowText(GetDlgItem(box, 0xFFFF));
    Say("  message box %s: %s", Visible(caption).c_str(), Visible(text).c_str());
    // a system error text ends in a line break, which the box does not show
    auto trimmed = [](std::wstring t) {
        while (!t.empty() && (t.back() == L'\r' || t.back() == L'\n' || t.back() == L' '))
            t.pop_back();
        return t;
    };
    bool ok = true;
    if (caption != L"Install")
        ok = Fail("message box caption %s, expected \"Install\"", Visible(caption).c_str());
    else if (trimmed(text) != trimmed(want))
        ok =
            Fail("message box reads %s, expected %s", Visible(text).c_str(), Visible(want).c_str());
    if (ok && a.size() > 3) {
        std::string detail, icon = MessageBoxIcon(box, &detail);
        Say("  %s: %s", detail.c_str(), icon.c_str());
        if (icon != a[3])
            ok = Fail("message box shows icon %s, expected %s (%s)", icon.c_str(), a[3].c_str(),
                      detail.c_str());
    }
    HWND button = GetDlgItem(box, answer);
    if (!button) {
        // Answer with OK or the only button anyway, so that a wrong box does not hang the run.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return ok ? Fail("message box has no button %d", answer) : false;
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), (LPARAM)button);
    if (!WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, g_timeoutMs)) {
        return Fail("message box did not close after answer %d", answer);
    }
    Sleep(g_settleMs);
    return ok;
}

// A run whose outcome depends on a moment it cannot choose (how far a run ended by force got):
// either the process ends without a box, or the box that it shows reads the text and is answered.
bool CmdExpectMsgboxOrExit(const Args& a) {
    Proc* p = Current();
    if (!p) return Fail("no process");
    if (!WaitFor([&] { return MessageBoxWindow() != nullptr || !Alive(*p); }, g_timeoutMs))
        return Fail("neither a message box nor the end within %lu ms", g_timeoutMs);
    if (!MessageBoxWindow()) {
        Say("  ended without a message box");
        return true;
    }
    return CmdExpectMsgbox(a);
}

// Other modal dialogs of the installer (folder browser, new-folder dialog): wait for one, check
// its texts, answer it by command id.

bool CmdWaitDialog(const Args& a) {
    std::wstring want = FromUtf8(a[1]), caption;
    bool ok = WaitFor(
        [&] {
            g_dialog = AnyDialogWindow();
            if (!g_dialog) return false;
            caption = WindowText(g_dialog);
            return a[1] == "*" || caption == want;
        },
        g_timeoutMs);
    if (!ok) {
        if (!g_dialog) return Fail("no dialog within %lu ms", g_timeoutMs);
        return Fail("dialog caption %s, expected %s", Visible(caption).c_str(),
                    Visible(want).c_str());
    }
    Sleep(300);  // let the dialog fill itself
    Say("  dialog %s", Visible(WindowText(g_dialog)).c_str());
    return true;
}

bool CmdExpectDialogText(const Args& a) {
    if (!g_dialog || !IsWindow(g_dialog)) return Fail("no dialog");
    std::wstring want = FromUtf8(a[1]);
    std::string seen;
    bool ok = WaitFor(
        [&] {
            seen.clear();
            for (HWND c : AllChildren(g_dialog)) {
                std::wstring t = WindowText(c);
                if (t == want) return true;
                if (!t.empty() && t.size() < 80) seen += " " + Visible(t);
            }
            return false;
        },
        2000);
    if (!ok)
        return Fail("the dialog has no control reading %s; it has:%s", Visible(want).c_str(),
                    seen.c_str());
    return true;
}

bool CmdExpectDialogItem(const Args& a) {
    if (!g_dialog || !IsWindow(g_dialog)) return Fail("no dialog");
    HWND c = GetDlgItem(g_dialog, atoi(a[1].c_str()));
    if (!c) return Fail("the dialog has no item %s", a[1].c_str());
    std::wstring got = WindowText(c), want = FromUtf8(a[2]);
    if (got != want)
        return Fail("dialog item %s reads %s, expected %s", a[1].c_str(), Visible(got).c_str(),
                    Visible(want).c_str());
    return true;
}

// Types a text into a control of the open dialog (the new-folder dialog's name field).
bool CmdSetDialogText(const Args& a) {
    if (!g_dialog || !IsWindow(g_dialog)) return Fail("no dialog");
    HWND c = GetDlgItem(g_dialog, atoi(a[1].c_str()));
    if (!c) return Fail("the dialog has no item %s", a[1].c_str());
    std::wstring text = FromUtf8(a[2]);
    DWORD_PTR r = 0;
    SendMessageTimeoutW(c, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_ABORTIFHUNG, 3000, &r);
    return true;
}

bool CmdAnswerDialog(const Args& a) {
    if (!g_dialog || !IsWindow(g_dialog)) return Fail("no dialog");
    int id = atoi(a[1].c_str());
    HWND dlg = g_dialog;
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dlg, id));
    if (!WaitFor([&] { return !IsWindow(dlg) || !IsWindowVisible(dlg); }, g_timeoutMs)) {
        return Fail("dialog did not close after %d", id);
    }
    g_dialog = nullptr;
    Sleep(g_settleMs);
    return true;
}

// Presses a button of the open dialog and leaves it to the installer whether the dialog closes
// (the new-folder dialog refuses an existing folder with a box and stays).
bool CmdPostDialog(const Args& a) {
    if (!g_dialog || !IsWindow(g_dialog)) return Fail("no dialog");
    int id = atoi(a[1].c_str());
    PostMessageW(g_dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 (LPARAM)GetDlgItem(g_dialog, id));
    Sleep(g_settleMs);
    return true;
}

// The dialog that wait-dialog took is still open and visible.
bool CmdExpectDialogOpen(const Args&) {
    if (!g_dialog || !IsWindow(g_dialog) || !IsWindowVisible(g_dialog))
        return Fail("the dialog has closed");
    return true;
}

bool CmdExpectNoMsgbox(const Args&) {
    HWND box = MessageBoxWindow();
    if (box)
        return Fail("unexpected message box: %s",
                    Visible(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
    return true;
}

// expect-window-enabled <frame|dialog> <0|1>: whether the frame or the dialog that wait-dialog
// took accepts input; a modal dialog or box over it disables it.
bool CmdExpectWindowEnabled(const Args& a) {
    bool frame = a[1] == "frame";
    if (!frame && a[1] != "dialog")
        return Fail("expect-window-enabled: frame or dialog, not %s", a[1].c_str());
    int want = atoi(a[2].c_str()), got = -1;
    bool ok = WaitFor(
        [&] {
            HWND w = frame ? Frame() : g_dialog;
            if (!w || !IsWindow(w)) return false;
            got = IsWindowEnabled(w) ? 1 : 0;
            return got == want;
        },
        g_timeoutMs);
    if (ok) return true;
    if (got < 0) return Fail("no %s", a[1].c_str());
    return Fail("the %s is %s", a[1].c_str(), got ? "enabled" : "disabled");
}

}  // namespace e2e
