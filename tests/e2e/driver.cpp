// End-to-end driver: runs a scenario file against the real Install.exe, one command a line.
//
// It starts (or attaches to) the installer, finds its frame by window class, clicks page
// controls by id, reads texts, answers the installer's message boxes and waits for the process
// to end. Every wait is bounded; on the first failed command the driver takes a screenshot (when
// QL_E2E_FAILSHOT names a file), ends every process it started and exits with 1.
//
// Scenario syntax: one command per line, '#' starts a comment line. Arguments are separated by
// blanks; an argument with blanks is written in double quotes. Inside any argument {LF} stands
// for a line break, {Q} for a double quote and ${NAME} for the environment variable NAME (the run
// script passes folder names and paths this way), {T:NAME} for a text of the wizard in the language
// QL_LCID names, as tests/win-resources/ExpectedTexts.h writes it down (ACCEPT, OPT_HEAD, ..., or a
// string's IDS_ name). A word that is an identifier of resources/resource.h (IDC_EXECUTE) stands
// for its number. Texts are UTF-8 and compared as Unicode.
//
// Exit: 0 all commands held, 1 a command failed, 2 the scenario could not be read or parsed.
#include <windows.h>

#include "ExpectedTexts.h"
#include "resource.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const wchar_t kFrameClass[] = L"QuilletInstall";
const int kPaneFirst = 59648;
const int kPageCount = 5;

DWORD g_timeoutMs = 10000;  // default bound of every wait; the "timeout" command changes it
DWORD g_settleMs = 250;     // pause after a posted click so that the installer can handle it

// ---- output ---------------------------------------------------------------------------------

void WriteOut(const std::string& s) {
    DWORD written = 0;
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    if (h && h != INVALID_HANDLE_VALUE) WriteFile(h, s.data(), (DWORD)s.size(), &written, nullptr);
}

void Say(const char* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    WriteOut(std::string(buf) + "\n");
}

std::string ToUtf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring FromUtf8(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), &w[0], n);
    return w;
}

// Shows line breaks and quotes the way the scenario writes them, so a mismatch is readable.
std::string Visible(const std::wstring& w) {
    std::string s = ToUtf8(w), out;
    for (char c : s) {
        if (c == '\n')
            out += "{LF}";
        else if (c == '\r')
            out += "{CR}";
        else
            out += c;
    }
    return "\"" + out + "\"";
}

// ---- windows of the installer ---------------------------------------------------------------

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

// ---- processes ------------------------------------------------------------------------------

struct Proc {
    HANDLE process = nullptr;
    DWORD pid = 0;
    bool started = false;  // started by us, so ended by us on a failure
};

std::map<std::string, Proc> g_procs;
std::string g_current;

Proc* Current() {
    auto it = g_procs.find(g_current);
    return it == g_procs.end() ? nullptr : &it->second;
}

bool Alive(const Proc& p) { return p.process && WaitForSingleObject(p.process, 0) == WAIT_TIMEOUT; }

void EndStartedProcesses() {
    for (auto& kv : g_procs) {
        if (kv.second.started && Alive(kv.second)) {
            TerminateProcess(kv.second.process, 99);
            WaitForSingleObject(kv.second.process, 3000);
        }
    }
}

// ---- screenshots ----------------------------------------------------------------------------

