// Bounds-checked readers for the binary resource formats; every read fails instead of running
// past the end, so a broken template shows as a failed parse rather than a crash.
#include "ResourceReader.h"

#include <cstdint>

namespace qlres {
namespace {

// Holds a reference to the byte vector, so that vector must outlive the Reader. Every read checks
// the remaining length before touching a byte, and a false return ends the parse that called it.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    bool Word(WORD& out) {
        // The first test stops the subtraction below from wrapping when pos_ has somehow gone past
        // the end.
        if (pos_ > bytes_.size() || bytes_.size() - pos_ < 2) return false;
        // Little-endian: for bytes 0x34 0x12 the result is 0x1234.
        out = static_cast<WORD>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool Dword(DWORD& out) {
        WORD lo, hi;
        if (!Word(lo) || !Word(hi)) return false;
        out = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    // Reinterprets the word as signed, so 0xFFFF reads as -1. This is how a classic template's
    // control id -1 is kept.
    bool Short(short& out) {
        WORD w;
        if (!Word(w)) return false;
        out = static_cast<short>(w);
        return true;
    }
    // A zero-terminated UTF-16 string.
    bool String(std::wstring& out) {
        out.clear();
        for (;;) {
            WORD c;
            if (!Word(c)) return false;
            if (c == 0) return true;
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    // The "sz_Or_Ord" field: empty, 0xFFFF followed by an ordinal, or a string.
    bool StringOrOrdinal(std::wstring& text, WORD& ordinal) {
        // Reset to 0 so callers can use a nonzero ordinal to mean the field was an ordinal, and
        // zero to mean it was text or empty.
        ordinal = 0;
        WORD first;
        if (!Word(first)) return false;
        if (first == 0xFFFF) {
            text.clear();
            return Word(ordinal);
        }
        // Steps back so the word just read becomes the string's first character. A first word of 0
        // therefore gives empty text.
        pos_ -= 2;
        return String(text);
    }
    bool Skip(size_t n) {
        // Relies on pos_ never exceeding the size, which holds because every advance is checked
        // first.
        if (bytes_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    bool AlignDword() {
        // Alignment is measured from the start of the bytes. For example, pos_ 18 gives a pad of 2
        // and pos_ 20 gives 0.
        size_t pad = (4 - pos_ % 4) % 4;
        if (bytes_.size() - pos_ < pad) return pos_ == bytes_.size();  // last item may end unpadded
        pos_ += pad;
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    const std::vector<unsigned char>& bytes_;
    size_t pos_ = 0;
};

// Maps the predefined control-class ordinals of a dialog template to their upper-case names, so
// tests compare names rather than numbers. Any other ordinal is rendered as "#<n>".
std::wstring ClassName(const std::wstring& text, WORD ordinal) {
    switch (ordinal) {
    case 0: return text;
    case 0x80: return L"BUTTON";
    case 0x81: return L"EDIT";
    case 0x82: return L"STATIC";
    case 0x83: return L"LISTBOX";
    case 0x84: return L"SCROLLBAR";
    case 0x85: return L"COMBOBOX";
    default: return L"#" + std::to_wstring(ordinal);
    }
}

}  // namespace

std::optional<std::vector<unsigned char>> FindExact(HMODULE module, LPCWSTR type, LPCWSTR name,
                                                    LANGID lang) {
    // The language is passed explicitly, so the lookup is for that language id and not for the
    // thread's language.
    HRSRC info = FindResourceExW(module, type, name, lang);
    if (!info) return std::nullopt;
    HGLOBAL handle = LoadResource(module, info);
    DWORD size = SizeofResource(module, info);
    // A failed load leaves handle null, and LockResource is then skipped, giving the same nullopt
    // as a failed lookup.
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return std::nullopt;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // The bytes are copied, so the caller owns its vector and does not depend on the mapped
    // resource. A resource of size zero still comes back as an empty vector rather than nullopt.
    return std::vector<unsigned char>(p, p + size);
}

namespace {
// The 16 entries of the string block that holds `id`; empty when the block is missing or broken.
std::vector<std::wstring> StringBlock(HMODULE module, UINT id, LANGID lang) {
    // String tables are stored in blocks of 16 numbered id/16 + 1. For example, id 130 lives in
    // block 9 as entry 2.
    auto bytes = FindExact(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), lang);
    if (!bytes) return {};
    Reader in(*bytes);
    std::vector<std::wstring> entries(16);
    for (auto& entry : entries) {
        WORD length;
        // Each entry is a length word followed by that many UTF-16 units, with no terminator, and
        // length 0 means no string. Truncated data returns an empty vector, which callers treat
        // the same as a missing block.
        if (!in.Word(length)) return {};
        for (WORD i = 0; i < length; ++i) {
            WORD c;
            if (!in.Word(c)) return {};
            entry.push_back(static_cast<wchar_t>(c));
        }
    }
    return entries;
}
}  // namespace

std::optional<std::wstring> LoadStringExact(HMODULE module, UINT id, LANGID lang) {
    auto entries = StringBlock(module, id, lang);
    if (entries.empty() || entries[id % 16].empty()) return std::nullopt;
    return entries[id % 16];
}

std::vector<UINT> StringIdsInBlock(HMODULE module, UINT id, LANGID lang) {
    std::vector<UINT> ids;
    auto entries = StringBlock(module, id, lang);
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].empty()) ids.push_back(id / 16 * 16 + static_cast<UINT>(i));
    return ids;
}

std::optional<Dialog> ParseDialog(const std::vector<unsigned char>& bytes) {
    Reader in(bytes);
    Dialog d;
    WORD version = 0, signature = 0, count = 0, ordinal = 0;
    // A DLGTEMPLATEEX starts with version 1 and signature 0xFFFF. In a classic DLGTEMPLATE these
    // two words are the low and high halves of the style.
    if (!in.Word(version) || !in.Word(signature)) return std::nullopt;
    d.extended = version == 1 && signature == 0xFFFF;
    if (d.extended) {
        DWORD helpId;
        // The extended header order is help id, extended style, style. The classic header has
        // style first, then extended style.
        if (!in.Dword(helpId) || !in.Dword(d.exStyle) || !in.Dword(d.style)) return std::nullopt;
    } else {
        // Rebuilds the classic style from the two words already read, with the low word first.
        d.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
        if (!in.Dword(d.exStyle)) return std::nullopt;
    }
    if (!in.Word(count) || !in.Short(d.x) || !in.Short(d.y) || !in.Short(d.cx) || !in.Short(d.cy))
        return std::nullopt;
    if (!in.StringOrOrdinal(d.menu, ordinal)) return std::nullopt;
    if (ordinal) d.menu = L"#" + std::to_wstring(ordinal);
    if (!in.StringOrOrdinal(d.className, ordinal)) return std::nullopt;
    if (ordinal) d.className = L"#" + std::to_wstring(ordinal);
    if (!in.String(d.caption)) return std::nullopt;
    // The point size and face name are present only when the style has DS_SETFONT. Without it, the
    // template ends at the caption.
    if (d.style & DS_SETFONT) {
        if (!in.Word(d.pointSize)) return std::nullopt;
        if (d.extended && !in.Skip(4)) return std::nullopt;  // weight, italic, charset
        if (!in.String(d.faceName)) return std::nullopt;
    }
    // Every item begins on a 4-byte boundary, counted from the start of the template.
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        if (!in.AlignDword()) return std::nullopt;
        if (d.extended) {
            DWORD helpId, id;
            if (!in.Dword(helpId) || !in.Dword(item.exStyle) || !in.Dword(item.style))
                return std::nullopt;
            if (!in.Short(item.x) || !in.Short(item.y) || !in.Short(item.cx) ||
                !in.Short(item.cy) || !in.Dword(id))
                return std::nullopt;
            // The extended id is a full DWORD. The classic id is read as a signed 16-bit value, so
            // -1 reads as -1 there too.
            item.id = static_cast<int>(id);
        } else {
            short id;
            if (!in.Dword(item.style) || !in.Dword(item.exStyle) || !in.Short(item.x) ||
                !in.Short(item.y) || !in.Short(item.cx) || !in.Short(item.cy) || !in.Short(id))
                return std::nullopt;
            item.id = id;
        }
        std::wstring text;
        if (!in.StringOrOrdinal(text, ordinal)) return std::nullopt;
        // Stores the class by its predefined name, or as written, so callers compare against names
        // like "STATIC".
        item.className = ClassName(text, ordinal);
        if (!in.StringOrOrdinal(item.text, ordinal)) return std::nullopt;
        if (ordinal) item.text = L"#" + std::to_wstring(ordinal);
        WORD extra;
        // The creation-data word gives a byte count, and that many bytes are skipped.
        if (!in.Word(extra) || !in.Skip(extra)) return std::nullopt;
        d.items.push_back(item);
    }
    // Only the padding of the last item may follow.
    if (!in.AlignDword() || !in.AtEnd()) return std::nullopt;
    return d;
}

// Two calls: the first gets the byte count in UTF-8, the second fills a string of exactly that
// size. With an explicit input length no terminator is written, so the string has no trailing
// zero.
std::string Narrow(const std::wstring& text) {
    // An empty input returns at once, before any conversion call.
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                        nullptr);
    return out;
}

}  // namespace qlres
