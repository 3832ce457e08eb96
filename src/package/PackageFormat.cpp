// Field layout of the setup package and the unscrambling loop.
#include "package/PackageFormat.h"

#include <cstring>

namespace ql {

void ParseHeader(const uint8_t (&bytes)[kPackageHeaderSize], PackageHeader& out) {
    out.scrambleWord = ReadLE32(bytes);
    for (int i = 0; i < kCommonPayloadCount; ++i) {
        out.payloads[i].offset = ReadLE32(bytes + 4 + 8 * i);
        out.payloads[i].size = ReadLE32(bytes + 8 + 8 * i);
    }
    out.languageCount = static_cast<int32_t>(ReadLE32(bytes + 44));
}

void SerializeHeader(const PackageHeader& header, uint8_t (&bytes)[kPackageHeaderSize]) {
    WriteLE32(bytes, header.scrambleWord);
    for (int i = 0; i < kCommonPayloadCount; ++i) {
        WriteLE32(bytes + 4 + 8 * i, header.payloads[i].offset);
        WriteLE32(bytes + 8 + 8 * i, header.payloads[i].size);
    }
    WriteLE32(bytes + 44, static_cast<uint32_t>(header.languageCount));
}

void ParseEntry(const uint8_t (&bytes)[kLanguageEntrySize], LanguageEntry& out) {
    out.selector = ReadLE32(bytes);
    out.matchValue = ReadLE32(bytes + 4);
    out.library.offset = ReadLE32(bytes + 8);
    out.library.size = ReadLE32(bytes + 12);
    out.licence.offset = ReadLE32(bytes + 16);
    out.licence.size = ReadLE32(bytes + 20);
}

void SerializeEntry(const LanguageEntry& entry, uint8_t (&bytes)[kLanguageEntrySize]) {
    WriteLE32(bytes, entry.selector);
    WriteLE32(bytes + 4, entry.matchValue);
    WriteLE32(bytes + 8, entry.library.offset);
    WriteLE32(bytes + 12, entry.library.size);
    WriteLE32(bytes + 16, entry.licence.offset);
    WriteLE32(bytes + 20, entry.licence.size);
}

PayloadRef PayloadOf(const PackageHeader& header, const LanguageEntry& entry, int n) {
    if (n >= 1 && n <= kCommonPayloadCount) return header.payloads[n - 1];
    if (n == 6) return entry.library;
    if (n == 7) return entry.licence;
    return PayloadRef();
}

void Unscramble(uint8_t* data, size_t size, uint8_t k) {
    if (k == 0 || size == 0) return;
    // Every byte of the pattern is k, so the result does not depend on byte order; memcpy keeps
    // the word accesses free of alignment and aliasing trouble and compiles to plain moves.
    size_t pattern;
    std::memset(&pattern, k, sizeof pattern);
    size_t i = 0;
    constexpr size_t kBlock = 4 * sizeof(size_t);
    for (; size - i >= kBlock; i += kBlock) {
        size_t w[4];
        std::memcpy(w, data + i, kBlock);
        w[0] ^= pattern;
        w[1] ^= pattern;
        w[2] ^= pattern;
        w[3] ^= pattern;
        std::memcpy(data + i, w, kBlock);
    }
    for (; i < size; ++i) data[i] = static_cast<uint8_t>(data[i] ^ k);
}

}  // namespace ql
