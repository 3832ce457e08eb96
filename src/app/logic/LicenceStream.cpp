#include "app/logic/LicenceStream.h"

#include <cstring>

namespace ql {

void LicenceStream::Begin(const uint8_t* data, uint32_t size) {
    pData = data;
    // A payload beyond 2 GB cannot come out of a 32-bit package; treat it as the largest length
    // the box's signed counts can express rather than let it turn negative.
    nLength = data ? (size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(size)) : 0;
    nPosition = 0;
}

int32_t LicenceStream::NextChunk(uint8_t* buffer, int32_t requested) {
    int32_t left = nLength - nPosition;
    int32_t n = requested < left ? requested : left;
    if (n <= 0 || buffer == nullptr) return 0;
    std::memcpy(buffer, pData + nPosition, static_cast<size_t>(n));
    nPosition += n;
    return n;
}

}  // namespace ql
