// Bounded path composition.
#include "base/Path.h"

#include "base/MbText.h"

namespace ql {

bool Path::Assign(const char* s) { return CopyStr(m_s, sizeof m_s, s); }

bool Path::Append(const char* s) { return AppendStr(m_s, sizeof m_s, s); }

bool Path::AddBackslash(CodePage& cp) { return AddBackslashMb(cp, m_s, sizeof m_s); }

bool Path::Join(CodePage& cp, const char* folder, const char* name) {
    if (Assign(folder) && AddBackslash(cp) && Append(name)) return true;
    // Any failing step empties the path, so no half-built path holding only the folder remains.
    m_s[0] = '\0';
    return false;
}

}  // namespace ql
