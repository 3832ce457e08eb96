// An editor of profile text that writes as WritePrivateProfileString does: the package builder
// sets Setup.ini's values with it, and the fake platform writes its profile files with it. It
// shares the reader's line scanner, so that what it writes is what the reader finds again.
#pragma once
#include <cstddef>

#include "base/Str.h"

namespace ql {

// Makes in out the text with section/key set to value: the first matching entry's value is
// replaced; otherwise the entry is added after the last line of the first matching section, or a
// new section is appended. A null value removes the key's entries, a null key removes the
// whole section. Every other byte stays as it was. New lines use the text's own line ending
// ("\r\n" unless the text uses bare "\n"). False when out cannot grow, or when section is null
// or an empty name.
// With add, the entry is added after the section's last line even when the key is there already
// (a section written back whole with one line more, as WritePrivateProfileSection does).
bool IniSetString(const char* text, size_t size, const char* section, const char* key,
                  const char* value, Str& out, bool add = false);

}  // namespace ql
