// Resolver of the delay-loaded imports (the shell, COM, the common dialogs and controls; see
// delayload/*.def): the first call of such a function lands here through the import thunk,
// which passes the library's delay-import record and the function's slot. The library is
// loaded once, the slot is filled with the function's address and the call goes on to it.
//
// The runtime library's resolver does the same with hooks and notifications this program never
// uses, at 2.5 KB with its tables; this one keeps the program within its size. Unlike that one,
// it does not end the program when a library cannot be loaded (see kFallbacks).
#include <windows.h>

#include <cstring>

#include "platform/win32/Win32System.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The record the linker writes for each delay-loaded library. The addresses in it are relative to
// the image base: binutils writes the newer form only, with bit 0 of the attributes set.
struct DelayImport {
    DWORD attributes;
    DWORD dllName;
    DWORD module;        // HMODULE once loaded
    DWORD addressTable;  // the slots the calls go through
    DWORD nameTable;     // per slot: an ordinal, or the name record of the function
    DWORD boundTable, unloadTable, timeStamp;
};

template <class T>
T* FromRva(DWORD rva) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(&__ImageBase) + rva);
}

// What a function returns when its library or the function itself cannot be had: the result by
// which each reports its own failure, so that the caller's failure handling applies (a shortcut
// is skipped, a folder dialog shows nothing) instead of the program ending part-way through an
// installation. Each stands in for functions of one calling form: same stack bytes, and a failed
// HRESULT or a zero (FALSE, null; nothing for a function without a result).
LONG WINAPI Zero0() { return 0; }
LONG WINAPI Zero4(void*) { return 0; }
LONG WINAPI Zero8(void*, void*) { return 0; }
LONG WINAPI Fail4(void*) { return E_FAIL; }
LONG WINAPI Fail12(void*, void*, void*) { return E_FAIL; }
LONG WINAPI Fail20(void*, void*, void*, void*, void*) { return E_FAIL; }

// The import slot of each function of delayload/*.def, by the name and stack bytes of its line
// there: the import library's symbol for the slot is __imp__<name>@<bytes>, so a name or a count
// that the .def files do not have fails the link. The slot through which a call came is the
// function's key, with no copy of its name kept beside the one the import table has.
#define QL_DELAY_SLOT(name, bytes) \
    extern "C" FARPROC name##Slot __asm__("__imp__" #name "@" #bytes);
QL_DELAY_SLOT(InitCommonControls, 0)
QL_DELAY_SLOT(GetOpenFileNameA, 4)
QL_DELAY_SLOT(CoCreateInstance, 20)
QL_DELAY_SLOT(CoInitialize, 4)
QL_DELAY_SLOT(CoUninitialize, 0)
QL_DELAY_SLOT(SHBrowseForFolderA, 4)
QL_DELAY_SLOT(SHGetMalloc, 4)
QL_DELAY_SLOT(SHGetPathFromIDListA, 8)
QL_DELAY_SLOT(SHGetSpecialFolderLocation, 12)
#undef QL_DELAY_SLOT

// Every function of delayload/*.def by its slot, with its stand-in.
// tests/win/delayload calls each of them through a library that does not exist.
struct Fallback {
    const FARPROC* slot;
    FARPROC standIn;
};
#define QL_STAND_IN(slot, fn) \
    { &slot##Slot, reinterpret_cast<FARPROC>(reinterpret_cast<void*>(fn)) }
const Fallback kFallbacks[] = {
    QL_STAND_IN(InitCommonControls, Zero0),
    QL_STAND_IN(GetOpenFileNameA, Zero4),
    QL_STAND_IN(CoCreateInstance, Fail20),
    QL_STAND_IN(CoInitialize, Fail4),
    QL_STAND_IN(CoUninitialize, Zero0),
    QL_STAND_IN(SHBrowseForFolderA, Zero4),
    QL_STAND_IN(SHGetMalloc, Fail4),
    QL_STAND_IN(SHGetPathFromIDListA, Zero8),
    QL_STAND_IN(SHGetSpecialFolderLocation, Fail12),
};
#undef QL_STAND_IN

// A function without a stand-in ends the program as a missing import does at start, with the
// exception code of the system's own resolver.
constexpr DWORD kProcNotFound = 0xC06D007F;

// The common controls come through the manifest's side-by-side copy, so they are loaded by
// name as the import would have been; the other libraries by their full path in the system
// folder, never from the folder the installer was started from.
// (The names are those of the LIBRARY lines of delayload/*.def.)
HMODULE LoadDelayedLibrary(const char* name) {
    if (std::strcmp(name, "COMCTL32.DLL") == 0) return LoadLibraryA(name);
    return ql::LoadSystemLibrary(name);
}

}  // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(const DelayImport* record, FARPROC* slot) {
    HMODULE* module = FromRva<HMODULE>(record->module);
    if (!*module) *module = LoadDelayedLibrary(FromRva<const char>(record->dllName));
    size_t index = static_cast<size_t>(slot - FromRva<FARPROC>(record->addressTable));
    // Every function of delayload/*.def is imported by name, none by ordinal.
    const char* name =
        FromRva<IMAGE_IMPORT_BY_NAME>(FromRva<DWORD>(record->nameTable)[index])->Name;
    FARPROC fn = *module ? GetProcAddress(*module, name) : nullptr;
    if (fn) {
        *slot = fn;
        return fn;
    }
    // The slot keeps leading here: a later call tries again.
    for (const Fallback& f : kFallbacks)
        if (f.slot == slot) return f.standIn;
    RaiseException(kProcNotFound, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return nullptr;
}
