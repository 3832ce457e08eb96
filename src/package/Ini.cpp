// Profile text reader: one pass over the lines, no allocation.
#include "package/Ini.h"

#include <cstring>

#include "base/Str.h"

namespace ql {
namespace {

// The profile functions take the C locale's white space and the DOS end-of-file mark (^Z) as
// blanks; a stray carriage return is one too, so that names and values never end in one. None
// of these bytes can be the second byte of a double-byte character.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

void CopyCut(const char* src, size_t n, char* buffer, size_t cap) {
    if (cap == 0) return;
    if (n > cap - 1) n = cap - 1;
    std::memcpy(buffer, src, n);
    buffer[n] = '\0';
}

// Copies a value without one pair of matching quotes around it, cut to the buffer. The
// platform copies the text with its closing quote, cut, and then drops the last character:
// when the text alone fills the buffer exactly, that is its own last character.
void CopyValue(const char* v, size_t n, char* buffer, size_t cap) {
    if (n >= 2 && (v[0] == '"' || v[0] == '\'') && v[n - 1] == v[0]) {
        ++v;
        n -= 2;
        if (cap == n + 1 && n > 0) --n;
    }
    CopyCut(v, n, buffer, cap);
}

}  // namespace

namespace ini {

Span Trim(const char* t, size_t b, size_t e) {
    while (b < e && IsBlank(t[b])) ++b;
    while (e > b && IsBlank(t[e - 1])) --e;
    Span s;
    s.begin = b;
    s.end = e;
    return s;
}

Line ReadLine(const char* t, size_t size, size_t pos) {
    Line l;
    l.begin = pos;
    size_t e = pos;
    while (e < size && t[e] != '\n') ++e;
    l.next = e < size ? e + 1 : e;
    if (e > pos && t[e - 1] == '\r') --e;
    l.end = e;
    Span c = Trim(t, pos, e);
    if (c.begin == c.end) {
        l.kind = LineKind::Blank;
    } else if (t[c.begin] == '[') {
        // The name ends at the last "]"; a header without one is skipped, and the lines after
        // it stay in the section before.
        size_t close = c.end;
        for (size_t i = c.end; i > c.begin + 1; --i) {
            if (t[i - 1] == ']') {
                close = i - 1;
                break;
            }
        }
        l.kind = close == c.end ? LineKind::Other : LineKind::Section;
        l.name = Trim(t, c.begin + 1, close);
    } else {
        const void* eq = std::memchr(t + c.begin, '=', c.end - c.begin);
        if (!eq) {
            l.kind = LineKind::Other;
        } else {
            l.kind = LineKind::Entry;
            l.eq = static_cast<size_t>(static_cast<const char*>(eq) - t);
            l.name = Trim(t, c.begin, l.eq);
        }
    }
    return l;
}

bool NameIs(const char* t, Span s, const char* name) {
    Span given = Trim(name, 0, std::strlen(name));
    size_t n = given.end - given.begin;
    if (s.end - s.begin != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (FoldAscii(t[s.begin + i]) != FoldAscii(name[given.begin + i])) return false;
    }
    return true;
}

SectionPos FindSection(const char* t, size_t size, const char* section) {
    SectionPos s;
    // A blank name is the one of the entries before the first header.
    Span given = Trim(section, 0, std::strlen(section));
    if (given.begin == given.end) s.found = true;  // header.next == 0: the body starts at once
    for (size_t pos = 0; pos < size;) {
        Line l = ReadLine(t, size, pos);
        if (l.kind == LineKind::Section) {
            if (s.found) {
                s.bodyEnd = l.begin;
                return s;
            }
            if (NameIs(t, l.name, section)) {
                s.found = true;
                s.header = l;
            }
        }
        pos = l.next;
    }
    s.bodyEnd = size;
    return s;
}

}  // namespace ini

using namespace ini;

bool IniGetString(const char* text, size_t size, const char* section, const char* key,
                  const char* def, char* buffer, size_t cap) {
    if (!def) def = "";
    if (!text) {
        text = "";
        size = 0;
    }
    if (section && key) {
        SectionPos s = FindSection(text, size, section);
        for (size_t pos = s.found ? s.header.next : s.bodyEnd; pos < s.bodyEnd;) {
            Line l = ReadLine(text, size, pos);
            if (l.kind == LineKind::Entry && NameIs(text, l.name, key)) {
                Span v = Trim(text, l.eq + 1, l.end);
                CopyValue(text + v.begin, v.end - v.begin, buffer, cap);
                return true;
            }
            pos = l.next;
        }
    }
    // Spaces that end the default are dropped, all but a first character; then it is copied
    // as a value is.
    size_t n = std::strlen(def);
    while (n > 1 && def[n - 1] == ' ') --n;
    CopyValue(def, n, buffer, cap);
    return false;
}

}  // namespace ql