bool SaveBmp(const std::string& path, RECT r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFOHEADER bi = {};
    bi.biSize = sizeof bi;
    bi.biWidth = w;
    bi.biHeight = h;  // bottom-up, as BMP files store it
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    bi.biCompression = BI_RGB;
    DWORD stride = ((DWORD)w * 3 + 3) & ~3u;
    std::vector<unsigned char> pixels((size_t)stride * h);
    int lines = GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                          DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (lines != h) return false;
    BITMAPFILEHEADER bf = {};
    bf.bfType = 0x4D42;
    bf.bfOffBits = sizeof bf + sizeof bi;
    bf.bfSize = bf.bfOffBits + (DWORD)pixels.size();
    HANDLE f = CreateFileW(FromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    bool ok = WriteFile(f, &bf, sizeof bf, &n, nullptr) &&
              WriteFile(f, &bi, sizeof bi, &n, nullptr) &&
              WriteFile(f, pixels.data(), (DWORD)pixels.size(), &n, nullptr);
    CloseHandle(f);
    return ok;
}

RECT ScreenRect() {
    RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// ---- scenario parsing -----------------------------------------------------------------------

// Every "#define NAME number" of resource.h, read from it when the driver is configured.
struct Named {
    const char* name;
    int value;
};
const Named kResourceNames[] = {
#include "resource_names.inc"
};

bool ResourceId(const std::string& name, int* value) {
    for (const Named& n : kResourceNames) {
        if (name == n.name) {
            *value = n.value;
            return true;
        }
    }
    return false;
}

// The wizard's texts by name: which list of qlres::LanguageTexts, which entry.
struct TextName {
    const char* name;
    int list;  // 0 licence, 1 options, 2 confirmation, 3 completion, 4 uninstall
    int index;
};
const TextName kTextNames[] = {
    {"LIC_HEAD", 0, 0},     {"ACCEPT", 0, 1},        {"REFUSE", 0, 2},       {"NEXT", 0, 3},
    {"QUIT", 0, 4},         {"OPT_HEAD", 1, 0},      {"OPT_FOLDER", 1, 1},   {"NEWFOLDER", 1, 2},
    {"REFER", 1, 3},        {"STARTUP", 1, 4},       {"PROGRAMS", 1, 5},     {"DESKTOP", 1, 6},
    {"OPT_NEXT", 1, 7},     {"BACK", 1, 8},          {"CONF_HEAD", 2, 0},    {"CONF_FOLDER", 2, 1},
    {"CONF_STARTUP", 2, 2}, {"CONF_PROGRAMS", 2, 3}, {"CONF_DESKTOP", 2, 4}, {"EXECUTE", 2, 5},
    {"CONF_BACK", 2, 6},    {"DONE", 3, 0},          {"CLOSE", 3, 1},        {"UNINST", 4, 0},
    {"UEXECUTE", 4, 1},     {"UQUIT", 4, 2},
};

// {T:NAME} in the language of QL_LCID; false when either is unknown.
bool WizardText(const std::string& name, std::string* out) {
    wchar_t env[32] = {};
    if (!GetEnvironmentVariableW(L"QL_LCID", env, 31)) return false;
    LANGID lang = (LANGID)wcstoul(env, nullptr, 0);
    const qlres::LanguageTexts* t = nullptr;
    for (const qlres::LanguageTexts& l : qlres::kLanguages) {
        if (l.lang == lang) t = &l;
    }
    if (!t) return false;
    for (const TextName& n : kTextNames) {
        if (name != n.name) continue;
        const wchar_t* const* lists[] = {t->license, t->options, t->confirm, t->complete,
                                         t->uninstall};
        *out = ToUtf8(lists[n.list][n.index]);
        return true;
    }
    int id = 0;
    if (name.compare(0, 4, "IDS_") == 0 && ResourceId(name, &id)) {
        if (id >= 512 && id <= 520) {
            *out = ToUtf8(t->strings[id - 512]);
            return true;
        }
        if (id >= 1024 && id <= 1032) {
            *out = ToUtf8(t->strings[9 + id - 1024]);
            return true;
        }
    }
    return false;
}

std::string g_parseError;

std::string Expand(const std::string& in) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        if (in.compare(i, 4, "{LF}") == 0) {
            out += '\n';
            i += 4;
            continue;
        }
        if (in.compare(i, 3, "{Q}") == 0) {
            out += '"';
            i += 3;
            continue;
        }
        if (in.compare(i, 5, "{ERR:") == 0) {
            // the system's own text for an error code, as FormatMessage gives it
            size_t end = in.find('}', i + 5);
            if (end != std::string::npos) {
                DWORD code = (DWORD)strtoul(in.substr(i + 5, end - i - 5).c_str(), nullptr, 0);
                wchar_t buf[1024] = {};
                FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, buf, 1023, nullptr);
                if (!buf[0]) Say("  (the system has no text for error %lu)", code);
                out += ToUtf8(buf);
                i = end + 1;
                continue;
            }
        }
        if (in.compare(i, 3, "{T:") == 0) {
            size_t end = in.find('}', i + 3);
            std::string text;
            if (end != std::string::npos && WizardText(in.substr(i + 3, end - i - 3), &text)) {
                out += text;
                i = end + 1;
                continue;
            }
            g_parseError =
                "unknown text " + in.substr(i) + " (or QL_LCID not a language of ExpectedTexts.h)";
        }
        if (in.compare(i, 2, "${") == 0) {
            size_t end = in.find('}', i + 2);
            if (end != std::string::npos) {
                std::wstring name = FromUtf8(in.substr(i + 2, end - i - 2));
                wchar_t buf[32768] = {};
                DWORD n = GetEnvironmentVariableW(name.c_str(), buf, 32767);
                if (n == 0 || n >= 32767) {
                    Say("  (environment variable %s is not set)",
                        in.substr(i + 2, end - i - 2).c_str());
                }
                out += ToUtf8(buf);
                i = end + 1;
                continue;
            }
        }
        out += in[i++];
    }
    return out;
}

bool Tokenize(const std::string& line, std::vector<std::string>& out) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string tok;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            tok = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            tok = line.substr(i, end - i);
            i = end;
            // A control or string named as resource.h names it; a misspelt name is an error.
            if (tok.compare(0, 3, "ID_") == 0 || tok.compare(0, 4, "IDC_") == 0 ||
                tok.compare(0, 4, "IDS_") == 0 || tok.compare(0, 4, "IDD_") == 0 ||
                tok.compare(0, 4, "AFX_") == 0) {
                int id = 0;
                if (!ResourceId(tok, &id)) {
                    g_parseError = tok + " is not an identifier of resource.h";
                    return false;
                }
                tok = std::to_string(id);
            }
        }
        out.push_back(Expand(tok));
        if (!g_parseError.empty()) return false;
    }
    return true;
}

// ---- the commands ---------------------------------------------------------------------------

struct Failure {
    std::string why;
};

std::string g_why;  // reason of the last failed check, for the report line

bool Fail(const char* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g_why = buf;
    return false;
}

template <class F>
bool WaitFor(F cond, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        if (cond()) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(40);
    }
}

