// Hands the licence text to the rich-text box chunk by chunk: the box asks for up to n bytes at
// a time and the stream ends with the first request that gets none.
#pragma once
#include <cstdint>

namespace ql {

struct LicenceStream {
    const uint8_t* data = nullptr;  // the licence payload (may be null when empty)
    int32_t length = 0;             // total bytes
    int32_t position = 0;           // bytes already handed over

    void Begin(const uint8_t* data, uint32_t size);
    // Copies the next at most `requested` bytes into buffer and returns how many it copied.
    // A negative request, a missing buffer or an exhausted stream deliver 0.
    int32_t NextChunk(uint8_t* buffer, int32_t requested);
};

}  // namespace ql
