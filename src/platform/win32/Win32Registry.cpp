// The registry, under HKEY_LOCAL_MACHINE.
#include "platform/win32/Win32System.h"

#include <cstring>
#include <utility>

#include "platform/win32/Win32Common.h"

namespace ql {

using win32::CapDword;
using win32::RegResult;

namespace {

class Win32RegistryKey : public RegistryKey {
public:
    explicit Win32RegistryKey(ScopedRegKey key) : m_key(std::move(key)) {}
    bool SetString(const char* name, const char* value) override {
        DWORD size = static_cast<DWORD>(std::strlen(value) + 1);
        return RegResult(::RegSetValueExA(m_key.get(), name, 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(value), size));
    }
    bool SetDword(const char* name, uint32_t value) override {
        DWORD v = value;
        return RegResult(::RegSetValueExA(m_key.get(), name, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&v), sizeof v));
    }

private:
    ScopedRegKey m_key;
};
}  // namespace

std::unique_ptr<RegistryKey> Win32System::CreateKeyLM(const char* subkey) {
    ScopedRegKey key;
    DWORD disposition = 0;
    LONG rc = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, key.out(), &disposition);
    if (!RegResult(rc)) return nullptr;
    return std::unique_ptr<RegistryKey>(new Win32RegistryKey(std::move(key)));
}

bool Win32System::DeleteKeyLM(const char* subkey) {
    return RegResult(::RegDeleteKeyA(HKEY_LOCAL_MACHINE, subkey));
}

bool Win32System::QueryStringLM(const char* subkey, const char* name, char* buffer, size_t cap) {
    if (cap == 0) return false;
    buffer[0] = '\0';
    ScopedRegKey key;
    if (!RegResult(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE, key.out())))
        return false;
    DWORD type = 0;
    DWORD size = CapDword(cap);
    LONG rc =
        ::RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (!RegResult(rc)) {
        buffer[0] = '\0';
        return false;
    }
    if (type != REG_SZ) {
        buffer[0] = '\0';
        ::SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    // The stored bytes need not end in a NUL: add one, or refuse when there is no room.
    if (size == 0 || buffer[size - 1] != '\0') {
        if (size >= cap) {
            buffer[0] = '\0';
            ::SetLastError(ERROR_MORE_DATA);
            return false;
        }
        buffer[size] = '\0';
    }
    return true;
}

}  // namespace ql
