// Allocation without the C++ runtime's throwing operator new (the product is built without
// exceptions, and the throwing path would pull in a large part of the runtime): malloc and free,
// and a null result that callers check.
#include <cstdlib>
#include <new>

// The tag object of the nothrow forms, which the C++ runtime would otherwise bring (the program
// links no C++ runtime at all).
namespace std {
extern const nothrow_t nothrow;
const nothrow_t nothrow{};
}  // namespace std

void* operator new(std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// A pure virtual call can only come from a bug; end at once rather than link the runtime's
// terminate handler.
extern "C" void __cxa_pure_virtual() { std::abort(); }
