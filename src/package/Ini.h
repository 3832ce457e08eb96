// A platform-free reader of profile (INI) text with the profile functions' rules: section and
// key names match without regard to case, a missing key gives the default, a value is cut to
// the caller's buffer. The package builder reads Setup.ini with it as the installer will.
#pragma once
#include <cstddef>

namespace ql {

// Looks up section/key in text[0..size). Copies the value, or def (null counts as ""), into
// buffer[cap], cut to cap - 1 characters and always terminated when cap > 0. Surrounding blanks
// of the value (trailing spaces of def, all but its first character) are dropped, then one pair of
// matching quotes around it; a quoted value that exactly fills the buffer loses one more character,
// as with the platform. Returns true when the key was found. A line without "=" is no entry; there
// is no comment syntax
// (";K=v" is the key ";K"); a header without "]" is skipped; the first of repeated sections and
// keys wins; a blank section name finds the entries before any header.
bool IniGetString(const char* text, size_t size, const char* section, const char* key,
                  const char* def, char* buffer, size_t cap);

// The line scanner under the reader, also for the editor of profile text (IniWriter.h) and the
// fake platform's profile files.
namespace ini {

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
    Span name;      // section name or key, blanks trimmed
    size_t eq = 0;  // position of "=" for an entry
};

// Where the first section of that name is: its header line and the end of its body (the start
// of the next section's header, or the end of the text).
struct SectionPos {
    bool found = false;
    Line header;
    size_t bodyEnd = 0;
};

// Blanks (as the profile functions count them) trimmed off both ends of t[b, e).
Span Trim(const char* t, size_t b, size_t e);
// Reads the line starting at pos (pos < size).
Line ReadLine(const char* t, size_t size, size_t pos);
// Names in the file are compared without their surrounding blanks and letter case, and so is
// the caller's.
bool NameIs(const char* t, Span s, const char* name);
SectionPos FindSection(const char* t, size_t size, const char* section);

}  // namespace ini

}  // namespace ql
