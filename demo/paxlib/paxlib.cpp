// The demo's stand-in for the two platform helper libraries: paxlib9x.dll for Windows 98 SE and
// paxlibnt.dll for the NT family. Each exports one function that names its variant.
#include <windows.h>

#ifndef PAXLIB_VARIANT
#error PAXLIB_VARIANT must name the variant
#endif

extern "C" __declspec(dllexport) const char* __stdcall PaxlibVariant() { return PAXLIB_VARIANT; }

extern "C" BOOL WINAPI DllEntry(HINSTANCE inst, DWORD reason, LPVOID reserved) {
    (void)inst; (void)reason; (void)reserved;
    return TRUE;
}
