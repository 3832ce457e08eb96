// Every text the user reads in a control fits inside that control, in every language: measured in
// the font the control really has (the dialog manager's font of the template, here under Wine's
// metric-compatible replacement for the Japanese UI face) against the control's own size in
// pixels, less what the kind of control keeps for its frame or glyph. The pages, the About box
// and the new-folder dialog (the system's file dialog carrying IDS_CREATE to IDS_FOLDER_NAME) are
// built for real, hidden, so the check sees the same fonts and sizes a user's screen gets.
// Needs a display: it runs with the page-creation tests under xvfb-run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Display.h"
#include "ExpectedTexts.h"
#include "ResourceReader.h"
#include "resource.h"

namespace qlres {
namespace {

struct Fit {
    int needW = 0, needH = 0;  // the text's extent as DrawText lays it out
    int haveW = 0, haveH = 0;  // the room the control gives it
    bool Fits() const { return Overflow() == 0; }
    // Pixels by which the text runs over the room, across or down, whichever is more.
    int Overflow() const { return std::max({needW - haveW, needH - haveH, 0}); }
};

struct Misfit {
    std::string language, where, control;
    std::wstring text;
    Fit fit;
    std::wstring missing;  // characters no font draws: the user sees empty boxes
    bool known = false;    // on the list below
};

// Misfits that remain at the metrics of the replacement font and cannot be mended here: the
// control sizes are those of the given layouts, the same for every language but a few widened
// ones, and do not change. Each is reported, not failed, as long as it runs over by no more than
// it did when listed; any other misfit fails. Keyed by language, control and text: a text in
// the same control is the same misfit on every page.
struct KnownMisfit {
    LANGID lang;
    const char* control;
    const wchar_t* text;
    int overflow;  // pixels, as Fit::Overflow
};
const KnownMisfit kKnownMisfits[] = {
    // The 34-unit buttons at the foot of the pages are a few pixels too narrow for these words
    // (1 to 6 pixels over the inside of the focus rectangle; the text stays within the button).
    {0x0407, "id 1004", L"Weiter >>", 1},
    {0x0407, "id 1010", L"Ausführen", 3},
    {0x0407, "id 1011", L"Schließen", 1},
    {0x040c, "id 1004", L"Suivant >>", 6},
    {0x0410, "id 1003", L"Interrompo", 6},
    {0x0804, "id 1004", L"下一页 >>", 1},
    {0x0404, "id 1004", L"下一頁 >>", 1},
    // "create new folder", widened for German and French but not enough, not at all for
    // Italian: the text runs into the frame, in German and Italian past the button's edges
    // (the button is shown on Windows 98 SE only).
    {0x0407, "id 1011", L"Neues Verzeichnis erstellen", 10},
    {0x040c, "id 1011", L"Créer un nouveau dossier", 3},
    {0x0410, "id 1011", L"Creare un nuovo folder", 9},
    // The file dialog's "Look in" label, whose size is the system's: the Chinese text wraps
    // and its second line is cut off.
    {0x0804, "stc4 (IDS_CREATE_IN)", L"新增资料夹名称", 13},
    {0x0404, "stc4 (IDS_CREATE_IN)", L"新增資料夾名稱", 13},
};

bool IsKnown(const LanguageTexts& t, const Misfit& m) {
    for (const KnownMisfit& k : kKnownMisfits)
        if (k.lang == t.lang && m.control == k.control && m.text == k.text &&
            m.fit.Overflow() <= k.overflow && m.missing.empty())
            return true;
    return false;
}

std::wstring ClassOf(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    CharUpperW(name);
    return name;
}

// Measures `text` as `control` draws it: in its own font (WM_GETFONT), within its client area
// (which already leaves out a sunken static's edge), less what the control kind keeps:
// - push button: the one-pixel frame of a default button and the two-pixel three-dimensional
//   edge on each side; one line unless BS_MULTILINE;
// - check box and radio button: the 13-pixel glyph (at 96 dpi) and half a digit's width of gap
//   before the text; one line unless BS_MULTILINE;
// - static text: no margin; SS_LEFT, SS_CENTER and SS_RIGHT wrap at the control's width (and the
//   wrapped lines must fit its height), SS_LEFTNOWORDWRAP, SS_SIMPLE and SS_CENTERIMAGE are one
//   line. "&" marks a mnemonic except with SS_NOPREFIX.
// Returns false for a control that shows no text (icon, picture, edit or rich-text box).
bool Measure(HWND control, const std::wstring& text, Fit* fit) {
    const std::wstring cls = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    RECT client;
    GetClientRect(control, &client);
    int left = 0, right = 0, top = 0, bottom = 0;
    UINT format = DT_CALCRECT | DT_EXPANDTABS;

    HDC dc = GetDC(control);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    bool shown = true;
    if (cls == L"BUTTON") {
        const LONG type = style & BS_TYPEMASK;
        format |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            left = right = top = bottom = 3;
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                   type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE) {
            int digit = 0;
            GetCharWidth32W(dc, L'0', L'0', &digit);
            left = MulDiv(13, dpi, 96) + digit / 2;
        } else {
            shown = false;  // group boxes and owner-drawn buttons: none on these dialogs
        }
    } else if (cls == L"STATIC") {
        const LONG type = style & SS_TYPEMASK;
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
            format |= (style & SS_CENTERIMAGE) ? DT_SINGLELINE : DT_WORDBREAK;
        else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE)
            format |= DT_SINGLELINE;
        else
            shown = false;  // icons, bitmaps, frames
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    } else {
        shown = false;
    }
    if (shown) {
        fit->haveW = (client.right - client.left) - left - right;
        fit->haveH = (client.bottom - client.top) - top - bottom;
        RECT r = {0, 0, fit->haveW, 0};
        DrawTextW(dc, text.c_str(), -1, &r, format);
        fit->needW = r.right - r.left;
        fit->needH = r.bottom - r.top;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return shown;
}

// The characters of `text` that the control's font draws as the empty box of a missing glyph,
// neither from itself nor from a font the system links to it: each character is drawn alone and
// compared with a code point no font has (U+0378, unassigned).
std::wstring MissingCharacters(HWND control, const std::wstring& text) {
    HDC screen = GetDC(control);
    HDC dc = CreateCompatibleDC(screen);
    const int w = 64, h = 64;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    auto draw = [&](wchar_t c) {
        RECT all = {0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOutW(dc, 2, 2, &c, 1);
        GdiFlush();
        const auto* p = static_cast<const unsigned char*>(bits);
        return std::vector<unsigned char>(p, p + w * h * 4);
    };
    const std::vector<unsigned char> box = draw(L'\x0378');
    std::wstring missing;
    for (wchar_t c : text)
        if (c > L' ' && missing.find(c) == std::wstring::npos && draw(c) == box) missing += c;
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(control, screen);
    return missing;
}

// The font that really draws a window's text: the face asked for, and the full name of the font
// the system chose for it (under Wine, the replacement, with its version).
std::wstring FaceOf(HWND window) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    std::wstring name = face;
    UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
    if (size) {
        std::vector<char> buffer(size);
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        if (GetOutlineTextMetricsW(dc, size, otm))
            name += L" as " + std::wstring(reinterpret_cast<const wchar_t*>(
                                  buffer.data() + reinterpret_cast<UINT_PTR>(otm->otmpFullName)));
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return name;
}

std::string PageName(int dialog) {
    if (dialog == IDD_ABOUTBOX) return "About box (100)";
    return "page " + std::to_string(dialog - IDD_LICENSE) + " (" + std::to_string(dialog) + ")";
}

std::string ControlName(const DialogItem& item) {
    if (item.id != -1 && item.id != 0xFFFF) return "id " + std::to_string(item.id);
    return "static at " + std::to_string(item.x) + "," + std::to_string(item.y);
}

class TextFit : public DialogHostTest<::testing::Test> {
protected:
    void Check(const LanguageTexts& t, const std::string& where, const std::string& control,
               HWND window, const std::wstring& text) {
        Fit fit;
        if (text.empty() || !Measure(window, text, &fit)) return;
        ++measured_;
        std::wstring missing = MissingCharacters(window, text);
        if (!fit.Fits() || !missing.empty())
            misfits_.push_back({t.name, where, control, text, fit, missing});
    }

    // The dialog manager builds the template hidden; every control with a text is measured, and
    // the confirmation page's status fields with both texts the page puts there.
    void CheckDialog(const LanguageTexts& t, int dialog) {
        SCOPED_TRACE(std::string(t.name) + " " + PageName(dialog));
        const LANGID lang = dialog == IDD_ABOUTBOX ? LANGID(0x0409) : t.lang;
        Dialog parsed;
        HWND dlg = CreatePage(dialog, lang, &parsed);
        ASSERT_NE(dlg, nullptr);
        ASSERT_FALSE(IsWindowVisible(dlg));
        if (dialog != IDD_ABOUTBOX) pageFace_ = FaceOf(dlg);
        const int before = measured_;
        HWND child = GetWindow(dlg, GW_CHILD);
        for (const DialogItem& item : parsed.items) {
            ASSERT_NE(child, nullptr);
            std::vector<std::wstring> texts = {WindowText(child)};
            if (dialog == IDD_CONFIRM &&
                (item.id == IDC_STATUS_STARTUP || item.id == IDC_STATUS_PROGRAMS ||
                 item.id == IDC_STATUS_DESKTOP)) {
                for (UINT id : {IDS_APPLY, IDS_NOT_APPLICABLE}) {
                    auto s = LoadStringExact(GetModuleHandleW(nullptr), id, t.lang);
                    ASSERT_TRUE(s) << "string " << id;
                    texts.push_back(*s);
                }
            }
            for (const std::wstring& text : texts)
                Check(t, PageName(dialog), ControlName(item), child, text);
            child = GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_GT(measured_, before) << "no text measured on this dialog";
        DestroyWindow(dlg);
    }

    // The new-folder dialog is the system's file dialog in the Explorer style with a hook, as the
    // options page opens it; the hook puts IDS_CREATE to IDS_FOLDER_NAME where the program puts
    // them, and the texts are measured once the dialog has laid itself out.
    struct FileDialogRun {
        TextFit* self;
        const LanguageTexts* lang;
        bool measuredIt = false;
    };

    static UINT_PTR CALLBACK FileDialogHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
            auto* run = reinterpret_cast<FileDialogRun*>(ofn->lCustData);
            SetWindowLongPtrW(hook, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(run));
            HWND dlg = GetParent(hook);
            HMODULE self = GetModuleHandleW(nullptr);
            auto text = [&](UINT id) {
                return LoadStringExact(self, id, run->lang->lang).value_or(L"");
            };
            SetWindowTextW(dlg, text(IDS_CREATE_NEW_FOLDER).c_str());
            SetDlgItemTextW(dlg, IDOK, text(IDS_CREATE).c_str());
            SetDlgItemTextW(dlg, stc4, text(IDS_CREATE_IN).c_str());
            SetDlgItemTextW(dlg, stc3, text(IDS_FOLDER_NAME).c_str());
            ShowWindow(GetDlgItem(dlg, stc2), SW_HIDE);
            ShowWindow(GetDlgItem(dlg, cmb1), SW_HIDE);
            // Should the dialog never report that it is ready, it still ends.
            SetTimer(hook, 1, 10000, nullptr);
            return TRUE;
        }
        auto* run = reinterpret_cast<FileDialogRun*>(GetWindowLongPtrW(hook, GWLP_USERDATA));
        if (!run) return 0;
        HWND dlg = GetParent(hook);
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_INITDONE) {
            struct {
                int id;
                const char* name;
            } controls[] = {{IDOK, "IDOK (IDS_CREATE)"},
                            {stc4, "stc4 (IDS_CREATE_IN)"},
                            {stc3, "stc3 (IDS_FOLDER_NAME)"}};
            for (const auto& c : controls) {
                HWND control = GetDlgItem(dlg, c.id);
                if (!control) {
                    ADD_FAILURE() << "the file dialog has no control " << c.name;
                    continue;
                }
                run->self->Check(*run->lang, "new-folder dialog", c.name, control,
                                 WindowText(control));
            }
            run->measuredIt = true;
            PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
        } else if (message == WM_TIMER) {
            KillTimer(hook, 1);
            PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
        }
        return 0;
    }

