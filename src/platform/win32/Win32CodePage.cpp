// The system's locale and ANSI code page.
#include "platform/win32/Win32System.h"

namespace ql {

uint32_t Win32System::GetSystemDefaultLCID() { return ::GetSystemDefaultLCID(); }

uint32_t Win32System::GetACP() { return ::GetACP(); }

bool Win32System::IsDBCSLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != 0; }

}  // namespace ql
