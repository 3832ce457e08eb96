// Resources of the frame outside the pages: icons, the About box, the accelerator table and
// the menu that the document template loads.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "ResourceReader.h"
#include "resource.h"

namespace qlres {
namespace {

// The menu, the accelerator table and the About box are compiled under this language only.
constexpr LANGID kEnglish = 0x0409;
// Icon groups are looked up under the neutral language. Since FindExact never falls back, an icon
// group compiled under a specific language would make IconSizes return an empty list.
constexpr LANGID kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
// The six LANGIDs of kLanguages other than English, with the same values as there.
constexpr LANGID kOthers[] = {0x0407, 0x040C, 0x0410, 0x0411, 0x0804, 0x0404};

// The resources are linked into the test executable itself, so the handle of the running module is
// where they are found.
HMODULE Self() { return GetModuleHandleW(nullptr); }

// Width, height and bit count of each image in an icon group (GRPICONDIR).
std::vector<std::tuple<int, int, int>> IconSizes(int id) {
    std::vector<std::tuple<int, int, int>> sizes;
    auto bytes = FindExact(Self(), RT_GROUP_ICON, MAKEINTRESOURCEW(id), kNeutral);
    // The 6-byte GRPICONDIR header holds reserved, type and count words, with the little-endian
    // image count at offset 4. A missing or shorter resource yields an empty list, which fails the
    // equality checks below.
    if (!bytes || bytes->size() < 6) return sizes;
    const unsigned char* p = bytes->data();
    size_t count = p[4] | (p[5] << 8);
    // Each GRPICONDIRENTRY is 14 bytes. For example, two images need 6 + 28 = 34 bytes, and
    // checking this first keeps the loop from reading past the data.
    if (bytes->size() < 6 + 14 * count) return sizes;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = p + 6 + 14 * i;
        // A width or height byte of 0 stands for 256 in this format.
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        // Bytes 6 and 7 of an entry are the bit count. A value of 4 means 16 colours, which is
        // what the test below expects.
        sizes.emplace_back(w, h, e[6] | (e[7] << 8));
    }
    // Tuples sort by width first, so {16,16,4} comes before {32,32,4} whatever order the group
    // lists them in.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

TEST(Icons, ApplicationSmallAndFrameIconsAreSmall16ColourImages) {
    using S = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(IconSizes(IDR_MAINFRAME), (S{{16, 16, 4}, {32, 32, 4}}));
    EXPECT_EQ(IconSizes(IDI_QUILLET_SMALL), (S{{16, 16, 4}}));
    EXPECT_EQ(IconSizes(IDI_FRAME), (S{{16, 16, 4}, {32, 32, 4}}));
}

TEST(Icons, SystemLoadsThemInBothSizes) {
    for (int id : {IDR_MAINFRAME, IDI_FRAME}) {
        for (int size : {16, 32}) {
            // Without LR_SHARED, LoadImageW returns a handle that the caller must destroy, hence
            // the DestroyIcon below. A null handle means the system could not produce that size
            // from the group.
            HANDLE icon = LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0);
            EXPECT_NE(icon, nullptr) << "icon " << id << " at " << size;
            if (icon) DestroyIcon(static_cast<HICON>(icon));
        }
    }
    // The frame registers its class with LoadIcon, which takes the standard size.
    EXPECT_NE(LoadIconW(Self(), MAKEINTRESOURCEW(IDI_FRAME)), nullptr);
}

TEST(AboutBox, EnglishTemplate) {
    auto bytes = FindExact(Self(), RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUTBOX), kEnglish);
    ASSERT_TRUE(bytes);
    auto d = ParseDialog(*bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption, L"About Install");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(d->faceName, L"MS Sans Serif");
    EXPECT_EQ(d->cx, 235);
    EXPECT_EQ(d->cy, 55);
    // Masking tests only that these four bits are set. Other style bits may also be present.
    EXPECT_EQ(d->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
    ASSERT_EQ(d->items.size(), 3u);
    bool icon = false, line = false, ok = false;
    for (const DialogItem& item : d->items) {
        // Coordinates are in dialog units, the same units as the dialog's cx and cy, so every item
        // must end inside the template's size.
        EXPECT_LE(item.x + item.cx, d->cx);
        EXPECT_LE(item.y + item.cy, d->cy);
        if (item.className == L"STATIC" && (item.style & SS_TYPEMASK) == SS_ICON)
            icon = item.text == L"#128";
        if (item.className == L"STATIC" && item.text == L"Installer Version 1.0") line = true;
        if (item.className == L"BUTTON" && item.id == IDOK)
            ok = item.text == L"OK" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    }
    EXPECT_TRUE(icon) << "icon 128";
    EXPECT_TRUE(line) << "version line";
    EXPECT_TRUE(ok) << "default OK button";
}

// Sorting by command, then key, then flags lets the table and the expected list be compared
// whatever their order. operator== lets EXPECT_EQ compare whole vectors.
struct Accel {
    int flags, key, command;
    bool operator<(const Accel& o) const {
        return std::tie(command, key, flags) < std::tie(o.command, o.key, o.flags);
    }
    bool operator==(const Accel& o) const {
        return flags == o.flags && key == o.key && command == o.command;
    }
};

// Raw ACCELTABLEENTRY records: flags, key, command, padding; the last one has 0x80 in flags.
std::vector<Accel> AcceleratorTable(LANGID lang) {
    std::vector<Accel> out;
    auto bytes = FindExact(Self(), RT_ACCELERATOR, MAKEINTRESOURCEW(IDR_MAINFRAME), lang);
    if (!bytes) return out;
    // Each record is 8 bytes. A trailing fragment shorter than 8 bytes is ignored.
    for (size_t at = 0; at + 8 <= bytes->size(); at += 8) {
        const unsigned char* e = bytes->data() + at;
        int flags = e[0] | (e[1] << 8);
        // The end marker 0x80 and FNOINVERT are masked off, so the expected list names only
        // virtual-key and modifier flags, and a difference in FNOINVERT alone goes unnoticed.
        out.push_back({flags & ~(0x80 | FNOINVERT), e[2] | (e[3] << 8), e[4] | (e[5] << 8)});
        // The break comes after the push, so the marked last entry is still part of the table.
        if (flags & 0x80) break;
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Accelerators, KeysOfTheFrame) {
    const int ctrl = FVIRTKEY | FCONTROL, shift = FVIRTKEY | FSHIFT, alt = FVIRTKEY | FALT;
    std::vector<Accel> want = {
        {ctrl, 'N', ID_FILE_NEW},          {ctrl, 'O', ID_FILE_OPEN},
        {ctrl, 'S', ID_FILE_SAVE},         {ctrl, 'Z', ID_EDIT_UNDO},
        {alt, VK_BACK, ID_EDIT_UNDO},      {ctrl, 'X', ID_EDIT_CUT},
        {shift, VK_DELETE, ID_EDIT_CUT},   {ctrl, 'C', ID_EDIT_COPY},
        {ctrl, VK_INSERT, ID_EDIT_COPY},   {ctrl, 'V', ID_EDIT_PASTE},
        {shift, VK_INSERT, ID_EDIT_PASTE}, {FVIRTKEY, VK_F6, ID_NEXT_PANE},
        {shift, VK_F6, ID_PREV_PANE},
    };
    // Sorted with the same operator< as AcceleratorTable, so the equality below checks the
    // contents and not the order of the script.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(AcceleratorTable(kEnglish), want);
}

// Command ids of a standard menu template, popups included.
std::vector<int> MenuCommands(LANGID lang) {
    std::vector<int> ids;
    auto bytes = FindExact(Self(), RT_MENU, MAKEINTRESOURCEW(IDR_MAINFRAME), lang);
    if (!bytes || bytes->size() < 4) return ids;
    const std::vector<unsigned char>& b = *bytes;
    // The menu header is a version word followed by an offset word at bytes 2 and 3. Items begin
    // right after the header plus that offset, which is 4 for an offset of 0.
    size_t at = 4 + (b[2] | (b[3] << 8));
    // Returns -1 for a word that would run past the end. The loop guards keep the reads that
    // matter inside the data.
    auto word = [&](size_t i) { return i + 1 < b.size() ? b[i] | (b[i + 1] << 8) : -1; };
    while (at + 2 <= b.size()) {
        int flags = word(at);
        at += 2;
        // Only normal items have an id word after their flags. Popups have none, and their
        // children follow inline, so walking the items in a flat sequence still collects nested
        // commands. A separator contributes id 0.
        if (!(flags & MF_POPUP)) {
            ids.push_back(word(at));
            at += 2;
        }
        while (at + 1 < b.size() && word(at) != 0) at += 2;  // the item text
        // Steps over the zero word that ends the text.
        at += 2;
    }
    return ids;
}

TEST(Menu, EnglishMenuCarriesTheFileCommandsButNoAbout) {
    std::vector<int> ids = MenuCommands(kEnglish);
    ASSERT_FALSE(ids.empty());
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    // Nothing in the product offers the About box.
    EXPECT_EQ(std::find(ids.begin(), ids.end(), ID_APP_ABOUT), ids.end());
}

TEST(EnglishOnly, MenuAcceleratorsAndAboutExistInNoOtherLanguage) {
    // FindExact does not fall back, so the English copies cannot satisfy these lookups. Each of
    // these languages must have no menu, an empty accelerator table and no About dialog of its
    // own.
    for (LANGID lang : kOthers) {
        EXPECT_FALSE(FindExact(Self(), RT_MENU, MAKEINTRESOURCEW(IDR_MAINFRAME), lang))
            << std::hex << lang;
        EXPECT_TRUE(AcceleratorTable(lang).empty()) << std::hex << lang;
        EXPECT_FALSE(FindExact(Self(), RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUTBOX), lang))
            << std::hex << lang;
    }
}

}  // namespace
}  // namespace qlres
