// A program made as the installer is (its own entry point and allocation, no C++ runtime) that
// asks plain new for more than a 32-bit process can ever have.
#include <windows.h>

#include <cstddef>

namespace {
char* volatile g_block;  // kept, so that the allocation cannot be left out
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::size_t kTooMuch = 0x7FFFFFF0;
    g_block = new char[kTooMuch];
    g_block[0] = 1;  // reached only when new came back: with null, this faults
    return 0;
}