HWND Frame(bool visibleOnly = true) {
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

HWND g_dialog = nullptr;  // the other dialog the scenario works with (wait-dialog)

struct FindBox {
    DWORD pid;
    HWND skip;
    HWND found;
};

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

bool NeedArgs(const std::vector<std::string>& a, size_t n, const char* usage) {
    if (a.size() < n + 1) return Fail("usage: %s", usage);
    return true;
}

// start <name> <exe> [tail...]: the exe quoted, then the tail arguments as written.
// start-cmdline <name> <command line>: the command line alone, as the system's list of installed
// programs starts a registered uninstall command.
bool CmdStart(const std::vector<std::string>& a, bool wholeLine) {
    if (!NeedArgs(a, 2,
                  wholeLine ? "start-cmdline <name> <command line>" : "start <name> <exe> [tail]"))
        return false;
    std::wstring exe = FromUtf8(a[2]);
    std::wstring cmd = wholeLine ? exe : L"\"" + exe + L"\"";
    for (size_t i = 3; i < a.size(); ++i) cmd += L" " + FromUtf8(a[i]);
    std::vector<wchar_t> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // A program opened from its folder runs there; the driver's own folder is no place for it.
    std::wstring dir;
    if (!wholeLine) {
        size_t slash = exe.find_last_of(L"\\/");
        if (slash != std::wstring::npos) dir = exe.substr(0, slash + 1);
    }
    if (!CreateProcessW(wholeLine ? nullptr : exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        return Fail("CreateProcess failed, error %lu", GetLastError());
    }
    CloseHandle(pi.hThread);
    Proc p;
    p.process = pi.hProcess;
    p.pid = pi.dwProcessId;
    p.started = true;
    g_procs[a[1]] = p;
    g_current = a[1];
    return true;
}

// Attaches to the process that shows a frame of our class now (a relaunched copy, for example).
bool CmdAttach(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "attach <name>")) return false;
    HWND f = nullptr;
    if (!WaitFor([&] { return (f = FindTopWindow(0, kFrameClass, true)) != nullptr; },
                 g_timeoutMs)) {
        // a copy refused at start-up shows a box instead: say which
        HWND box = FindTopWindow(0, L"#32770", true);
        if (box)
            return Fail("no visible %s window appeared, but a box reading %s",
                        ToUtf8(kFrameClass).c_str(),
                        Visible(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
        return Fail("no visible %s window appeared", ToUtf8(kFrameClass).c_str());
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(f, &pid);
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!h) return Fail("OpenProcess(%lu) failed, error %lu", pid, GetLastError());
    Proc p;
    p.process = h;
    p.pid = pid;
    p.started = true;  // ours to end if the scenario fails
    g_procs[a[1]] = p;
    g_current = a[1];
    return true;
}

bool CmdImageName(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "expect-image-contains <text> [hidden]")) return false;
    Proc* p = Current();
    if (!p) return Fail("no process");
    wchar_t buf[MAX_PATH * 2] = {};
    DWORD n = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(p->process, 0, buf, &n))
        return Fail("image name unknown, error %lu", GetLastError());
    std::wstring name = buf, want = FromUtf8(a[1]);
    CharUpperW(&name[0]);
    CharUpperW(&want[0]);
    DWORD attrs = GetFileAttributesW(buf);
    Say("  image: %s, attributes %08lx", ToUtf8(buf).c_str(), attrs);
    if (name.find(want) == std::wstring::npos)
        return Fail("image %s lacks %s", ToUtf8(buf).c_str(), a[1].c_str());
    // the relaunched copy lies hidden in the temporary folder
    if (a.size() > 2 && a[2] == "hidden" &&
        (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_HIDDEN))) {
        return Fail("image %s is not hidden", ToUtf8(buf).c_str());
    }
    return true;
}

bool CmdWaitFrame() {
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

bool CmdExpectPage(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "expect-page <0..4>")) return false;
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
    if (!ok) {
        if (why.empty()) return Fail("page %d visible, expected %d", shown, want);
        return Fail("%s", why.c_str());
    }
    return true;
}

bool CmdClick(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "click <id>")) return false;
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
bool CmdClickEndWhen(const std::vector<std::string>& a) {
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
    Say("  ended by force %lu ms after the click", GetTickCount() - start);
    return true;
}

bool CmdCloseFrame() {
    HWND f = Frame();
    if (!f) return Fail("no frame");
    PostMessageW(f, WM_CLOSE, 0, 0);
    Sleep(g_settleMs);
    return true;
}

bool CmdExpectBool(const std::vector<std::string>& a, const char* what) {
    if (!NeedArgs(a, 2, "expect-<state> <id> <0|1>")) return false;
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
    if (!ok) {
        if (got < 0) return Fail("no control %d on the visible page", id);
        return Fail("control %d %s is %d, expected %d", id, what, got, want);
    }
    return true;
}

bool CmdExpectText(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 2, "expect-text <id> <text>")) return false;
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
    if (!ok) {
        if (!found) return Fail("no control %d on the visible page", id);
        return Fail("control %d reads %s, expected %s", id, Visible(got).c_str(),
                    Visible(want).c_str());
    }
    return true;
}

// The rich-text box (or any control) contains the given text somewhere (or nowhere).
bool CmdExpectTextContains(const std::vector<std::string>& a, bool contains = true) {
    if (!NeedArgs(a, 2, "expect-text-contains <id> <text>")) return false;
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
    if (!ok) {
        std::wstring head = got.substr(0, 200);
        return Fail("control %d (%u chars, starting %s) %s %s", id, (unsigned)got.size(),
                    Visible(head).c_str(), contains ? "lacks" : "contains", Visible(want).c_str());
    }
    return true;
}

bool CmdExpectClass(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 2, "expect-class <id> <class>")) return false;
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
bool CmdExpectStatic(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "expect-static <text>")) return false;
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
    if (!ok) {
        std::string list;
        for (auto& s : seen) list += " " + Visible(s);
        return Fail("no id-less static reads %s; there are:%s", Visible(want).c_str(),
                    list.c_str());
    }
    return true;
}

bool CmdExpectCaption(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "expect-caption <text>")) return false;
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
bool CmdExpectFrameLayout() {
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
bool CmdExpectFrameSize(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 2, "expect-frame-size <w|screen|<screen> <h|screen|<screen>")) return false;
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

