// Small owned string and bounded C-string helpers for product code, which avoids <string>
// (it costs about 200 KB in a statically linked 32-bit executable).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ql {

// The platform's MAX_PATH: every path buffer of the installer holds this many bytes with the NUL.
constexpr size_t kMaxPath = 260;

// Copies src into dst[cap]. Returns false, leaving dst empty, when src does not fit:
// a path is never silently cut.
bool CopyStr(char* dst, size_t cap, const char* src);
// Appends src to the NUL-terminated string in dst[cap]; false (dst unchanged) when it does not fit.
bool AppendStr(char* dst, size_t cap, const char* src);
// Appends src enclosed in double quotes when it contains a blank (PathQuoteSpacesA), as a
// command line needs it; false when it does not fit (no blank is ever a trail byte).
bool AppendQuotedIfBlank(char* dst, size_t cap, const char* src);
// Byte for byte equal, letter case included.
bool StrEq(const char* a, const char* b);

// The letters A-Z as a-z and every other byte as it is: for switches and keywords.
constexpr char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A single-byte character as the file system and the registry fold names: a-z, and the letters
// 0xE0-0xFE of the Western code page (the division sign 0xF7 aside), as their capitals. In the
// double-byte code pages the installer meets, those bytes start a double-byte character and
// never come here.
constexpr char FoldLetter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (u >= 0xE0 && u != 0xF7 && u != 0xFF)
               ? static_cast<char>(u - 0x20)
               : c;
}

// A growable, always NUL-terminated byte string (the frame's folder string, registry key names).
class Str {
public:
    Str() = default;
    Str(const char* s) { Assign(s); }
    Str(const Str& o) { Assign(o.c_str()); }
    Str& operator=(const Str& o) {
        if (this != &o) Assign(o.c_str());
        return *this;
    }
    Str(Str&& o) noexcept : m_p(o.m_p), m_len(o.m_len), m_cap(o.m_cap) {
        o.m_p = nullptr;
        o.m_len = o.m_cap = 0;
    }
    Str& operator=(Str&& o) noexcept;
    ~Str();

    bool Assign(const char* s);
    bool Assign(const char* s, size_t n);
    bool Append(const char* s);
    bool Append(const char* s, size_t n);

    const char* c_str() const { return m_p ? m_p : ""; }
    size_t size() const { return m_len; }
    bool empty() const { return m_len == 0; }
    bool operator==(const char* s) const { return StrEq(c_str(), s ? s : ""); }

private:
    bool Reserve(size_t n);
    char* m_p = nullptr;
    size_t m_len = 0;
    size_t m_cap = 0;
};

}  // namespace ql
