/* A DLL planted where a downloaded installer or its temporary copy lies (the downloads folder,
   the temporary folder). It imports only KERNEL32 and, once loaded into any process, leaves a
   marker file named after itself and the loading program in the folder that QL_MARKER_DIR names
   (C:\planted-markers when unset). A marker means that a load by name picked this copy instead
   of the system's. It has no version resource, as a planted DLL would not. */
#include <windows.h>

static void AppendName(char* dst, int cap, const char* path) {
    const char* base = path;
    const char* p;
    int n = lstrlenA(dst);
    for (p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    while (*base && n < cap - 1) dst[n++] = *base++;
    dst[n] = '\0';
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    char dir[MAX_PATH], me[MAX_PATH], exe[MAX_PATH], marker[3 * MAX_PATH];
    HANDLE f;
    DWORD written;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    if (!GetEnvironmentVariableA("QL_MARKER_DIR", dir, sizeof dir))
        lstrcpyA(dir, "C:\\planted-markers");
    CreateDirectoryA(dir, NULL);
    if (!GetModuleFileNameA(self, me, sizeof me)) lstrcpyA(me, "unknown");
    if (!GetModuleFileNameA(NULL, exe, sizeof exe)) lstrcpyA(exe, "unknown");
    lstrcpyA(marker, dir);
    lstrcatA(marker, "\\");
    AppendName(marker, sizeof marker - 8, me);
    lstrcatA(marker, "-by-");
    AppendName(marker, sizeof marker - 8, exe);
    lstrcatA(marker, ".txt");
    f = CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f != INVALID_HANDLE_VALUE) {
        WriteFile(f, me, lstrlenA(me), &written, NULL);
        WriteFile(f, "\r\n", 2, &written, NULL);
        WriteFile(f, exe, lstrlenA(exe), &written, NULL);
        CloseHandle(f);
    }
    return TRUE;
}
