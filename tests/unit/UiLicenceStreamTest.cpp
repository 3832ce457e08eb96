// The licence text reaches the rich-text box in the chunks the box asks for, whole and once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "wizard/LicenceStream.h"

namespace ql {
namespace {

// Drains the stream the way the rich-text box does: request after request of `chunk` bytes
// until one delivers nothing. Returns the sizes of the deliveries, the final 0 included.
std::vector<int32_t> Drain(LicenceStream& s, int32_t chunk, std::string& got) {
    std::vector<int32_t> sizes;
    std::vector<uint8_t> buf(static_cast<size_t>(chunk > 0 ? chunk : 1) + 8, 0xEE);
    for (int guard = 0; guard < 10000; ++guard) {
        std::fill(buf.begin(), buf.end(), 0xEE);
        int32_t n = s.NextChunk(buf.data(), chunk);
        sizes.push_back(n);
        if (n == 0) break;
        got.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
        // Nothing beyond the delivered bytes was written.
        EXPECT_EQ(buf[static_cast<size_t>(n)], 0xEE);
    }
    return sizes;
}

std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>('a' + i % 26);
    return v;
}

// Whole chunks, then the remainder, then one empty delivery (also after an exact multiple); a
// short payload in one call. Once ended, the stream stays ended.
TEST(UiLicenceStream, ChunksThenTheRemainderThenOneEmptyDelivery) {
    const struct {
        size_t size;
        int32_t chunk;
        std::vector<int32_t> sizes;
    } cases[] = {
        {4096 * 3, 4096, {4096, 4096, 4096, 0}}, {100, 4096, {100, 0}}, {10, 4, {4, 4, 2, 0}}};
    LicenceStream s;
    for (const auto& c : cases) {
        std::vector<uint8_t> text = Bytes(c.size);
        s.Begin(text.data(), static_cast<uint32_t>(text.size()));
        std::string got;
        EXPECT_EQ(Drain(s, c.chunk, got), c.sizes) << c.size;
        EXPECT_EQ(got, std::string(text.begin(), text.end()));
        uint8_t b[4];
        EXPECT_EQ(s.NextChunk(b, 4), 0);
    }

    // The box may change its request size from call to call.
    std::vector<uint8_t> text = Bytes(10);
    s.Begin(text.data(), 10);
    uint8_t b[16];
    EXPECT_EQ(s.NextChunk(b, 3), 3);
    EXPECT_EQ(s.NextChunk(b, 16), 7);
    EXPECT_EQ(std::memcmp(b, "defghij", 7), 0);
    EXPECT_EQ(s.NextChunk(b, 16), 0);
}

TEST(UiLicenceStream, EmptyOrMissingPayloadDeliversNothing) {
    LicenceStream s;
    s.Begin(nullptr, 0);  // uninstall mode: no package loaded
    uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(s.NextChunk(b, 8), 0);
    EXPECT_EQ(b[0], 1);

    // A null buffer with a size is still no text.
    s.Begin(nullptr, 50);
    EXPECT_EQ(s.NextChunk(b, 8), 0);

    std::vector<uint8_t> text = Bytes(5);
    s.Begin(text.data(), 0);
    EXPECT_EQ(s.NextChunk(b, 8), 0);
}

TEST(UiLicenceStream, OddRequestsNeverCopyOrMoveBackwards) {
    std::vector<uint8_t> text = Bytes(20);
    LicenceStream s;
    s.Begin(text.data(), 20);
    uint8_t b[32];
    EXPECT_EQ(s.NextChunk(b, 0), 0);
    EXPECT_EQ(s.NextChunk(b, -5), 0);  // a negative count must not become a huge copy
    EXPECT_EQ(s.NextChunk(nullptr, 8), 0);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(s.NextChunk(b, 32), 20);
    EXPECT_EQ(b[0], 'a');

    // Starting again rewinds: a second load shows the whole text again.
    s.Begin(text.data(), 20);
    EXPECT_EQ(s.NextChunk(b, 32), 20);
}

}  // namespace
}  // namespace ql
