// Entry point of the demo's resource-only libraries (quillet.dll per language, paxlib*.dll).
// They are linked without the C runtime, so this is all the code they carry.
#include <windows.h>

extern "C" BOOL WINAPI DllEntry(HINSTANCE inst, DWORD reason, LPVOID reserved) {
    (void)inst; (void)reason; (void)reserved;
    return TRUE;
}
