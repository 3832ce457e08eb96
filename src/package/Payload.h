// One payload of the setup package as held in memory: an owned, unscrambled byte buffer.
#pragma once
#include <cstdint>
#include <cstdlib>

namespace ql {

constexpr int kPayloadCount = 7;

// Payload n (1 to 7) is element n - 1 of an array of these.
struct PackagePayload {
    uint8_t* pData = nullptr;  // malloc'ed; null when not loaded
    uint32_t nSize = 0;

    PackagePayload() = default;
    PackagePayload(const PackagePayload&) = delete;
    PackagePayload& operator=(const PackagePayload&) = delete;
    ~PackagePayload() { Release(); }
    void Release() { std::free(pData); pData = nullptr; nSize = 0; }
};

// Installed names of payloads 1 to 6, in the order the installation writes them.
extern const char* const kPayloadFileNames[6];

}  // namespace ql
