// Bounded string helpers: every operation fits completely or is refused, and a refused one
// changes nothing (CopyStr alone leaves its destination empty, so that no cut copy remains).
#include "base/Str.h"

#include <cstdlib>

namespace ql {

// Length of s, at most cap (the CRT's strnlen is missing from older msvcrt.dll builds).
static size_t BoundedLen(const char* s, size_t cap) {
    size_t n = 0;
    while (n < cap && s[n]) ++n;
    return n;
}

bool CopyStr(char* dst, size_t cap, const char* src) {
    // With cap 0 not even the empty string fits, and dst is left untouched.
    if (cap == 0) return false;
    size_t n = std::strlen(src);
    if (n >= cap) {
        dst[0] = '\0';
        return false;
    }
    // Copying n + 1 bytes brings the NUL along; memmove allows src to overlap dst.
    std::memmove(dst, src, n + 1);
    return true;
}

bool AppendStr(char* dst, size_t cap, const char* src) {
    // A dst with no NUL within cap is refused rather than read beyond its buffer.
    size_t have = BoundedLen(dst, cap);
    if (have >= cap) return false;
    size_t n = std::strlen(src);
    // The NUL needs a byte too: with cap 10 and have 6, at most 3 bytes fit.
    if (n >= cap - have) return false;
    std::memmove(dst + have, src, n + 1);
    return true;
}

bool AppendQuotedIfBlank(char* dst, size_t cap, const char* src) {
    // Quotes are added only when src has a blank; each piece must fit in turn.
    const bool quote = std::strchr(src, ' ') != nullptr;
    return (!quote || AppendStr(dst, cap, "\"")) && AppendStr(dst, cap, src) &&
           (!quote || AppendStr(dst, cap, "\""));
}

bool StrEq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

Str& Str::operator=(Str&& o) noexcept {
    if (this != &o) {
        std::free(m_p);
        m_p = o.m_p;
        m_len = o.m_len;
        m_cap = o.m_cap;
        o.m_p = nullptr;
        o.m_len = o.m_cap = 0;
    }
    return *this;
}

Str::~Str() { std::free(m_p); }

bool Str::Reserve(size_t n) {
    if (n + 1 <= m_cap) return true;
    // Capacity starts at 16 and doubles until it holds n and the NUL: n of 40 goes 16, 32, 64.
    size_t cap = m_cap ? m_cap : 16;
    while (cap < n + 1) {
        // Doubling beyond half of SIZE_MAX would wrap around, so such a request fails.
        if (cap > SIZE_MAX / 2) return false;
        cap *= 2;
    }
    // realloc keeps the old contents; when it fails, m_p stays as it was.
    char* p = static_cast<char*>(std::realloc(m_p, cap));
    if (!p) return false;
    m_p = p;
    m_cap = cap;
    return true;
}

bool Str::Assign(const char* s) { return Assign(s ? s : "", s ? std::strlen(s) : 0); }

bool Str::Assign(const char* s, size_t n) {
    // Text lying in this buffer is moved in place without Reserve, which could move the memory s
    // points into.
    if (m_p && s >= m_p && s < m_p + m_cap) {  // self-assignment of a part
        std::memmove(m_p, s, n);
        m_p[n] = '\0';
        m_len = n;
        return true;
    }
    if (!Reserve(n)) return false;
    std::memcpy(m_p, s, n);
    m_p[n] = '\0';
    m_len = n;
    return true;
}

bool Str::Append(const char* s) { return Append(s ? s : "", s ? std::strlen(s) : 0); }

bool Str::Append(const char* s, size_t n) {
    // Refuses a length whose total with the NUL would overflow size_t.
    if (n > SIZE_MAX - m_len - 1) return false;
    // Text from this buffer is copied first, since Reserve may reallocate and leave s dangling.
    if (m_p && s >= m_p && s < m_p + m_cap) {
        Str copy;
        if (!copy.Assign(s, n)) return false;
        return Append(copy.c_str(), n);
    }
    if (!Reserve(m_len + n)) return false;
    std::memcpy(m_p + m_len, s, n);
    m_len += n;
    m_p[m_len] = '\0';
    return true;
}

}  // namespace ql