// Screen pixels of a rectangle, 32 bits each, top-down.
std::vector<DWORD> GrabPixels(HDC src, int x, int y, int w, int h) {
    HDC mem = CreateCompatibleDC(src);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, src, x, y, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> px((const DWORD*)bits, (const DWORD*)bits + (size_t)w * h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    for (DWORD& d : px) d &= 0xFFFFFF;
    return px;
}

// Which of the system's four message-box icons the box shows ("hand", "question",
// "exclamation", "asterisk"), or "none". Icon handles mean nothing across processes, so the
// shown pixels are compared with each system icon drawn here on the same background.
std::string MessageBoxIcon(HWND box, std::string* detail) {
    HWND icon = nullptr;
    for (HWND c : AllChildren(box)) {
        if (lstrcmpiW(ClassOf(c).c_str(), L"Static") == 0 && IsWindowVisible(c) &&
            (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            icon = c;
        }
    }
    if (!icon) return "none";
    RECT r;
    GetWindowRect(icon, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return "none";
    // The box paints on its own thread, later on a busy machine: wait until something is drawn
    // where the icon goes (bounded; a box without an icon has no icon static at all).
    std::vector<DWORD> shown;
    DWORD bg = 0;
    WaitFor(
        [&] {
            RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Sleep(200);
            HDC screen = GetDC(nullptr);
            shown = GrabPixels(screen, r.left, r.top, w, h);
            ReleaseDC(nullptr, screen);
            bg = shown[0];
            for (DWORD d : shown)
                if (d != bg) return true;
            return false;
        },
        g_timeoutMs);
    static const struct {
        const char* name;
        LPCWSTR id;
    } kIcons[] = {{"hand", IDI_HAND},
                  {"question", IDI_QUESTION},
                  {"exclamation", IDI_EXCLAMATION},
                  {"asterisk", IDI_ASTERISK}};
    std::string best = "none";
    size_t bestDiff = (size_t)-1, blank = 0;
    for (DWORD d : shown) blank += d != bg;
    char buf[256];
    std::string scores;
    for (const auto& k : kIcons) {
        HDC dc = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ old = SelectObject(mem, bmp);
        HBRUSH brush = CreateSolidBrush(RGB((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF));
        RECT all = {0, 0, w, h};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        DrawIconEx(mem, 0, 0, LoadIconW(nullptr, k.id), 0, 0, 0, nullptr,
                   DI_NORMAL | DI_DEFAULTSIZE);
        std::vector<DWORD> drawn = GrabPixels(mem, 0, 0, w, h);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, dc);
        size_t diff = 0;
        for (size_t i = 0; i < drawn.size(); ++i) diff += drawn[i] != shown[i];
        snprintf(buf, sizeof buf, " %s:%u", k.name, (unsigned)diff);
        scores += buf;
        if (diff < bestDiff) {
            bestDiff = diff;
            best = k.name;
        }
    }
    snprintf(buf, sizeof buf, "icon %dx%d, %u pixels not background; differing pixels", w, h,
             (unsigned)blank);
    if (detail) *detail = buf + scores;
    if (blank == 0) return "none";
    // a match leaves at most a few anti-aliased pixels different
    if (bestDiff * 10 > blank) return "unknown";
    return best;
}

bool CmdExpectMsgbox(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 2, "expect-msgbox <text> <answer id> [hand|question|exclamation|none]"))
        return false;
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

// Other modal dialogs of the installer (folder browser, new-folder dialog): wait for one, check
// its texts, answer it by command id.

// A run whose outcome depends on a moment it cannot choose (how far a run ended by force got):
// either the process ends without a box, or the box that it shows reads the text and is answered.
bool CmdExpectMsgboxOrExit(const std::vector<std::string>& a) {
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

bool CmdWaitDialog(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "wait-dialog <caption|*>")) return false;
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

bool CmdExpectDialogText(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "expect-dialog-text <text>")) return false;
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

bool CmdExpectDialogItem(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 2, "expect-dialog-item <id> <text>")) return false;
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
bool CmdSetDialogText(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 2, "set-dialog-text <id> <text>")) return false;
    if (!g_dialog || !IsWindow(g_dialog)) return Fail("no dialog");
    HWND c = GetDlgItem(g_dialog, atoi(a[1].c_str()));
    if (!c) return Fail("the dialog has no item %s", a[1].c_str());
    std::wstring text = FromUtf8(a[2]);
    DWORD_PTR r = 0;
    SendMessageTimeoutW(c, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_ABORTIFHUNG, 3000, &r);
    return true;
}

bool CmdAnswerDialog(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "answer-dialog <id>")) return false;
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
bool CmdPostDialog(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "post-dialog <id>")) return false;
    if (!g_dialog || !IsWindow(g_dialog)) return Fail("no dialog");
    int id = atoi(a[1].c_str());
    PostMessageW(g_dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 (LPARAM)GetDlgItem(g_dialog, id));
    Sleep(g_settleMs);
    return true;
}

// The dialog that wait-dialog took is still open and visible.
bool CmdExpectDialogOpen() {
    if (!g_dialog || !IsWindow(g_dialog) || !IsWindowVisible(g_dialog))
        return Fail("the dialog has closed");
    return true;
}

