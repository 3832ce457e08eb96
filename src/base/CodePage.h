// The one thing the ANSI string helpers need to know of the system: which bytes of its code page
// start a double-byte character.
#pragma once
#include <cstdint>

namespace ql {

class CodePage {
public:
    // IsDBCSLeadByte in the ANSI code page.
    virtual bool IsDBCSLeadByte(unsigned char byte) = 0;

protected:
    ~CodePage() = default;
};

// The lead bytes of the double-byte code pages the installer meets (932 Japanese, 936 and 950
// Chinese, 949 Korean), for what has no system to ask: the package builder and the tests' fake.
// Every other code page has none.
bool IsLeadByteOf(uint32_t codePage, unsigned char byte);

}  // namespace ql
