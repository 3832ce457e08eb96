// Field layout of the setup package and the unscrambling loop.
#include "package/PackageFormat.h"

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

// A machine word that may alias the payload's bytes (GCC and Clang both honour the attribute).
typedef size_t __attribute__((may_alias)) AliasWord;

void Unscramble(uint8_t* data, size_t size, uint8_t k) {
    if (k == 0) return;
    // Every byte of the pattern is k, so the result does not depend on byte order. Bytes up to
    // the first word boundary, then aligned words four at a time (a plain loop: a memcpy per
    // word is not inlined at -Os on i686 and costs a call per word), then the tail.
    size_t pattern = k;
    for (size_t shift = 8; shift < 8 * sizeof pattern; shift *= 2) pattern |= pattern << shift;
    size_t i = 0;
    while (i < size && reinterpret_cast<uintptr_t>(data + i) % sizeof(size_t) != 0) {
        data[i] = static_cast<uint8_t>(data[i] ^ k);
        ++i;
    }
    AliasWord* w = reinterpret_cast<AliasWord*>(data + i);
    size_t words = (size - i) / sizeof(size_t);
    size_t j = 0;
    for (; j + 4 <= words; j += 4) {
        w[j] ^= pattern;
        w[j + 1] ^= pattern;
        w[j + 2] ^= pattern;
        w[j + 3] ^= pattern;
    }
    for (; j < words; ++j) w[j] ^= pattern;
    for (i += words * sizeof(size_t); i < size; ++i) data[i] = static_cast<uint8_t>(data[i] ^ k);
}

}  // namespace ql
