#include "package/IniWriter.h"

#include <cstring>

#include "package/Ini.h"

namespace ql {
namespace {

using namespace ini;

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

bool IniSetString(const char* text, size_t size, const char* section, const char* key,
                  const char* value, Str& out, bool add) {
    out = Str();
    if (!text) {
        text = "";
        size = 0;
    }
    if (!IsValidName(section, true) || (key && !IsValidName(key, false))) return false;
    const char* eol = LineBreakOf(text, size);
    SectionPos s = FindSection(text, size, section);

    if (!key) {  // remove the section
        if (!s.found) return out.Append(text, size);
        return out.Append(text, s.header.begin) && out.Append(text + s.bodyEnd, size - s.bodyEnd);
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
               out.Append(key) && out.Append("=") && out.Append(value, valueLen) && out.Append(eol);
    }

    Line last = s.header;  // last line of the section with content
    for (size_t pos = s.header.next; pos < s.bodyEnd;) {
        Line l = ReadLine(text, size, pos);
        if (!add && l.kind == LineKind::Entry && NameIs(text, l.name, key)) {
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
           (!unterminated || out.Append(LineEnd(text, last.next, eol))) && out.Append(key) &&
           out.Append("=") && out.Append(value, valueLen) && out.Append(eol) &&
           out.Append(text + last.next, size - last.next);
}

}  // namespace ql
