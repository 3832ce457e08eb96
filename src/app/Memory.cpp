// Allocation without the C++ runtime (the product is built without exceptions, and the runtime's
// throwing path would pull in a large part of it). One policy for the whole program: plain new
// never returns null, since the compiler takes that for granted; when memory runs out it says so
// and ends the program. An allocation whose failure the program handles itself (a payload buffer,
// whose size comes from the package) asks with the nothrow form and checks the result.
#include <windows.h>

#include <cstdlib>
#include <new>

// The tag object of the nothrow forms, which the C++ runtime would otherwise bring (the program
// links no C++ runtime at all).
namespace std {
extern const nothrow_t nothrow;
const nothrow_t nothrow{};
}  // namespace std

namespace {

void* Allocate(std::size_t n) noexcept { return std::malloc(n ? n : 1); }

// Nothing can go on without the memory asked for: the user is told in the system's own words
// (in the user's language; nothing here needs the heap), and the program ends with the system's
// code for it, where it stands, as it would if it were ended by force.
[[noreturn]] void OutOfMemory() {
    char buffer[256];
    const char* text = buffer;
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                        ERROR_NOT_ENOUGH_MEMORY, 0, buffer, sizeof buffer, nullptr))
        text = "Not enough memory.";
    MessageBoxA(nullptr, text, "Install", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    ExitProcess(ERROR_NOT_ENOUGH_MEMORY);
}

void* AllocateOrEnd(std::size_t n) {
    void* p = Allocate(n);
    if (!p) OutOfMemory();
    return p;
}

}  // namespace

// The array and sized forms do exactly what the plain forms do.
void* operator new(std::size_t n) { return AllocateOrEnd(n); }
void* operator new[](std::size_t n) { return AllocateOrEnd(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// A pure virtual call can only come from a bug; end at once rather than link the runtime's
// terminate handler.
extern "C" void __cxa_pure_virtual() { std::abort(); }
