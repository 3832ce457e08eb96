#include "app/logic/LicenceStream.h"

#include <cstring>

namespace ql {

void LicenceStream::Begin(const uint8_t* data, uint32_t size) {
    this->data = data;
    // A payload beyond 2 GB cannot come out of a 32-bit package; treat it as the largest length
    // the box's signed counts can express rather than let it turn negative.
    length = data ? (size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(size)) : 0;
    position = 0;
}

int32_t LicenceStream::NextChunk(uint8_t* buffer, int32_t requested) {
    int32_t left = length - position;
    int32_t n = requested < left ? requested : left;
    if (n <= 0 || buffer == nullptr) return 0;
    std::memcpy(buffer, data + position, static_cast<size_t>(n));
    position += n;
    return n;
}

}  // namespace ql
