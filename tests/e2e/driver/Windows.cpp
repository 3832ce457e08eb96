// Commands on the installer's frame, its pages and their controls: waiting for them, clicking,
// reading texts and layout, scrolling.
#include "Driver.h"

#include <cstdlib>

namespace e2e {

std::wstring WindowText(HWND h) {
    // WM_GETTEXT through the wide entry point: Wine marshals it across processes and the text
    // arrives as Unicode whatever the installer's code page.
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 3000, &len)) return L"";
    std::vector<wchar_t> buf(len + 64, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(h, WM_GETTEXT, (WPARAM)buf.size(), (LPARAM)buf.data(), SMTO_ABORTIFHUNG,
                        3000, &got);
    return std::wstring(buf.data());
}

std::wstring ClassOf(HWND h) {
    wchar_t buf[256] = {};
    GetClassNameW(h, buf, 255);
    return buf;
}

int IdOf(HWND h) { return (int)GetWindowLongW(h, GWL_ID); }

struct FindTop {
    DWORD pid;  // 0: any process
    const wchar_t* cls;
    bool needVisible;
    HWND found;
};

BOOL CALLBACK FindTopProc(HWND h, LPARAM lp) {
    FindTop* f = reinterpret_cast<FindTop*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (f->pid && pid != f->pid) return TRUE;
    if (f->needVisible && !IsWindowVisible(h)) return TRUE;
    if (ClassOf(h) != f->cls) return TRUE;
    f->found = h;
    return FALSE;
}

