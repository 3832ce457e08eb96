// The one thing the ANSI string helpers need to know of the system: which bytes of its code page
// start a double-byte character.
#pragma once

namespace ql {

class CodePage {
public:
    virtual ~CodePage() = default;
    // IsDBCSLeadByte in the ANSI code page.
    virtual bool IsDBCSLeadByte(unsigned char byte) = 0;
};

}  // namespace ql
