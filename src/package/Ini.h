// A platform-free reader and editor of profile (INI) text with the profile functions' rules:
// section and key names match without regard to case, a missing key gives the default, a value
// is cut to the caller's buffer, and writing a key touches nothing but that key's line.
#pragma once
#include <cstddef>

#include "base/Str.h"

namespace ql {

// Looks up section/key in text[0..size). Copies the value, or def (null counts as ""), into
// buffer[cap], cut to cap - 1 characters and always terminated when cap > 0. Surrounding blanks
// of the value (trailing ones of def) are dropped, then one pair of matching quotes around it;
// a quoted value that exactly fills the buffer loses one more character, as with the platform. Returns true when the key was found. A line without "=" is no entry; there is no
// comment syntax (";K=v" is the key ";K"); a header without "]" is skipped; the first of
// repeated sections and keys wins; a blank section name finds the entries before any header.
bool IniGetString(const char* text, size_t size, const char* section, const char* key,
                  const char* def, char* buffer, size_t cap);

// Makes in out the text with section/key set to value: the first matching entry's value is
// replaced; otherwise the entry is added after the last line of the first matching section, or a
// new section is appended. A null value removes the key's entries, a null key removes the
// whole section. Every other byte stays as it was. New lines use the text's own line ending
// ("\r\n" unless the text uses bare "\n"). False when out cannot grow, or when section is null
// or an empty name.
bool IniSetString(const char* text, size_t size, const char* section, const char* key,
                  const char* value, Str& out);

}  // namespace ql
