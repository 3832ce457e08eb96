// A path in a MAX_PATH buffer whose every edit says whether it fit: a path that does not fit is
// refused, never cut, since a cut path can name another file.
#pragma once
#include <cstddef>

#include "base/CodePage.h"
#include "base/Str.h"

namespace ql {

class Path {
public:
    Path() { m_s[0] = '\0'; }

    // False, leaving the path empty, when s does not fit.
    bool Assign(const char* s);
    // False, leaving the path unchanged, when s does not fit.
    bool Append(const char* s);
    // A backslash unless the path ends in one; a trail byte 0x5C is no backslash. An empty path
    // stays empty. False (unchanged) when it does not fit.
    bool AddBackslash(CodePage& cp);
    // folder, a backslash unless it ends in one, then name. False, leaving the path empty, when
    // the whole does not fit.
    bool Join(CodePage& cp, const char* folder, const char* name);

    const char* c_str() const { return m_s; }
    bool empty() const { return m_s[0] == '\0'; }
    // For a platform call that fills the buffer; it must leave a NUL-terminated string.
    char* buffer() { return m_s; }
    static constexpr size_t capacity() { return kMaxPath; }

private:
    char m_s[kMaxPath];
};

}  // namespace ql
