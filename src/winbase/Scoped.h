// Owners of the system's handles: one template, with a traits class per kind saying what the
// empty value is and how one is given back. No handle leaks on an early return.
#pragma once
#include "winbase/WinApi.h"

#include <shlobj.h>

namespace ql {

template <class Traits>
class Scoped {
public:
    using Value = typename Traits::Value;

    Scoped() = default;
    explicit Scoped(Value v) : m_v(v) {}
    ~Scoped() { Close(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    // Moving hands the value on; the one moved from holds nothing.
    Scoped(Scoped&& other) noexcept : m_v(other.release()) {}
    Scoped& operator=(Scoped&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Value get() const { return m_v; }
    Value operator->() const { return m_v; }  // for interface pointers
    bool valid() const { return Traits::Valid(m_v); }
    // Where a function writes a new value; what was held is given back first.
    Value* out() {
        Close();
        return &m_v;
    }
    // Lets go of the value without giving it back: the caller owns it now.
    Value release() {
        Value v = m_v;
        m_v = Value();
        return v;
    }
    // Gives back what is held and holds v instead.
    void reset(Value v = Value()) {
        Close();
        m_v = v;
    }
    // Gives back what is held now; false when the system refused.
    bool Close() {
        Value v = m_v;
        m_v = Value();
        return !Traits::Valid(v) || Traits::Close(v);
    }

private:
    Value m_v = Value();
};

// Null means none, for all kinds but kernel handles.
template <class T>
struct PointerTraits {
    using Value = T;
    static bool Valid(T p) { return p != nullptr; }
};

// Kernel handles: files, mutexes, processes. Both null and INVALID_HANDLE_VALUE mean none.
struct HandleTraits {
    using Value = HANDLE;
    static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE h) { return ::CloseHandle(h) != 0; }
};

struct RegKeyTraits : PointerTraits<HKEY> {
    static bool Close(HKEY k) { return ::RegCloseKey(k) == ERROR_SUCCESS; }
};

template <class Interface>
struct ComTraits : PointerTraits<Interface*> {
    static bool Close(Interface* p) {
        p->Release();
        return true;
    }
};

// Item lists that the shell made go back to the shell's allocator, which before Windows 2000
// need not be the task allocator of COM.
struct ItemListTraits : PointerTraits<LPITEMIDLIST> {
    static bool Close(LPITEMIDLIST p) {
        IMalloc* alloc = nullptr;
        if (FAILED(::SHGetMalloc(&alloc)) || !alloc) return false;
        alloc->Free(p);
        alloc->Release();
        return true;
    }
};

using ScopedHandle = Scoped<HandleTraits>;
using ScopedRegKey = Scoped<RegKeyTraits>;
template <class Interface>
using ScopedCom = Scoped<ComTraits<Interface>>;
using ScopedItemList = Scoped<ItemListTraits>;

// COM on this thread for the object's lifetime; uninitialised only when the start succeeded.
class ScopedCoInit {
public:
    ScopedCoInit() : m_ok(SUCCEEDED(::CoInitialize(nullptr))) {}
    ~ScopedCoInit() {
        if (m_ok) ::CoUninitialize();
    }
    ScopedCoInit(const ScopedCoInit&) = delete;
    ScopedCoInit& operator=(const ScopedCoInit&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

}  // namespace ql
