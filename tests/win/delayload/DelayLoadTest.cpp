// Install.exe's delay-load resolver, asked for every function of src/app/delayload/*.def from a
// library that does not exist and from one that lacks it: what it gives returns the result by
// which the function reports its failure and leaves the stack as it found it, so the caller's
// failure handling applies instead of the program ending part-way.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;
extern "C" FARPROC WINAPI __delayLoadHelper2(const void* record, FARPROC* slot);

namespace {

// Each function of the .def files (delay_functions.inc, made by CMake) with its stack bytes and
// its import slot in the delay-load libraries, by which the resolver knows it.
#define QL_DELAY_FUNCTION(name, bytes) \
    extern "C" FARPROC name##Slot __asm__("__imp__" #name "@" #bytes);
#include "delay_functions.inc"
#undef QL_DELAY_FUNCTION

struct DelayFunction {
    const char* name;
    unsigned bytes;
    FARPROC* slot;
};
#define QL_DELAY_FUNCTION(name, bytes) {#name, bytes, &name##Slot},
const DelayFunction kFunctions[] = {
#include "delay_functions.inc"
};
#undef QL_DELAY_FUNCTION

// How each reports its failure: a failed HRESULT, a zero (FALSE or null), or nothing.
enum class Failure { Hresult, Zero, None };
Failure ExpectedFailure(const std::string& name) {
    if (name == "CoCreateInstance" || name == "CoInitialize" || name == "SHGetMalloc" ||
        name == "SHGetSpecialFolderLocation")
        return Failure::Hresult;
    if (name == "GetOpenFileNameA" || name == "SHBrowseForFolderA" ||
        name == "SHGetPathFromIDListA")
        return Failure::Zero;
    if (name == "InitCommonControls" || name == "CoUninitialize") return Failure::None;
    ADD_FAILURE() << name << ": how does it report a failure?";
    return Failure::None;
}

// Calls fn with bytes of zero arguments as the import thunk would; stackMoved is how far the stack
// pointer is off afterwards (0 when fn popped exactly its arguments, as stdcall does).
long CallWithZeros(FARPROC fn, unsigned bytes, long& stackMoved) {
    long result, moved;
    __asm__ volatile(
        "mov %%esp, %%esi\n\t"
        "sub %%ecx, %%esp\n\t"
        "mov %%esp, %%edi\n\t"
        "shr $2, %%ecx\n\t"
        "xor %%eax, %%eax\n\t"
        "cld\n\t"
        "rep stosl\n\t"
        "call *%%ebx\n\t"
        "mov %%esp, %%edx\n\t"
        "sub %%esi, %%edx\n\t"
        "mov %%esi, %%esp\n\t"
        : "=a"(result), "=d"(moved), "+c"(bytes)
        : "b"(fn)
        : "esi", "edi", "memory", "cc");
    stackMoved = moved;
    return result;
}

DWORD Rva(const void* p) {
    return static_cast<DWORD>(static_cast<const char*>(p) -
                              reinterpret_cast<const char*>(&__ImageBase));
}

// One library's delay-import record with one function, as the linker writes it.
struct Record {
    DWORD attributes = 1, dllName = 0, module = 0, addressTable = 0, nameTable = 0, bound = 0,
          unload = 0, timeStamp = 0;
};

void ExpectStandIns(const char* library) {
    for (const DelayFunction& f : kFunctions) {
        static HMODULE module;
        static DWORD nameEntry;
        static char byName[64];  // IMAGE_IMPORT_BY_NAME: hint, then the name
        module = nullptr;
        const FARPROC before = *f.slot;  // the library's thunk, which calls the resolver
        std::memset(byName, 0, sizeof byName);
        std::strcpy(byName + 2, f.name);
        nameEntry = Rva(byName);
        static char dll[32];
        std::strcpy(dll, library);
        Record r;
        r.dllName = Rva(dll);
        r.module = Rva(&module);
        r.addressTable = Rva(f.slot);
        r.nameTable = Rva(&nameEntry);

        FARPROC fn = __delayLoadHelper2(&r, f.slot);
        ASSERT_NE(fn, nullptr) << f.name;
        EXPECT_EQ(*f.slot, before) << f.name << ": the slot keeps leading to the resolver";
        long moved = 1;
        const long result = CallWithZeros(fn, f.bytes, moved);
        EXPECT_EQ(moved, 0) << f.name << " left the stack " << moved << " bytes off";
        switch (ExpectedFailure(f.name)) {
        case Failure::Hresult: EXPECT_LT(result, 0) << f.name; break;
        case Failure::Zero: EXPECT_EQ(result, 0) << f.name; break;
        case Failure::None: break;
        }
    }
}

TEST(DelayLoad, EveryFunctionOfAMissingLibraryGivesItsFailureResult) {
    ASSERT_GE(sizeof kFunctions / sizeof kFunctions[0], 9u);
    ExpectStandIns("QLMISSING.DLL");
}

TEST(DelayLoad, EveryFunctionMissingFromItsLibraryGivesItsFailureResult) {
    ExpectStandIns("VERSION.DLL");  // a system library that has none of them
}

}  // namespace
