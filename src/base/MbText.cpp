// Double-byte-aware scanning of ANSI strings.
#include "base/MbText.h"

#include <cstring>

#include "base/Str.h"

namespace ql {

// A lead byte just before the NUL counts alone, so no scan steps past the terminator.
size_t CharLen(CodePage& sys, const char* s) {
    return (sys.IsDBCSLeadByte(static_cast<unsigned char>(s[0])) && s[1] != '\0') ? 2 : 1;
}

const char* FindLastOf(CodePage& sys, const char* s, const char* set) {
    const char* last = nullptr;
    // Stepping by whole characters keeps p on lead bytes, so a trail byte is never tested against
    // set; the last match wins.
    for (const char* p = s; *p; p += CharLen(sys, p))
        if (CharLen(sys, p) == 1 && std::strchr(set, *p) != nullptr) last = p;
    return last;
}

bool IsForbiddenInFileName(unsigned char c) {
    return c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

bool EndsWithNoCase(CodePage& sys, const char* s, const char* suffix) {
    const size_t len = std::strlen(s), n = std::strlen(suffix);
    if (n > len) return false;
    // Steps whole characters up to where the suffix would start; a double-byte character across
    // that point overshoots. Example: length 5, suffix 2, characters at 0, 1 and 2 (two bytes)
    // give i = 4, not 3, so the result is false.
    size_t i = 0;
    while (i < len - n) i += CharLen(sys, s + i);
    return i == len - n && EqualNoCase(sys, s + i, suffix);
}

bool AddBackslashMb(CodePage& sys, char* path, size_t cap) {
    // -1 means an empty path, which stays empty rather than becoming a lone backslash.
    long last = LastCharOffset(sys, path);
    if (last < 0) return true;
    // A single-byte backslash only: a trail byte 0x5C belongs to its character.
    if (path[last] == '\\' && CharLen(sys, path + last) == 1) return true;
    return AppendStr(path, cap, "\\");
}

long LastCharOffset(CodePage& sys, const char* s) {
    long last = -1;
    for (size_t i = 0; s[i] != '\0'; i += CharLen(sys, s + i)) last = static_cast<long>(i);
    return last;
}

void TrimTrailingMb(CodePage& sys, char* s, const char* chars) {
    // keep is the end of the last character not trimmed; a double-byte character always counts as
    // kept, so its trail byte is never cut.
    size_t keep = 0;
    for (size_t i = 0; s[i] != '\0';) {
        size_t n = CharLen(sys, s + i);
        if (n != 1 || std::strchr(chars, s[i]) == nullptr) keep = i + n;
        i += n;
    }
    s[keep] = '\0';
}

void DropCutLeadByte(CodePage& sys, char* s) {
    long last = LastCharOffset(sys, s);
    // Only a lead byte alone at the end passes this test, since a complete pair would leave its
    // trail byte after last.
    if (last >= 0 && s[last + 1] == '\0' && sys.IsDBCSLeadByte(static_cast<unsigned char>(s[last])))
        s[last] = '\0';
}

bool HasSingleByteChar(CodePage& sys, const char* s, char c) {
    for (size_t i = 0; s[i] != '\0';) {
        size_t n = CharLen(sys, s + i);
        if (n == 1 && s[i] == c) return true;
        i += n;
    }
    return false;
}

bool StartsWithNoCase(CodePage& sys, const char* s, const char* prefix) {
    size_t i = 0;
    while (prefix[i] != '\0') {
        if (s[i] == '\0') return false;
        size_t len = CharLen(sys, s + i);
        // Pairs are compared exactly, as FoldLetter is for single bytes; a prefix ending on a lead
        // byte of s fails here because prefix[i + 1] is the NUL.
        if (len == 2) {
            if (prefix[i] != s[i] || prefix[i + 1] != s[i + 1]) return false;
        } else if (FoldLetter(s[i]) != FoldLetter(prefix[i])) {
            return false;
        }
        i += len;
    }
    return true;
}

bool EqualNoCase(CodePage& sys, const char* a, const char* b) {
    // Equal lengths plus a prefix match mean all of a matched all of b.
    return std::strlen(a) == std::strlen(b) && StartsWithNoCase(sys, a, b);
}

void UnquoteInPlace(CodePage& sys, char* s) {
    if (s[0] != '"') return;
    long last = LastCharOffset(sys, s);
    if (last < 1 || s[last] != '"') return;  // a lone quote encloses nothing
    s[last] = '\0';
    // Example: the string "ab" in quotes has last 3; after the NUL at 3, moving 3 bytes leaves ab
    // and its NUL.
    std::memmove(s, s + 1, static_cast<size_t>(last));  // the rest and its new NUL
}

}  // namespace ql
