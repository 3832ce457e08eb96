/* Small Win32 probe for the hardening run, built twice: with Install.exe's manifest and without.
     probe version          prints "platform major.minor build" as GetVersionExA reports it
     probe load <dll>        LoadLibraryA by plain name; prints "loaded <path>" or "failed <error>"
     probe manifest <exe>    prints the RT_MANIFEST resource with id 1 of <exe>
     probe errtext <code>    prints the system's text for an error code, as FormatMessageA gives it
     probe temp              prints GetTempPathA */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc >= 2 && !strcmp(argv[1], "version")) {
        OSVERSIONINFOA v;
        memset(&v, 0, sizeof v);
        v.dwOSVersionInfoSize = sizeof v;
        if (!GetVersionExA(&v)) return 1;
        printf("%lu %lu.%lu %lu\n", v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion,
               v.dwBuildNumber);
        return 0;
    }
    if (argc >= 3 && !strcmp(argv[1], "load")) {
        HMODULE m = LoadLibraryA(argv[2]);
        char path[MAX_PATH] = "";
        if (!m) {
            printf("failed %lu\n", GetLastError());
            return 1;
        }
        GetModuleFileNameA(m, path, sizeof path);
        printf("loaded %s\n", path);
        return 0;
    }
    if (argc >= 3 && !strcmp(argv[1], "manifest")) {
        HMODULE m = LoadLibraryExA(argv[2], NULL, LOAD_LIBRARY_AS_DATAFILE);
        HRSRC r;
        HGLOBAL g;
        if (!m) {
            printf("cannot open %s: %lu\n", argv[2], GetLastError());
            return 1;
        }
        r = FindResourceA(m, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
        if (!r || !(g = LoadResource(m, r))) {
            printf("no manifest resource 1\n");
            return 1;
        }
        fwrite(LockResource(g), 1, SizeofResource(m, r), stdout);
        return 0;
    }
    if (argc >= 3 && !strcmp(argv[1], "errtext")) {
        char text[512] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                       (DWORD)strtoul(argv[2], NULL, 0), 0, text, sizeof text, NULL);
        _setmode(_fileno(stdout), _O_BINARY); /* the text byte for byte, line breaks included */
        fputs(text, stdout);
        return 0;
    }
    if (argc >= 2 && !strcmp(argv[1], "temp")) {
        char path[1024] = "";
        DWORD n = GetTempPathA(sizeof path, path);
        printf("%lu %s\n", n, path);
        return 0;
    }
    fprintf(stderr, "usage: probe version | load <dll> | manifest <exe> | errtext <code> | temp\n");
    return 2;
}
