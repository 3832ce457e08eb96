// Byte-string helpers that honour double-byte characters of the ANSI code page, so that a trail
// byte is never taken for a backslash, a quote or a letter of a path.
#pragma once
#include <cstddef>

#include "base/CodePage.h"

namespace ql {

// Length in bytes of the character at s: 2 for a lead byte followed by a byte, otherwise 1 (a
// lead byte before the NUL is a character of its own, as the platform's CharNext steps it).
size_t CharLen(CodePage& sys, const char* s);

// The last single-byte character of s that is one of set, or null; trail bytes never match.
const char* FindLastOf(CodePage& sys, const char* s, const char* set);

// Calls fn(char&) for every single-byte character of s, stepping over double-byte characters.
template <class Fn>
void ForEachSingleByte(CodePage& sys, char* s, Fn fn) {
    for (char* p = s; *p; p += CharLen(sys, p))
        if (CharLen(sys, p) == 1) fn(*p);
}

// True when c may not stand in a file or folder name: a path separator, the drive colon, a
// wildcard, a quote, a redirection or a control character. No trail byte is one of these
// but the backslash and the bar, so callers test single-byte characters only.
bool IsForbiddenInFileName(unsigned char c);

// Appends a backslash unless path already ends in one. A double-byte character whose trail byte
// is 0x5C does not count as a backslash. An empty path stays empty. False (path unchanged) when
// the backslash does not fit in cap.
// (PathAddBackslashA.) Every folder path of the installer goes through this one.
bool AddBackslashMb(CodePage& sys, char* path, size_t cap);

// Offset of the last character of s, or -1 when s is empty. A lead byte followed by the NUL
// counts as a character of its own, as the platform's CharNext steps it.
long LastCharOffset(CodePage& sys, const char* s);

// Cuts single-byte characters found in chars off the end of s; a trail byte never counts.
void TrimTrailingMb(CodePage& sys, char* s, const char* chars);

// Drops a lead byte that ends s without its trail byte (a character cut short), which would
// otherwise take whatever is appended next as its trail byte.
void DropCutLeadByte(CodePage& sys, char* s);

// True when the single-byte character c occurs in s (trail bytes never match).
bool HasSingleByteChar(CodePage& sys, const char* s, char c);

// True when s ends in suffix starting on a character boundary of s, letters compared without
// regard to case (FoldLetter).
bool EndsWithNoCase(CodePage& sys, const char* s, const char* suffix);

// True when s begins with prefix, letters compared without regard to case and the two
// bytes of a double-byte character exactly; the prefix must end on a character boundary of s.
bool StartsWithNoCase(CodePage& sys, const char* s, const char* prefix);
// Equality under the same rules.
bool EqualNoCase(CodePage& sys, const char* a, const char* b);

// Removes a pair of double quotes that encloses the whole string (PathUnquoteSpacesA); a
// closing quote must be a character of its own, not a trail byte.
void UnquoteInPlace(CodePage& sys, char* s);

}  // namespace ql
