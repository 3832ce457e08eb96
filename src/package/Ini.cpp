// Profile text engine: one pass over the lines, no allocation except for the edited copy.
#include "package/Ini.h"

#include <cstring>

namespace ql {
namespace {

// The profile functions take the C locale's white space and the DOS end-of-file mark (^Z) as
// blanks; a stray carriage return is one too, so that names and values never end in one. None
// of these bytes can be the second byte of a double-byte character.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A byte range of the text.
struct Span {
    size_t begin = 0;
    size_t end = 0;
};

// There is no comment syntax: a line starting with ";" is an entry like any other when it
// holds "=" (its key then starts with ";"), which no lookup of an ordinary key matches.
enum class LineKind { Blank, Section, Entry, Other };

// One line: [begin, end) is its content without the line break, next is where the following
// line starts.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
    LineKind kind = LineKind::Blank;
    Span name;   // section name or key, blanks trimmed
    size_t eq = 0;  // position of "=" for an entry
};

Span Trim(const char* t, size_t b, size_t e) {
    while (b < e && IsBlank(t[b])) ++b;
    while (e > b && IsBlank(t[e - 1])) --e;
    Span s;
    s.begin = b;
    s.end = e;
    return s;
}

// Reads the line starting at pos (pos < size).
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
            if (t[i - 1] == ']') { close = i - 1; break; }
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

// Names in the file are compared without their surrounding blanks, and so is the caller's.
bool NameIs(const char* t, Span s, const char* name) {
    Span given = Trim(name, 0, std::strlen(name));
    size_t n = given.end - given.begin;
    if (s.end - s.begin != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(t[s.begin + i]) != Lower(name[given.begin + i])) return false;
    }
    return true;
}

// Where the first section of that name is: its header line and the end of its body (the start
// of the next section's header, or the end of the text).
struct SectionPos {
    bool found = false;
    Line header;
    size_t bodyEnd = 0;
};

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

const char* LineBreakOf(const char* t, size_t size) {
    const void* nl = std::memchr(t, '\n', size);
    if (!nl) return "\r\n";
    size_t i = static_cast<size_t>(static_cast<const char*>(nl) - t);
    return (i > 0 && t[i - 1] == '\r') ? "\r\n" : "\n";
}

// What completes the last line of text[0..size): just "\n" after a lone "\r".
const char* LineEnd(const char* t, size_t size, const char* eol) {
    return (size > 0 && t[size - 1] == '\r') ? "\n" : eol;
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

// Length of value up to its first line break: a value never starts a new line of the file.
size_t OneLineLength(const char* value) {
    size_t n = 0;
    while (value[n] && value[n] != '\r' && value[n] != '\n') ++n;
    return n;
}

// A name that could not be found again once written is refused: empty or blank, with a line
// break, "]" in a section name, "=" in a key, or a key that would read as a section header.
bool IsValidName(const char* name, bool isSection) {
    if (!name) return false;
    Span s = Trim(name, 0, std::strlen(name));
    if (s.begin == s.end) return false;
    if (!isSection && name[s.begin] == '[') return false;
    for (const char* p = name; *p; ++p) {
        if (*p == '\r' || *p == '\n') return false;
        if (isSection && *p == ']') return false;
        if (!isSection && *p == '=') return false;
    }
    return true;
}

}  // namespace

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
    // Blanks that end the default are dropped, all but a first character; then it is copied
    // as a value is.
    size_t n = std::strlen(def);
    while (n > 1 && def[n - 1] == ' ') --n;
    CopyValue(def, n, buffer, cap);
    return false;
}

bool IniSetString(const char* text, size_t size, const char* section, const char* key,
                  const char* value, Str& out) {
    out.Clear();
    if (!text) {
        text = "";
        size = 0;
    }
    if (!IsValidName(section, true) || (key && !IsValidName(key, false))) return false;
    const char* eol = LineBreakOf(text, size);
    SectionPos s = FindSection(text, size, section);

    if (!key) {  // remove the section
        if (!s.found) return out.Append(text, size);
        return out.Append(text, s.header.begin) &&
               out.Append(text + s.bodyEnd, size - s.bodyEnd);
    }

    if (!value) {  // remove the key's entries, keep everything else
        if (!s.found) return out.Append(text, size);
        size_t copied = 0;
        for (size_t pos = s.header.next; pos < s.bodyEnd;) {
            Line l = ReadLine(text, size, pos);
            if (l.kind == LineKind::Entry && NameIs(text, l.name, key)) {
                if (!out.Append(text + copied, l.begin - copied)) return false;
                copied = l.next;
            }
            pos = l.next;
        }
        return out.Append(text + copied, size - copied);
    }

    size_t valueLen = OneLineLength(value);
    if (!s.found) {
        if (!out.Append(text, size)) return false;
        if (size > 0 && text[size - 1] != '\n' && !out.Append(LineEnd(text, size, eol)))
            return false;
        return out.Append("[") && out.Append(section) && out.Append("]") && out.Append(eol) &&
               out.Append(key) && out.Append("=") && out.Append(value, valueLen) &&
               out.Append(eol);
    }

    Line last = s.header;  // last line of the section with content
    for (size_t pos = s.header.next; pos < s.bodyEnd;) {
        Line l = ReadLine(text, size, pos);
        if (l.kind == LineKind::Entry && NameIs(text, l.name, key)) {
            // Replace what follows "=" up to the line break; the key keeps its spelling.
            return out.Append(text, l.eq + 1) && out.Append(value, valueLen) &&
                   out.Append(text + l.end, size - l.end);
        }
        if (l.kind != LineKind::Blank) last = l;
        pos = l.next;
    }
    // The last line of the text may lack its line break.
    bool unterminated = last.next == 0 || text[last.next - 1] != '\n';
    return out.Append(text, last.next) &&
           (!unterminated || out.Append(LineEnd(text, last.next, eol))) &&
           out.Append(key) && out.Append("=") && out.Append(value, valueLen) &&
           out.Append(eol) && out.Append(text + last.next, size - last.next);
}

}  // namespace ql