HWND FindTopWindow(DWORD pid, const wchar_t* cls, bool needVisible) {
    FindTop f{pid, cls, needVisible, nullptr};
    EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

struct Children {
    HWND parent;
    std::vector<HWND> list;
};

BOOL CALLBACK DirectChildProc(HWND h, LPARAM lp) {
    Children* c = reinterpret_cast<Children*>(lp);
    if (GetParent(h) == c->parent) c->list.push_back(h);
    return TRUE;
}

std::vector<HWND> DirectChildren(HWND parent) {
    Children c{parent, {}};
    EnumChildWindows(parent, DirectChildProc, reinterpret_cast<LPARAM>(&c));
    return c.list;
}

BOOL CALLBACK AllChildProc(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

std::vector<HWND> AllChildren(HWND parent) {
    std::vector<HWND> list;
    EnumChildWindows(parent, AllChildProc, reinterpret_cast<LPARAM>(&list));
    return list;
}

// Which page a page window is, told by the controls it carries; the pages share some ids, so it
// is the combination that decides. -1: none of the five.
int ClassifyPage(HWND page) {
    auto has = [&](int id) { return GetDlgItem(page, id) != nullptr; };
    if (has(1000) && has(1001) && has(1002)) return 0;
    if (has(1004) && has(1007) && has(1008)) return 1;
    if (has(1010) && has(1007)) return 2;
    if (has(1010) && has(1003)) return 4;
    if (has(1011) && !has(1004)) return 3;
    return -1;
}

HWND Frame(bool visibleOnly) {
    Proc* p = Current();
    if (!p) return nullptr;
    return FindTopWindow(p->pid, kFrameClass, visibleOnly);
}

HWND VisiblePage() {
    HWND f = Frame();
    return f ? GetDlgItem(f, kPaneFirst) : nullptr;
}

HWND Control(int id) {
    HWND page = VisiblePage();
    return page ? GetDlgItem(page, id) : nullptr;
}

// The five pages and their child ids; empty message when they hold the id invariant.
std::string CheckPageIds(HWND frame, int* visibleIndex) {
    std::vector<HWND> pages;
    for (HWND c : DirectChildren(frame)) {
        if (ClassifyPage(c) >= 0) pages.push_back(c);
    }
    if ((int)pages.size() != kPageCount)
        return "found " + std::to_string(pages.size()) + " page windows, not 5";
    bool seen[kPageCount] = {};
    int kindsSeen[kPageCount] = {};
    int visible = 0, shown = -1;
    for (HWND pg : pages) {
        int id = IdOf(pg);
        if (id < kPaneFirst || id >= kPaneFirst + kPageCount)
            return "page with child id " + std::to_string(id);
        if (seen[id - kPaneFirst]) return "child id " + std::to_string(id) + " twice";
        seen[id - kPaneFirst] = true;
        int kind = ClassifyPage(pg);
        kindsSeen[kind]++;
        if (IsWindowVisible(pg)) {
            ++visible;
            shown = kind;
            if (id != kPaneFirst) return "the visible page carries id " + std::to_string(id);
        }
    }
    for (int k = 0; k < kPageCount; ++k) {
        if (kindsSeen[k] != 1)
            return "page " + std::to_string(k) + " found " + std::to_string(kindsSeen[k]) +
                   " times";
    }
    if (visible != 1) return std::to_string(visible) + " pages visible";
    *visibleIndex = shown;
    return "";
}

bool CmdWaitFrame(const Args&) {
    if (!Current()) return Fail("no process");
    if (!WaitFor([] { return Frame() != nullptr && VisiblePage() != nullptr; }, g_timeoutMs)) {
        Proc* p = Current();
        HWND box = MessageBoxWindow();
        if (box)
            return Fail("no frame, but a message box: %s",
                        Visible(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
        if (!Alive(*p)) {
            DWORD code = 0;
            GetExitCodeProcess(p->process, &code);
            return Fail("no frame; the process ended with code %lu", code);
        }
        return Fail("no visible %s frame with a page 59648 within %lu ms",
                    ToUtf8(kFrameClass).c_str(), g_timeoutMs);
    }
    Sleep(g_settleMs);  // start-up may still switch pages (uninstall mode)
    return true;
}

bool CmdExpectPage(const Args& a) {
    int want = atoi(a[1].c_str());
    std::string why;
    int shown = -1;
    bool ok = WaitFor(
        [&] {
            HWND f = Frame();
            if (!f) {
                why = "no frame";
                return false;
            }
            why = CheckPageIds(f, &shown);
            return why.empty() && shown == want;
        },
        g_timeoutMs);
    if (ok) return true;
    if (why.empty()) return Fail("page %d visible, expected %d", shown, want);
    return Fail("%s", why.c_str());
}

bool CmdClick(const Args& a) {
    int id = atoi(a[1].c_str());
    HWND c = nullptr;
    // An earlier click may still be on its way (it enables this one, or switches the page).
    if (!WaitFor([&] { return (c = Control(id)) != nullptr && IsWindowEnabled(c); }, g_timeoutMs)) {
        if (!c) return Fail("no control %d on the visible page", id);
        return Fail("control %d stays disabled", id);
    }
    // Posted, never sent: the click may open a modal box, and a sent message would then block us.
    PostMessageW(c, BM_CLICK, 0, 0);
    Sleep(g_settleMs);
    return true;
}

// Posts a click, then ends the current process by force, as a task manager or a power cut would,
// the moment the file exists (or is gone): the run stops between two of its steps.
bool CmdClickEndWhen(const Args& a) {
    int id = atoi(a[1].c_str());
    const bool wantThere = a[2] == "exists";
    if (!wantThere && a[2] != "gone")
        return Fail("usage: click-end-when <id> <exists|gone> <path>");
    const std::wstring path = FromUtf8(a[3]);
    Proc* p = Current();
    HWND c = nullptr;
    if (!p ||
        !WaitFor([&] { return (c = Control(id)) != nullptr && IsWindowEnabled(c); }, g_timeoutMs))
        return Fail("no enabled control %d on the visible page", id);
    PostMessageW(c, BM_CLICK, 0, 0);
    const DWORD start = GetTickCount();
    while ((GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) != wantThere) {
        if (WaitForSingleObject(p->process, 0) == WAIT_OBJECT_0)
            return Fail("the process ended before %s was %s", a[3].c_str(), a[2].c_str());
        if (GetTickCount() - start >= g_timeoutMs)
            return Fail("%s never %s", a[3].c_str(), a[2].c_str());
        Sleep(0);  // the run's next steps take a few milliseconds: look again at once
    }
    TerminateProcess(p->process, 1);
    WaitForSingleObject(p->process, 5000);
    // How far a file being written got tells which of the run's roads was taken.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const DWORD ms = GetTickCount() - start;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        Say("  ended by force %lu ms after the click; the file holds %lu bytes", ms,
            data.nFileSizeLow);
    else
        Say("  ended by force %lu ms after the click; the file is gone", ms);
    return true;
}

bool CmdCloseFrame(const Args&) {
    HWND f = Frame();
    if (!f) return Fail("no frame");
    PostMessageW(f, WM_CLOSE, 0, 0);
    Sleep(g_settleMs);
    return true;
}

bool CmdExpectBool(const Args& a, const char* what) {
    int id = atoi(a[1].c_str());
    int want = atoi(a[2].c_str());
    int got = -1;
    bool ok = WaitFor(
        [&] {
            HWND c = Control(id);
            if (!c) return false;
            if (!strcmp(what, "enabled"))
                got = IsWindowEnabled(c) ? 1 : 0;
            else if (!strcmp(what, "visible"))
                got = IsWindowVisible(c) ? 1 : 0;
            else {
                DWORD_PTR r = 0;
                SendMessageTimeoutW(c, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 3000, &r);
                got = (int)r;
            }
            return got == want;
        },
        g_timeoutMs);
    if (ok) return true;
    if (got < 0) return Fail("no control %d on the visible page", id);
    return Fail("control %d %s is %d, expected %d", id, what, got, want);
}

bool CmdExpectText(const Args& a) {
    int id = atoi(a[1].c_str());
    std::wstring want = FromUtf8(a[2]), got;
    bool found = false;
    bool ok = WaitFor(
        [&] {
            HWND c = Control(id);
            if (!c) return false;
            found = true;
            got = WindowText(c);
            return got == want;
        },
        g_timeoutMs);
    if (ok) return true;
    if (!found) return Fail("no control %d on the visible page", id);
    return Fail("control %d reads %s, expected %s", id, Visible(got).c_str(),
                Visible(want).c_str());
}

// The rich-text box (or any control) contains the given text somewhere (or nowhere).
bool CmdExpectTextContains(const Args& a, bool contains) {
    int id = atoi(a[1].c_str());
    std::wstring want = FromUtf8(a[2]), got;
    bool ok = WaitFor(
        [&] {
            HWND c = Control(id);
            if (!c) return false;
            got = WindowText(c);
            return (got.find(want) != std::wstring::npos) == contains;
        },
        g_timeoutMs);
    if (ok) return true;
    std::wstring head = got.substr(0, 200);
    return Fail("control %d (%u chars, starting %s) %s %s", id, (unsigned)got.size(),
                Visible(head).c_str(), contains ? "lacks" : "contains", Visible(want).c_str());
}

bool CmdExpectClass(const Args& a) {
    HWND c = Control(atoi(a[1].c_str()));
    if (!c) return Fail("no control %s on the visible page", a[1].c_str());
    std::wstring cls = ClassOf(c);
    if (lstrcmpiW(cls.c_str(), FromUtf8(a[2]).c_str()) != 0) {
        return Fail("control %s has class %s, expected %s", a[1].c_str(), ToUtf8(cls).c_str(),
                    a[2].c_str());
    }
    return true;
}

// A static text without its own id (the page headings and labels) reads exactly this.
bool CmdExpectStatic(const Args& a) {
    std::wstring want = FromUtf8(a[1]);
    std::vector<std::wstring> seen;
    bool ok = WaitFor(
        [&] {
            seen.clear();
            HWND page = VisiblePage();
            if (!page) return false;
            for (HWND c : DirectChildren(page)) {
                int id = IdOf(c) & 0xFFFF;
                if (id != 0xFFFF && id != 0) continue;
                std::wstring t = WindowText(c);
                if (t == want) return true;
                seen.push_back(t);
            }
            return false;
        },
        g_timeoutMs);
    if (ok) return true;
    std::string list;
    for (auto& s : seen) list += " " + Visible(s);
    return Fail("no id-less static reads %s; there are:%s", Visible(want).c_str(), list.c_str());
}

bool CmdExpectCaption(const Args& a) {
    std::wstring want = FromUtf8(a[1]), got;
    bool ok = WaitFor(
        [&] {
            HWND f = Frame();
            if (!f) return false;
            got = WindowText(f);
            return got == want;
        },
        g_timeoutMs);
    if (!ok)
        return Fail("frame caption %s, expected %s", Visible(got).c_str(), Visible(want).c_str());
    return true;
}

// The frame sits at the top left, fits the screen, has no sizing border, minimize or maximize
// box, and its visible page fills the client area.
bool CmdExpectFrameLayout(const Args&) {
    HWND f = Frame();
    if (!f) return Fail("no frame");
    RECT wr, cr, pr;
    GetWindowRect(f, &wr);
    GetClientRect(f, &cr);
    HWND page = VisiblePage();
    if (!page) return Fail("no visible page");
    GetWindowRect(page, &pr);
    MapWindowPoints(nullptr, f, reinterpret_cast<POINT*>(&pr), 2);
    LONG style = GetWindowLongW(f, GWL_STYLE);
    Say("  frame %ld,%ld %ldx%ld, client %ldx%ld, page %ld,%ld %ldx%ld, style %08lx", wr.left,
        wr.top, wr.right - wr.left, wr.bottom - wr.top, cr.right, cr.bottom, pr.left, pr.top,
        pr.right - pr.left, pr.bottom - pr.top, (unsigned long)style);
    if (wr.left != 0 || wr.top != 0) return Fail("frame at %ld,%ld, expected 0,0", wr.left, wr.top);
    RECT s = ScreenRect();
    if (wr.right > s.right || wr.bottom > s.bottom) return Fail("frame larger than the screen");
    if (!(style & WS_CAPTION) || !(style & WS_SYSMENU))
        return Fail("frame lacks caption or system menu");
    if (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        return Fail("frame is sizable or has min/max boxes");
    if (GetMenu(f)) return Fail("frame has a menu bar");
    if (pr.left != 0 || pr.top != 0 || pr.right != cr.right || pr.bottom != cr.bottom) {
        return Fail("the page does not fill the client area");
    }
    return true;
}

// expect-frame-size <w> <h>: each a number, "screen" (the screen's size) or "<screen".
bool CmdExpectFrameSize(const Args& a) {
    HWND f = Frame();
    if (!f) return Fail("no frame");
    RECT wr;
    GetWindowRect(f, &wr);
    RECT s = ScreenRect();
    long got[2] = {wr.right - wr.left, wr.bottom - wr.top};
    long screen[2] = {s.right, s.bottom};
    for (int i = 0; i < 2; ++i) {
        const std::string& w = a[1 + i];
        bool ok = w == "screen"    ? got[i] == screen[i]
                  : w == "<screen" ? got[i] < screen[i]
                                   : got[i] == atol(w.c_str());
        if (!ok)
            return Fail("frame %s is %ld, expected %s (screen %ld)", i ? "height" : "width", got[i],
                        w.c_str(), screen[i]);
    }
    return true;
}

// A dialog made here only to be measured.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The frame fitted to its page: at the top left, no larger than the screen or 1024 x 768; its
// client area is the licence page's own size, as the dialog manager makes that template here,
// wherever the screen leaves room for it; where it does not, that side stays the screen's.
bool CmdExpectFrameFitsPage(const Args&) {
    HWND f = Frame();
    Proc* p = Current();
    if (!f || !p) return Fail("no frame");
    wchar_t image[MAX_PATH * 2] = {};
    DWORD n = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(p->process, 0, image, &n)) return Fail("image name unknown");
    LoadLibraryW(L"riched32.dll");  // the page's licence box
    HMODULE mod = LoadLibraryExW(image, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!mod)
        return Fail("cannot load %s as data, error %lu", ToUtf8(image).c_str(), GetLastError());
    HRSRC res = FindResourceW(mod, MAKEINTRESOURCEW(101), (LPCWSTR)RT_DIALOG);
    HGLOBAL mem = res ? LoadResource(mod, res) : nullptr;
    const DLGTEMPLATE* tpl = mem ? (const DLGTEMPLATE*)LockResource(mem) : nullptr;
    if (!tpl) {
        FreeLibrary(mod);
        return Fail("no dialog template 101 in the installer");
    }
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 2000, 2000, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND page =
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tpl, parent, InertDialogProc, 0);
    RECT pr = {};
    if (page) GetWindowRect(page, &pr);
    if (page) DestroyWindow(page);
    DestroyWindow(parent);
    FreeLibrary(mod);
    if (!page)
        return Fail("cannot make the page from template 101 here, error %lu", GetLastError());
    long pageW = pr.right - pr.left, pageH = pr.bottom - pr.top;
    RECT wr, cr;
    GetWindowRect(f, &wr);
    GetClientRect(f, &cr);
    long w = wr.right - wr.left, h = wr.bottom - wr.top;
    long borderW = w - cr.right, borderH = h - cr.bottom;
    RECT s = ScreenRect();
    long capW = s.right < 1024 ? s.right : 1024, capH = s.bottom < 768 ? s.bottom : 768;
    long wantW = pageW + borderW < capW ? pageW + borderW : capW;
    long wantH = pageH + borderH < capH ? pageH + borderH : capH;
    Say("  screen %ldx%ld, page %ldx%ld, frame %ld,%ld %ldx%ld (borders %ldx%ld), expected %ldx%ld",
        s.right, s.bottom, pageW, pageH, wr.left, wr.top, w, h, borderW, borderH, wantW, wantH);
    if (wr.left != 0 || wr.top != 0) return Fail("frame at %ld,%ld, expected 0,0", wr.left, wr.top);
    if (w > capW || h > capH) return Fail("frame %ldx%ld larger than %ldx%ld", w, h, capW, capH);
    if (w != wantW || h != wantH)
        return Fail("frame %ldx%ld, expected %ldx%ld", w, h, wantW, wantH);
    return true;
}

// What the page's scroll bar sends: WM_VSCROLL or WM_HSCROLL with lParam 0 (the window's own bar).
bool CmdScroll(const Args& a) {
    // by their SB_ codes, 0 to 8
    static const char* const kRequests[] = {"lineup",   "linedown",      "pageup",
                                            "pagedown", "thumbposition", "thumbtrack",
                                            "top",      "bottom",        "endscroll"};
    HWND page = VisiblePage();
    if (!page) return Fail("no visible page");
    for (WORD code = 0; code < 9; ++code) {
        if (a[2] != kRequests[code] || (a[1] != "vert" && a[1] != "horz")) continue;
        // sent, as the bar sends it: the controls have moved when the call returns
        SendMessageTimeoutW(page, a[1] == "vert" ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), 0,
                            SMTO_ABORTIFHUNG, g_timeoutMs, nullptr);
        return true;
    }
    return Fail("usage: scroll <vert|horz> <lineup|linedown|...|top|bottom>");
}

// Where a control moved on the screen since the scenario last looked at it: scrolling moves a
// page's controls, and only within the page's range. "mark" only looks.
std::map<int, POINT> g_seenAt;
bool CmdExpectMoved(const Args& a) {
    int id = atoi(a[1].c_str());
    HWND c = Control(id);
    if (!c || (!g_seenAt.count(id) && a[2] != "mark"))
        return Fail("no control %d on the visible page, or not marked", id);
    POINT was = g_seenAt[id];
    RECT r = {};
    const std::string& want = a[2];
    auto way = [&] {
        GetWindowRect(c, &r);
        long dx = r.left - was.x, dy = r.top - was.y;
        return dy < 0 ? "up" : dy > 0 ? "down" : dx < 0 ? "left" : dx > 0 ? "right" : "none";
    };
    bool ok = want == "mark" || WaitFor([&] { return want == way(); }, g_timeoutMs);
    GetWindowRect(c, &r);
    Say("  control %d at %ld,%ld, before %ld,%ld", id, r.left, r.top, was.x, was.y);
    g_seenAt[id] = POINT{r.left, r.top};
    return ok || Fail("control %d moved %s, expected %s", id, way(), want.c_str());
}

// Whether a control lies wholly where a user sees it: inside the visible page's client area,
// which its border and scroll bars leave (the page fills the frame's client area).
bool CmdExpectInView(const Args& a) {
    HWND page = VisiblePage(), c = Control(atoi(a[1].c_str()));
    if (!c) return Fail("no control %s on the visible page", a[1].c_str());
    RECT pr, r, both;
    GetClientRect(page, &pr);
    MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&pr), 2);
    GetWindowRect(c, &r);
    bool in = IntersectRect(&both, &r, &pr) && EqualRect(&both, &r);
    Say("  control %s at %ld,%ld-%ld,%ld, seen %ld,%ld-%ld,%ld", a[1].c_str(), r.left, r.top,
        r.right, r.bottom, pr.left, pr.top, pr.right, pr.bottom);
    return in == (a[2] == "1") || Fail("control %s is%s in view", a[1].c_str(), in ? "" : " not");
}

