// Resolver of the delay-loaded imports (the shell, COM, the common dialogs and controls; see
// delayload/*.def): the first call of such a function lands here through the import thunk,
// which passes the library's delay-import record and the function's slot. The library is
// loaded once, the slot is filled with the function's address and the call goes on to it.
//
// The runtime library's resolver does the same with hooks and notifications this program never
// uses, at 2.5 KB with its tables; this one keeps the program within its size.
#include <windows.h>

#include <cstring>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The record the linker writes for each delay-loaded library. The addresses in it are relative to
// the image base: binutils writes the newer form only, with bit 0 of the attributes set.
struct DelayImport {
    DWORD attributes;
    DWORD dllName;
    DWORD module;          // HMODULE once loaded
    DWORD addressTable;    // the slots the calls go through
    DWORD nameTable;       // per slot: an ordinal, or the name record of the function
    DWORD boundTable, unloadTable, timeStamp;
};

template <class T>
T* FromRva(DWORD rva) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(&__ImageBase) + rva);
}

// Exception codes of a delay-load failure as the system's own resolver raises them: a missing
// library or function ends the program the way a missing import does at start.
constexpr DWORD kModuleNotFound = 0xC06D007E;
constexpr DWORD kProcNotFound = 0xC06D007F;

// The common controls come through the manifest's side-by-side copy, so they are loaded by
// name as the import would have been; the other libraries by their full path in the system
// folder, never from the folder the installer was started from.
// (The names are those of the LIBRARY lines of delayload/*.def.)
HMODULE LoadSystemLibrary(const char* name) {
    if (std::strcmp(name, "COMCTL32.DLL") == 0) return LoadLibraryA(name);
    char path[MAX_PATH];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    size_t len = std::strlen(name);
    if (n == 0 || n + 1 + len >= MAX_PATH) return nullptr;
    path[n] = '\\';
    std::memcpy(path + n + 1, name, len + 1);
    return LoadLibraryA(path);
}

}  // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(const DelayImport* record, FARPROC* slot) {
    HMODULE* module = FromRva<HMODULE>(record->module);
    if (!*module) {
        *module = LoadSystemLibrary(FromRva<const char>(record->dllName));
        if (!*module) RaiseException(kModuleNotFound, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    size_t index = static_cast<size_t>(slot - FromRva<FARPROC>(record->addressTable));
    DWORD entry = FromRva<DWORD>(record->nameTable)[index];
    const char* name = IMAGE_SNAP_BY_ORDINAL32(entry)
                           ? MAKEINTRESOURCEA(IMAGE_ORDINAL32(entry))
                           : FromRva<IMAGE_IMPORT_BY_NAME>(entry)->Name;
    FARPROC fn = GetProcAddress(*module, name);
    if (!fn) RaiseException(kProcNotFound, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    *slot = fn;
    return fn;
}