bool CmdExpectNoMsgbox() {
    HWND box = MessageBoxWindow();
    if (box)
        return Fail("unexpected message box: %s",
                    Visible(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
    return true;
}

// An end by an unhandled exception (0xC0000005, an access violation, and its kin): Wine's
// backtrace of it is in the log, on the installer's standard error.
bool IsCrashCode(DWORD code) { return (code & 0xF0000000u) == 0xC0000000u; }

bool CmdExpectExit(const std::vector<std::string>& a) {
    Proc* p = Current();
    if (!p) return Fail("no process");
    if (WaitForSingleObject(p->process, g_timeoutMs) != WAIT_OBJECT_0) {
        HWND box = MessageBoxWindow();
        if (box)
            return Fail("still running, showing %s",
                        Visible(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
        return Fail("still running after %lu ms", g_timeoutMs);
    }
    DWORD code = 0;
    GetExitCodeProcess(p->process, &code);
    Say("  exit code %lu", code);
    if (a.size() > 1 && code != (DWORD)strtoul(a[1].c_str(), nullptr, 0)) {
        return Fail("exit code %lu, expected %s", code, a[1].c_str());
    }
    if (IsCrashCode(code)) return Fail("the process crashed: exception 0x%08lx", code);
    return true;
}

BOOL CALLBACK AnyVisibleProc(HWND h, LPARAM lp) {
    FindBox* x = reinterpret_cast<FindBox*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == x->pid && IsWindowVisible(h)) {
        x->found = h;
        return FALSE;
    }
    return TRUE;
}

INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The process ends without ever showing a window of its own while we watch (the relaunching
// instance: it starts the copy and goes).
bool CmdExpectExitNoWindow() {
    Proc* p = Current();
    if (!p) return Fail("no process");
    DWORD start = GetTickCount();
    for (;;) {
        HWND w = nullptr;
        FindBox any{p->pid, nullptr, nullptr};
        EnumWindows(AnyVisibleProc, reinterpret_cast<LPARAM>(&any));
        w = any.found;
        if (w)
            return Fail(
                "the process shows a window of class %s reading %s", ToUtf8(ClassOf(w)).c_str(),
                Visible(WindowText(GetDlgItem(w, 0xFFFF) ? GetDlgItem(w, 0xFFFF) : w)).c_str());
        if (WaitForSingleObject(p->process, 10) == WAIT_OBJECT_0) break;
        if (GetTickCount() - start >= g_timeoutMs)
            return Fail("still running after %lu ms", g_timeoutMs);
    }
    DWORD code = 0;
    GetExitCodeProcess(p->process, &code);
    Say("  exit code %lu, no window seen", code);
    if (IsCrashCode(code)) return Fail("the process crashed: exception 0x%08lx", code);
    return true;
}

// The frame fitted to its page: at the top left, no larger than the screen or 1024 x 768; its
// client area is the licence page's own size, as the dialog manager makes that template here,
// wherever the screen leaves room for it; where it does not, that side stays the screen's.
bool CmdExpectFrameFitsPage() {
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

// expect-window-enabled <frame|dialog> <0|1>: whether the frame or the dialog that wait-dialog
// took accepts input; a modal dialog or box over it disables it.
bool CmdExpectWindowEnabled(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 2, "expect-window-enabled <frame|dialog> <0|1>")) return false;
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
    if (!ok) {
        if (got < 0) return Fail("no %s", a[1].c_str());
        return Fail("the %s is %s", a[1].c_str(), got ? "enabled" : "disabled");
    }
    return true;
}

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
bool CmdExpectFocus(const std::vector<std::string>& a) {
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

bool CmdSetClipboard(const std::vector<std::string>& a) {
    std::wstring w = FromUtf8(a[1]);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
    if (!h || !OpenClipboard(nullptr)) return Fail("cannot open the clipboard");
    memcpy(GlobalLock(h), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(h);
    bool ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    return ok || Fail("cannot set the clipboard, error %lu", GetLastError());
}

bool CmdExpectClipboard(const std::vector<std::string>& a) {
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

// What the page's scroll bar sends: WM_VSCROLL or WM_HSCROLL with lParam 0 (the window's own bar).
bool CmdScroll(const std::vector<std::string>& a) {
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
bool CmdExpectMoved(const std::vector<std::string>& a) {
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
bool CmdExpectInView(const std::vector<std::string>& a) {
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

// press-key <escape|enter>: the key goes to the window that has the keyboard focus in the
// installer (a page, a dialog or a box), as typed; the modal loop that runs there handles it.
// Any other key is a chord, typed for real (PressChord).
bool CmdPressKey(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "press-key <escape|enter>")) return false;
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

bool CmdExpectRunning() {
    Proc* p = Current();
    if (!p) return Fail("no process");
    if (!Alive(*p)) return Fail("the process has ended");
    return true;
}

// No window of our frame class exists in any process (for example after a relaunch ended).
bool CmdExpectNoFrame() {
    HWND f = FindTopWindow(0, kFrameClass, false);
    if (f) return Fail("a %s window exists", ToUtf8(kFrameClass).c_str());
    return true;
}

bool CmdScreenshot(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "screenshot <file.bmp> [frame|screen]")) return false;
    RECT r = ScreenRect();
    if (a.size() > 2 && a[2] == "frame") {
        HWND f = Frame();
        if (!f) return Fail("no frame");
        GetWindowRect(f, &r);
        RECT s = ScreenRect();
        IntersectRect(&r, &r, &s);
    }
    // Wine takes the foreground window's caption for inactive while its desktop has no X input
    // focus, which no window manager gives it here; on Windows the foreground window's caption
    // is drawn active, so it is asked to draw it so.
    if (HWND fg = GetForegroundWindow()) SendMessageW(fg, WM_NCACTIVATE, TRUE, 0);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);  // the installer paints on its own thread
    if (!SaveBmp(a[1], r)) return Fail("cannot save %s", a[1].c_str());
    return true;
}

// Prints the visible page's controls: id, class, text. A help while writing scenarios.
bool CmdDump() {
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

// Holds a file open without sharing until the driver ends, as another program using it would.
std::vector<HANDLE> g_locks;

bool CmdLock(const std::vector<std::string>& a) {
    if (!NeedArgs(a, 1, "lock <path>")) return false;
    HANDLE h =
        CreateFileW(FromUtf8(a[1]).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Fail("cannot open %s, error %lu", a[1].c_str(), GetLastError());
    g_locks.push_back(h);
    return true;
}

bool CmdPrintVersion() {
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v)) return Fail("GetVersionExA failed");
    Say("  platform %lu version %lu.%lu build %lu csd \"%s\" acp %u lcid %04lx ui %04x thread-ui "
        "%04x",
        v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber, v.szCSDVersion,
        GetACP(), (unsigned long)GetSystemDefaultLCID(), GetUserDefaultUILanguage(),
        GetThreadUILanguage());
    return true;
}

// ---- disk and registry -----------------------------------------------------------------------

bool ReadWhole(const std::wstring& path, std::string& out);

bool CmdExpectFileEquals(const std::vector<std::string>& a) {
    std::string got, want;
    if (!ReadWhole(FromUtf8(a[1]), got))
        return Fail("cannot read %s (error %lu)", a[1].c_str(), GetLastError());
    if (!ReadWhole(FromUtf8(a[2]), want)) return Fail("cannot read the reference %s", a[2].c_str());
    if (got != want)
        return Fail("%s (%u bytes) differs from %s (%u bytes)", a[1].c_str(), (unsigned)got.size(),
                    a[2].c_str(), (unsigned)want.size());
    return true;
}

bool CmdExpectFile(const std::vector<std::string>& a, bool present) {
    DWORD attr = GetFileAttributesW(FromUtf8(a[1]).c_str());
    bool there = attr != INVALID_FILE_ATTRIBUTES;
    if (there != present) return Fail("%s %s", a[1].c_str(), present ? "does not exist" : "exists");
    return true;
}

// A shell link's target and arguments, read back the way the shell reads them.
bool CmdExpectLink(const std::vector<std::string>& a) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                (void**)&link)))
        return Fail("no IShellLink");
    IPersistFile* file = nullptr;
    bool ok = true;
    wchar_t target[MAX_PATH] = {}, args[1024] = {};
    if (FAILED(link->QueryInterface(IID_IPersistFile, (void**)&file)) ||
        FAILED(file->Load(FromUtf8(a[1]).c_str(), STGM_READ))) {
        ok = Fail("cannot load the link %s", a[1].c_str());
    } else {
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetArguments(args, 1024);
        if (lstrcmpiW(target, FromUtf8(a[2]).c_str()) != 0)
            ok = Fail("link %s targets %s, expected %s", a[1].c_str(), ToUtf8(target).c_str(),
                      a[2].c_str());
        else if (FromUtf8(a.size() > 3 ? a[3] : "") != args)
            ok = Fail("link %s has arguments %s, expected %s", a[1].c_str(), Visible(args).c_str(),
                      a.size() > 3 ? a[3].c_str() : "none");
    }
    if (file) file->Release();
    link->Release();
    return ok;
}

// "HKLM\Software\..." into a root and a sub key.
bool SplitKey(const std::string& full, HKEY* root, std::wstring* sub) {
    size_t slash = full.find('\\');
    std::string head = full.substr(0, slash);
    if (head == "HKLM" || head == "HKEY_LOCAL_MACHINE")
        *root = HKEY_LOCAL_MACHINE;
    else if (head == "HKCU" || head == "HKEY_CURRENT_USER")
        *root = HKEY_CURRENT_USER;
    else
        return Fail("unknown registry root in %s", full.c_str());
    *sub = slash == std::string::npos ? L"" : FromUtf8(full.substr(slash + 1));
    return true;
}

bool CmdExpectReg(const std::vector<std::string>& a) {
    HKEY root;
    std::wstring sub;
    if (!SplitKey(a[1], &root, &sub)) return false;
    HKEY k;
    if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return Fail("no key %s", a[1].c_str());
    DWORD type = 0, size = 0;
    std::wstring name = FromUtf8(a[2]);
    LONG rc = RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size + 2);
    if (rc == ERROR_SUCCESS)
        rc = RegQueryValueExW(k, name.c_str(), nullptr, &type, data.data(), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return Fail("no value %s in %s", a[2].c_str(), a[1].c_str());
    static const struct {
        const char* name;
        DWORD type;
    } kTypes[] = {{"REG_SZ", REG_SZ},
                  {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                  {"REG_DWORD", REG_DWORD},
                  {"REG_MULTI_SZ", REG_MULTI_SZ}};
    const char* typeName = "other";
    for (const auto& t : kTypes)
        if (t.type == type) typeName = t.name;
    if (a[3] != typeName)
        return Fail("%s is %s, expected %s", a[2].c_str(), typeName, a[3].c_str());
    std::string got;
    if (type == REG_DWORD)
        got = std::to_string(*reinterpret_cast<DWORD*>(data.data()));
    else
        got = ToUtf8(
            std::wstring(reinterpret_cast<wchar_t*>(data.data()), size / sizeof(wchar_t)).c_str());
    if (got != a[4])
        return Fail("%s reads %s, expected %s", a[2].c_str(), Visible(FromUtf8(got)).c_str(),
                    Visible(FromUtf8(a[4])).c_str());
    return true;
}

bool CmdExpectKey(const std::vector<std::string>& a, bool present) {
    HKEY root;
    std::wstring sub;
    if (!SplitKey(a[1], &root, &sub)) return false;
    HKEY k;
    bool there = RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS;
    if (there) RegCloseKey(k);
    if (there != present)
        return Fail("the key %s %s", a[1].c_str(), present ? "does not exist" : "exists");
    return true;
}

// ---- the command table ------------------------------------------------------------------------

using Args = std::vector<std::string>;
struct Command {
    const char* name;
    const char* args;  // what follows the name; the count of <...> words is the minimum
    const char* help;
    bool (*run)(const Args&);
};

const Command kCommands[] = {
    {"start", "<name> <exe> [tail...]",
     "starts the exe (quoted) with the tail as written, in the exe's folder",
     [](const Args& a) { return CmdStart(a, false); }},
    {"start-cmdline", "<name> <line>",
     "starts a whole command line, as a registered uninstall command is",
     [](const Args& a) { return CmdStart(a, true); }},
    {"attach", "<name>", "takes the process that shows the installer's frame (the relaunched copy)",
     CmdAttach},
    {"use", "<name>", "makes a started process the current one",
     [](const Args& a) {
         if (!g_procs.count(a[1])) return Fail("no process named %s", a[1].c_str());
         g_current = a[1];
         return true;
     }},
    {"wait-frame", "", "the frame (class QuilletInstall) with a visible page",
     [](const Args&) { return CmdWaitFrame(); }},
    {"expect-page", "<0..4>",
     "that page is visible, carries 59648, and the five pages hold 59648..59652", CmdExpectPage},
    {"click", "<id>", "posts BM_CLICK to a control of the visible page (waits until it is enabled)",
     CmdClick},
    {"close-frame", "", "posts WM_CLOSE to the frame", [](const Args&) { return CmdCloseFrame(); }},
    {"click-end-when", "<id> <exists|gone> <path>",
     "posts BM_CLICK, then ends the process by force as soon as the file exists (or is gone)",
     CmdClickEndWhen},
    {"expect-enabled", "<id> <0|1>", "whether a control takes input",
     [](const Args& a) { return CmdExpectBool(a, "enabled"); }},
    {"expect-visible", "<id> <0|1>", "whether a control is visible",
     [](const Args& a) { return CmdExpectBool(a, "visible"); }},
    {"expect-checked", "<id> <0|1>", "whether a box or button is checked",
     [](const Args& a) { return CmdExpectBool(a, "checked"); }},
    {"expect-text", "<id> <text>", "a control's text", CmdExpectText},
    {"expect-text-contains", "<id> <text>", "a control's text contains the text",
     [](const Args& a) { return CmdExpectTextContains(a); }},
    {"expect-text-lacks", "<id> <text>", "a control's text does not contain the text",
     [](const Args& a) { return CmdExpectTextContains(a, false); }},
    {"expect-class", "<id> <class>", "a control's window class", CmdExpectClass},
    {"expect-static", "<text>", "an id-less static of the visible page reads the text",
     CmdExpectStatic},
    {"expect-caption", "<text>", "the frame's caption", CmdExpectCaption},
    {"expect-frame-layout", "", "position, styles, the page filling the client area",
     [](const Args&) { return CmdExpectFrameLayout(); }},
    {"expect-frame-size", "<w> <h>", "the frame's size: screen, <screen or a number",
     CmdExpectFrameSize},
    {"expect-frame-fits-page", "",
     "at 0,0, at most the screen and 1024 x 768, and the licence page's own size plus the frame's "
     "borders where the screen leaves room",
     [](const Args&) { return CmdExpectFrameFitsPage(); }},
    {"expect-msgbox", "<text> <answer> [icon]",
     "a box with caption \"Install\" reads the text; answered with 1, 6 or 7; the icon (hand, "
     "question, exclamation, asterisk, none) is told by its pixels",
     CmdExpectMsgbox},
    {"expect-no-msgbox", "", "no box of the current process",
     [](const Args&) { return CmdExpectNoMsgbox(); }},
    {"expect-msgbox-or-exit", "<text> <answer>",
     "the process ends without a box, or shows that box, answered", CmdExpectMsgboxOrExit},
    {"expect-no-frame", "", "no frame exists", [](const Args&) { return CmdExpectNoFrame(); }},
    {"expect-running", "", "the current process has not ended",
     [](const Args&) { return CmdExpectRunning(); }},
    {"expect-exit", "[code]",
     "the process ends (an exception code such as 0xC0000005 fails unless named)", CmdExpectExit},
    {"expect-exit-no-window", "",
     "the process ends without showing any window meanwhile (the -z relaunch)",
     [](const Args&) { return CmdExpectExitNoWindow(); }},
    {"expect-image-contains", "<text> [hidden]",
     "the image path of the current process (and its hidden attribute)", CmdImageName},
    {"expect-window-enabled", "<frame|dialog> <0|1>", "whether the frame or the dialog takes input",
     CmdExpectWindowEnabled},
    {"press-key", "<key>",
     "escape or enter: posted to the window with the installer's keyboard focus; any other key "
     "or a chord (ctrl+v, shift+insert, alt+back, ctrl+shift+end; a-z, 0-9, tab, back, insert, "
     "delete, home, end, up, down, left, right, f6) is typed for real to the frame (SendInput)",
     CmdPressKey},
    {"expect-focus", "<id>", "the control has the installer's keyboard focus", CmdExpectFocus},
    {"set-clipboard", "<text>", "puts the text on the clipboard", CmdSetClipboard},
    {"expect-clipboard", "<text>", "the clipboard holds the text", CmdExpectClipboard},
    {"scroll", "<vert|horz> <request>",
     "sends the visible page what its scroll bar would: lineup, linedown, pageup, pagedown, "
     "thumbtrack, top, bottom, endscroll",
     CmdScroll},
    {"expect-in-view", "<id> <0|1>",
     "whether a control lies wholly inside the visible page's client area (scroll bars aside)",
     CmdExpectInView},
    {"expect-moved", "<id> <mark|none|up|down|left|right>",
     "where a control of the visible page moved on the screen since it was last looked at",
     CmdExpectMoved},
    {"wait-dialog", "<caption|*>",
     "another dialog of the installer (folder browser, new-folder dialog)", CmdWaitDialog},
    {"expect-dialog-text", "<text>", "a text of that dialog", CmdExpectDialogText},
    {"expect-dialog-item", "<id> <text>", "a control of that dialog reads the text",
     CmdExpectDialogItem},
    {"set-dialog-text", "<id> <text>", "sets a control's text in that dialog", CmdSetDialogText},
    {"answer-dialog", "<id>", "presses a button of that dialog and waits for it to close",
     CmdAnswerDialog},
    {"post-dialog", "<id>", "presses a button of that dialog without waiting for it to close",
     CmdPostDialog},
    {"expect-dialog-open", "", "the dialog is still open",
     [](const Args&) { return CmdExpectDialogOpen(); }},
    {"expect-file-equals", "<path> <reference>", "the file exists and holds the reference's bytes",
     CmdExpectFileEquals},
    {"expect-file", "<path>", "the file or folder exists",
     [](const Args& a) { return CmdExpectFile(a, true); }},
    {"expect-no-file", "<path>", "the file or folder does not exist",
     [](const Args& a) { return CmdExpectFile(a, false); }},
    {"expect-link", "<lnk> <target> [arguments]",
     "a shell link's target (case aside) and its arguments (exactly)", CmdExpectLink},
    {"expect-reg", "<key> <name> <type> <data>",
     "a registry value (HKLM\\... or HKCU\\...), its type (REG_SZ, REG_DWORD, ...) and data",
     CmdExpectReg},
    {"expect-key", "<key>", "the registry key exists",
     [](const Args& a) { return CmdExpectKey(a, true); }},
    {"expect-no-key", "<key>", "the registry key does not exist",
     [](const Args& a) { return CmdExpectKey(a, false); }},
    {"lock", "<path>", "holds a file open without sharing until the driver ends", CmdLock},
    {"screenshot", "<file.bmp> [frame]", "the screen (or the frame) as a BMP file", CmdScreenshot},
    {"dump", "", "prints the visible page's controls", [](const Args&) { return CmdDump(); }},
    {"print-version", "", "prints what GetVersionEx, the code page and the languages say",
     [](const Args&) { return CmdPrintVersion(); }},
    {"say", "[text]", "prints the text",
     [](const Args& a) {
         Say("  %s", a.size() > 1 ? a[1].c_str() : "");
         return true;
     }},
    {"sleep", "[ms]", "pauses",
     [](const Args& a) {
         Sleep((DWORD)atoi(a.size() > 1 ? a[1].c_str() : "0"));
         return true;
     }},
    {"timeout", "[ms]", "the bound of every later wait (default 10000)",
     [](const Args& a) {
         g_timeoutMs = (DWORD)atoi(a.size() > 1 ? a[1].c_str() : "10000");
         return true;
     }},
    {"settle", "[ms]", "pause after each posted click or key (default 250)",
     [](const Args& a) {
         g_settleMs = (DWORD)atoi(a.size() > 1 ? a[1].c_str() : "250");
         return true;
     }},
};

void PrintHelp() {
    WriteOut("usage: e2e_driver <scenario-file> | --help\nCommands of a scenario file:\n");
    for (const Command& c : kCommands) {
        WriteOut(std::string("  ") + c.name + (*c.args ? " " : "") + c.args + "\n      " + c.help +
                 "\n");
    }
}

bool Run(const Args& a) {
    for (const Command& c : kCommands) {
        if (a[0] != c.name) continue;
        size_t need = 0;
        for (const char* p = c.args; *p; ++p) need += *p == '<' && (p == c.args || p[-1] != '[');
        if (a.size() - 1 < need) return Fail("usage: %s %s", c.name, c.args);
        return c.run(a);
    }
    return Fail("unknown command %s (e2e_driver --help lists them)", a[0].c_str());
}

bool ReadWhole(const std::wstring& path, std::string& out) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    char buf[8192];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(f);
    return true;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 2 || lstrcmpW(argv[1], L"--help") == 0) {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    CoInitialize(nullptr);
    std::string text;
    if (!ReadWhole(argv[1], text)) {
        Say("cannot read %s", ToUtf8(argv[1]).c_str());
        return 2;
    }
    wchar_t env[64] = {};
    if (GetEnvironmentVariableW(L"QL_E2E_TIMEOUT_MS", env, 63)) g_timeoutMs = (DWORD)_wtoi(env);

    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    int rc = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> args;
        g_parseError.clear();
        if (!Tokenize(line, args)) {
            Say("line %u: %s", (unsigned)(i + 1),
                g_parseError.empty() ? "unbalanced quotes" : g_parseError.c_str());
            rc = 2;
            break;
        }
        Say("> %s", line.substr(first).c_str());
        g_why.clear();
        if (!Run(args)) {
            Say("FAILED at line %u: %s", (unsigned)(i + 1), g_why.c_str());
            wchar_t shot[MAX_PATH] = {};
            if (GetEnvironmentVariableW(L"QL_E2E_FAILSHOT", shot, MAX_PATH))
                SaveBmp(ToUtf8(shot), ScreenRect());
            rc = 1;
            break;
        }
    }
    EndStartedProcesses();
    return rc;
}