// No window of our frame class exists in any process (for example after a relaunch ended).
bool CmdExpectNoFrame(const Args&) {
    HWND f = FindTopWindow(0, kFrameClass, false);
    if (f) return Fail("a %s window exists", ToUtf8(kFrameClass).c_str());
    return true;
}

// Prints the visible page's controls: id, class, text. A help while writing scenarios.
bool CmdDump(const Args&) {
    HWND f = Frame();
    if (!f) return Fail("no frame");
    Say("  frame %s", Visible(WindowText(f)).c_str());
    for (HWND pg : DirectChildren(f)) {
        Say("  child id %d kind %d visible %d class %s name %s", IdOf(pg), ClassifyPage(pg),
            IsWindowVisible(pg) ? 1 : 0, ToUtf8(ClassOf(pg)).c_str(),
            Visible(WindowText(pg)).c_str());
    }
    HWND page = VisiblePage();
    if (!page) return true;
    for (HWND c : DirectChildren(page)) {
        std::wstring t = WindowText(c);
        if (t.size() > 60) t = t.substr(0, 60) + L"...";
        Say("    id %d %s en=%d vis=%d %s", IdOf(c), ToUtf8(ClassOf(c)).c_str(),
            IsWindowEnabled(c) ? 1 : 0, IsWindowVisible(c) ? 1 : 0, Visible(t).c_str());
    }
    return true;
}

}  // namespace e2e
