#include "wizard/LicenceStream.h"

#include <cstring>

namespace ql {

void LicenceStream::Begin(const uint8_t* data, uint32_t size) {
    this->data = data;
    // The box counts in signed 32-bit numbers: a licence beyond 2 GB (a package's sizes go up to
    // 4 GB, which the large-address-aware process may hold) is cut to the largest length they
    // express rather than let it turn negative.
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
