// The setup package's binary layout, shared by the installer's loader and the package builder so
// that the two can never disagree: field positions, the scramble byte, bound checks and the rules
// that choose a language entry.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ql {

constexpr uint32_t kPackageHeaderSize = 48;
constexpr uint32_t kLanguageEntrySize = 24;
constexpr int kCommonPayloadCount = 5;  // payloads 1 to 5 come from the header

// Subtracted from the header's scrambleWord; the top byte of the difference is the XOR byte.
// Any package builder must use exactly this value.
constexpr uint32_t kScrambleConstant = 0x7A3C19E5u;

// Fallback keys when no entry fits the system: English by language id, or code page 1200.
constexpr uint32_t kFallbackLanguageId = 9;
constexpr uint32_t kFallbackCodePage = 1200;

struct PayloadRef {
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct PackageHeader {
    uint32_t scrambleWord = 0;
    PayloadRef payloads[kCommonPayloadCount];
    int32_t languageCount = 0;
};

// What a language entry's matchValue is: a code page, or (any value but 0) a primary language
// id. The builder writes 1 for the latter.
constexpr uint32_t kSelectCodePage = 0;
constexpr uint32_t kSelectLanguageId = 1;

struct LanguageEntry {
    uint32_t selector = kSelectCodePage;  // kSelectCodePage, or else a primary language id
    uint32_t matchValue = 0;
    PayloadRef library;  // payload 6, quillet.dll
    PayloadRef licence;  // payload 7, the licence text (RTF)
};

// Explicit little-endian access, independent of the host's byte order and alignment.
inline uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void ParseHeader(const uint8_t (&bytes)[kPackageHeaderSize], PackageHeader& out);
void SerializeHeader(const PackageHeader& header, uint8_t (&bytes)[kPackageHeaderSize]);
void ParseEntry(const uint8_t (&bytes)[kLanguageEntrySize], LanguageEntry& out);
void SerializeEntry(const LanguageEntry& entry, uint8_t (&bytes)[kLanguageEntrySize]);

// Payload n (1 to 7) of a header and a chosen entry.
PayloadRef PayloadOf(const PackageHeader& header, const LanguageEntry& entry, int n);

// K = ((scrambleWord - kScrambleConstant) mod 2^32) >> 24.
inline uint8_t ScrambleByte(uint32_t scrambleWord) {
    return static_cast<uint8_t>((scrambleWord - kScrambleConstant) >> 24);
}
// A scrambleWord whose scramble byte is k (the low bits are free; the builder uses zero).
inline uint32_t ScrambleWordFor(uint8_t k) {
    return kScrambleConstant + (static_cast<uint32_t>(k) << 24);
}

// Offset 48 + 24 x count, in 64 bits so that no count can wrap; a count of 0 or less needs the
// header only.
inline uint64_t TableEnd(int32_t languageCount) {
    return languageCount <= 0 ? kPackageHeaderSize
                              : kPackageHeaderSize + static_cast<uint64_t>(kLanguageEntrySize) *
                                                         static_cast<uint64_t>(languageCount);
}
inline bool TableFits(uint64_t fileLength, int32_t languageCount) {
    return fileLength >= TableEnd(languageCount);
}
// True when offset + size lies inside a file of fileLength bytes (computed in 64 bits).
inline bool PayloadInside(uint64_t fileLength, PayloadRef ref) {
    return static_cast<uint64_t>(ref.offset) + ref.size <= fileLength;
}

// First pass: the entry is meant for the system's primary language id or its ANSI code page.
inline bool MatchesSystem(const LanguageEntry& e, uint32_t languageId, uint32_t codePage) {
    return e.selector != kSelectCodePage ? e.matchValue == languageId : e.matchValue == codePage;
}
// Fallback pass: English by language id, or code page 1200.
inline bool MatchesFallback(const LanguageEntry& e) {
    return e.selector != kSelectCodePage ? e.matchValue == kFallbackLanguageId
                                         : e.matchValue == kFallbackCodePage;
}

// XORs every byte of data with k, a machine word at a time.
void Unscramble(uint8_t* data, size_t size, uint8_t k);

enum class LanguagePass { First, Fallback, Last, None };
enum class ChooseStatus { Ok, PackageError, CannotOpen };

struct LanguageChoice {
    LanguageEntry entry;  // all zeros when no entry was read
    LanguagePass pass = LanguagePass::None;
    int32_t index = -1;  // position in the table, -1 when no entry was read
};

// Chooses the language entry as the installer does. Source supplies:
//   int32_t Count()                 languageCount of the header currently read
//   bool Next(LanguageEntry&)       reads the next entry in table order; false on a short read
//   ChooseStatus Restart()          positions at the first entry again (the loader reopens the
//                                   file and checks its header anew)
// The first pass stops at the first entry for the system's language id or code page; otherwise
// the table is read again for English/1200; otherwise the last entry read is used.
template <class Source>
ChooseStatus ChooseLanguageEntry(Source& src, uint32_t languageId, uint32_t codePage,
                                 LanguageChoice& choice) {
    choice = LanguageChoice();
    LanguageEntry e;
    for (int32_t i = 0; i < src.Count(); ++i) {
        if (!src.Next(e)) return ChooseStatus::PackageError;
        if (MatchesSystem(e, languageId, codePage)) {
            choice.entry = e;
            choice.pass = LanguagePass::First;
            choice.index = i;
            return ChooseStatus::Ok;
        }
    }
    ChooseStatus restarted = src.Restart();
    if (restarted != ChooseStatus::Ok) return restarted;
    for (int32_t j = 0; j < src.Count(); ++j) {
        if (!src.Next(e)) return ChooseStatus::PackageError;
        choice.entry = e;
        choice.index = j;
        if (MatchesFallback(e)) {
            choice.pass = LanguagePass::Fallback;
            return ChooseStatus::Ok;
        }
        choice.pass = LanguagePass::Last;
    }
    return ChooseStatus::Ok;
}

}  // namespace ql