    void CheckNewFolderDialog(const LanguageTexts& t) {
        SCOPED_TRACE(std::string(t.name) + " new-folder dialog");
        FileDialogRun run{this, &t};
        wchar_t file[MAX_PATH] = {};
        wchar_t dir[MAX_PATH] = {};
        GetWindowsDirectoryW(dir, MAX_PATH);
        static const wchar_t kFilter[] = L"create folder\0*.zzzz\0";
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
        ofn.hwndOwner = host_;
        ofn.hInstance = GetModuleHandleW(nullptr);
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = dir;
        ofn.lpstrDefExt = L"";
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK | OFN_EXPLORER |
                    OFN_ENABLESIZING;
        ofn.lpfnHook = FileDialogHook;
        ofn.lCustData = reinterpret_cast<LPARAM>(&run);
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), 0u) << "the file dialog failed";
        EXPECT_TRUE(run.measuredIt) << "the file dialog never reported itself ready";
    }

    int measured_ = 0;
    std::vector<Misfit> misfits_;
    std::wstring pageFace_;
};

// The languages this run measures: the user's, as the resource lookup would pick it, because the
// fonts Wine gives the file dialog and the About box depend on the locale; the runner starts one
// run per language. Under a language that is none of the seven, all seven.
std::vector<const LanguageTexts*> LanguagesOfThisRun() {
    std::vector<const LanguageTexts*> all;
    for (const LanguageTexts& t : kLanguages) {
        if (t.lang == GetUserDefaultUILanguage()) return {&t};
        all.push_back(&t);
    }
    return all;
}

