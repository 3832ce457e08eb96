// The registry, under HKEY_LOCAL_MACHINE.
#include "platform/win32/Win32System.h"

#include <cstring>
#include <utility>

#include "platform/win32/Win32Common.h"

namespace ql {

using win32::CapDword;

namespace {

// The one reading of the code a registry function returns.
Status RegStatus(LONG rc) {
    return rc == ERROR_SUCCESS ? Status() : Status::Failure(static_cast<uint32_t>(rc));
}

// What a read's code says: the registry's own "not there" codes are NotFound. A read gives back
// no code, so it is left as the thread's last error, as other calls leave theirs.
RegRead ReadResult(LONG rc) {
    ::SetLastError(static_cast<DWORD>(rc));
    switch (rc) {
    case ERROR_SUCCESS: return RegRead::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_ITEMS: return RegRead::NotFound;
    case ERROR_MORE_DATA: return RegRead::TooLong;
    default: return RegRead::Failed;
    }
}

class Win32RegistryKey : public RegistryKey {
public:
    Win32RegistryKey(ScopedRegKey key, Win32System& sys) : m_key(std::move(key)), m_sys(sys) {}
    Status SetString(const char* name, const char* value) override {
        return Set(name, REG_SZ, value, static_cast<DWORD>(std::strlen(value) + 1));
    }
    Status SetDword(const char* name, uint32_t value) override {
        DWORD v = value;
        return Set(name, REG_DWORD, &v, sizeof v);
    }

private:
    Status Set(const char* name, DWORD type, const void* data, DWORD size) {
        const LONG rc =
            ::RegSetValueExA(m_key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
        m_sys.Log("value written", name, static_cast<uint32_t>(rc));
        return RegStatus(rc);
    }
    ScopedRegKey m_key;
    Win32System& m_sys;
};
}  // namespace

Status Win32System::CreateKeyLM(const char* subkey, std::unique_ptr<RegistryKey>& out) {
    out.reset();
    ScopedRegKey key;
    DWORD disposition = 0;
    LONG rc = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, key.out(), &disposition);
    Log("key written", subkey, static_cast<uint32_t>(rc));
    const Status made = RegStatus(rc);
    if (made) out.reset(new Win32RegistryKey(std::move(key), *this));
    return made;
}

Status Win32System::DeleteKeyLM(const char* subkey) {
    const LONG rc = ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, subkey);
    Log("key removed", subkey, static_cast<uint32_t>(rc));
    return RegStatus(rc);
}

namespace {

// Opens the key for reading its values, the buffer emptied for what follows.
RegRead OpenForQuery(const char* subkey, ScopedRegKey& key, char* buffer, size_t cap) {
    if (cap == 0) return RegRead::TooLong;
    buffer[0] = '\0';
    return ReadResult(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0,
                                      KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, key.out()));
}

}  // namespace

RegRead Win32System::QueryStringLM(const char* subkey, const char* name, char* buffer, size_t cap) {
    ScopedRegKey key;
    RegRead r = OpenForQuery(subkey, key, buffer, cap);
    if (r != RegRead::Ok) return r;
    DWORD type = 0;
    DWORD size = CapDword(cap);
    r = ReadResult(::RegQueryValueExA(key.get(), name, nullptr, &type,
                                      reinterpret_cast<BYTE*>(buffer), &size));
    // A value of another type is told as such even when it would not have fitted.
    if ((r == RegRead::Ok || r == RegRead::TooLong) && type != REG_SZ) r = RegRead::OtherType;
    // The stored bytes need not end in a NUL: add one, or refuse when there is no room.
    if (r == RegRead::Ok && (size == 0 || buffer[size - 1] != '\0')) {
        if (size >= cap)
            r = RegRead::TooLong;
        else
            buffer[size] = '\0';
    }
    if (r != RegRead::Ok) buffer[0] = '\0';
    return r;
}

RegRead Win32System::EnumValueNameLM(const char* subkey, uint32_t index, char* buffer, size_t cap) {
    ScopedRegKey key;
    RegRead r = OpenForQuery(subkey, key, buffer, cap);
    if (r != RegRead::Ok) return r;
    DWORD size = CapDword(cap);
    r = ReadResult(
        ::RegEnumValueA(key.get(), index, buffer, &size, nullptr, nullptr, nullptr, nullptr));
    if (r != RegRead::Ok) buffer[0] = '\0';
    return r;
}

RegRead Win32System::HasSubkeysLM(const char* subkey, bool& any) {
    any = false;
    ScopedRegKey key;
    char name[2];
    RegRead r = OpenForQuery(subkey, key, name, sizeof name);
    if (r != RegRead::Ok) return r;
    r = ReadResult(::RegEnumKeyA(key.get(), 0, name, sizeof name));
    // A name that does not fit still tells that there is one.
    any = r != RegRead::NotFound;
    return r == RegRead::Failed ? r : RegRead::Ok;
}

}  // namespace ql
