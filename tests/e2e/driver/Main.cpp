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
//
// The commands are the one table kCommands below, which --help prints and which alone checks a
// line's argument count; their code lies beside this file by concern, declared in Driver.h.
#include "Driver.h"

#include "ExpectedTexts.h"
#include "resource.h"

#include <objbase.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace e2e {

DWORD g_timeoutMs = 10000;
DWORD g_settleMs = 250;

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

// ---- the command table ------------------------------------------------------------------------

// A row: the name, the arguments as --help shows them and as the one check of a line reads them
// (every <word> must be given, a [word] may be), what the command does, and the command.
struct Command {
    const char* name;
    const char* args;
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
    {"wait-frame", "", "the frame (class QuilletInstall) with a visible page", CmdWaitFrame},
    {"expect-page", "<0..4>",
     "that page is visible, carries 59648, and the five pages hold 59648..59652", CmdExpectPage},
    {"click", "<id>", "posts BM_CLICK to a control of the visible page (waits until it is enabled)",
     CmdClick},
    {"close-frame", "", "posts WM_CLOSE to the frame", CmdCloseFrame},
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
     CmdExpectFrameLayout},
    {"expect-frame-size", "<w> <h>", "the frame's size: screen, <screen or a number",
     CmdExpectFrameSize},
    {"expect-frame-fits-page", "",
     "at 0,0, at most the screen and 1024 x 768, and the licence page's own size plus the frame's "
     "borders where the screen leaves room",
     CmdExpectFrameFitsPage},
    {"expect-msgbox", "<text> <answer> [icon]",
     "a box with caption \"Install\" reads the text; answered with 1, 6 or 7; the icon (hand, "
     "question, exclamation, asterisk, none) is told by its pixels",
     CmdExpectMsgbox},
    {"expect-no-msgbox", "", "no box of the current process", CmdExpectNoMsgbox},
    {"expect-msgbox-or-exit", "<text> <answer>",
     "the process ends without a box, or shows that box, answered", CmdExpectMsgboxOrExit},
    {"expect-no-frame", "", "no frame exists", CmdExpectNoFrame},
    {"expect-running", "", "the current process has not ended", CmdExpectRunning},
    {"expect-exit", "[code]",
     "the process ends (an exception code such as 0xC0000005 fails unless named)", CmdExpectExit},
    {"expect-exit-no-window", "",
     "the process ends without showing any window meanwhile (the -z relaunch)",
     CmdExpectExitNoWindow},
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
    {"expect-dialog-open", "", "the dialog is still open", CmdExpectDialogOpen},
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
    {"dump", "", "prints the visible page's controls", CmdDump},
    {"print-version", "", "prints what GetVersionEx, the code page and the languages say",
     CmdPrintVersion},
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
        for (const char* p = c.args; *p; ++p) need += *p == '<' && (p == c.args || p[-1] == ' ');
        // The only check of the count: a command reads a[1..need] without looking again.
        if (a.size() - 1 < need) return Fail("usage: %s %s", c.name, c.args);
        return c.run(a);
    }
    return Fail("unknown command %s (e2e_driver --help lists them)", a[0].c_str());
}

}  // namespace e2e

int main() {
    using namespace e2e;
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