TEST_F(TextFit, EveryTextFitsItsControlInTheUserLanguage) {
    for (const LanguageTexts* t : LanguagesOfThisRun()) {
        const int before = measured_;
        const size_t first = misfits_.size();
        for (int dialog : {IDD_LICENSE, IDD_OPTIONS, IDD_CONFIRM, IDD_COMPLETE, IDD_UNINSTALL})
            CheckDialog(*t, dialog);
        // The About box exists in English only; every user gets that one.
        CheckDialog(*t, IDD_ABOUTBOX);
        CheckNewFolderDialog(*t);
        std::printf("%s (user interface 0x%04x): %d texts measured, the pages drawn in %s\n",
                    t->name, GetUserDefaultUILanguage(), measured_ - before,
                    Narrow(pageFace_).c_str());
        for (size_t i = first; i < misfits_.size(); ++i)
            misfits_[i].known = IsKnown(*t, misfits_[i]);
        for (const KnownMisfit& k : kKnownMisfits) {
            bool seen = false;
            for (size_t i = first; i < misfits_.size(); ++i)
                seen = seen || (misfits_[i].control == k.control && misfits_[i].text == k.text);
            if (k.lang == t->lang && !seen)
                std::printf("  known misfit no longer seen: %s \"%s\"\n", k.control,
                            Narrow(k.text).c_str());
        }
    }
    if (!misfits_.empty()) {
        std::printf("  %-19s %-20s %-19s %-10s %-10s %-5s %s\n", "language", "dialog", "control",
                    "needs wxh", "room wxh", "known", "text");
        for (const Misfit& m : misfits_) {
            char need[24], have[24];
            std::snprintf(need, sizeof need, "%dx%d", m.fit.needW, m.fit.needH);
            std::snprintf(have, sizeof have, "%dx%d", m.fit.haveW, m.fit.haveH);
            std::printf("  %-19s %-20s %-19s %-10s %-10s %-5s \"%s\"%s%s\n", m.language.c_str(),
                        m.where.c_str(), m.control.c_str(), need, have, m.known ? "yes" : "NO",
                        Narrow(m.text).c_str(), m.missing.empty() ? "" : ", no glyph for ",
                        Narrow(m.missing).c_str());
        }
    }
    for (const Misfit& m : misfits_)
        if (!m.known)
            ADD_FAILURE() << m.language << ", " << m.where << ", " << m.control << ": \""
                          << Narrow(m.text) << "\" needs " << m.fit.needW << "x" << m.fit.needH
                          << " pixels, the control has room for " << m.fit.haveW << "x"
                          << m.fit.haveH
                          << (m.missing.empty() ? ""
                                                : "; no font draws \"" + Narrow(m.missing) + "\"");
}

}  // namespace
}  // namespace qlres
