// The package format helpers: documented field positions, scramble byte, overflow-free bound
// checks and the unscrambling loop against a byte-by-byte reference.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "package/PackageFormat.h"

using namespace ql;

namespace {
// Writes v little-endian, low byte first: 0x01020304 is stored as the bytes 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

TEST(PackageFormat, FieldsAreReadLittleEndianAtTheirDocumentedOffsets) {
    uint8_t h[48];
    // Word i is 0x01020304 × (i + 1). Word 0 is the scramble word, and words 1 to 10 are five
    // offset/size pairs, so payloads[4] reads words 9 and 10 (×10 and ×11).
    for (int i = 0; i < 12; ++i) Put32(h + 4 * i, 0x01020304u * static_cast<uint32_t>(i + 1));
    // Word 11 is the language count; 0xFFFFFFFE must come back as -2.
    Put32(h + 44, 0xFFFFFFFEu);
    PackageHeader hdr;
    ParseHeader(h, hdr);
    EXPECT_EQ(hdr.scrambleWord, 0x01020304u);
    EXPECT_EQ(hdr.payloads[0].offset, 0x01020304u * 2);
    EXPECT_EQ(hdr.payloads[0].size, 0x01020304u * 3);
    EXPECT_EQ(hdr.payloads[4].offset, 0x01020304u * 10);
    EXPECT_EQ(hdr.payloads[4].size, 0x01020304u * 11);
    EXPECT_EQ(hdr.languageCount, -2);  // the count is signed

    // Serializing the parsed header must give back the same 48 bytes, so parsing and serializing
    // agree on every offset.
    uint8_t back[48];
    SerializeHeader(hdr, back);
    EXPECT_EQ(0, std::memcmp(h, back, 48));

    uint8_t e[24];
    // The entry's six words are selector, match value, then library and licence offset/size.
    // Values with the top bit set must survive both ways unchanged.
    const uint32_t v[6] = {0, 936, 0x11, 0x22, 0x80000000u, 0xFFFFFFFFu};
    for (int i = 0; i < 6; ++i) Put32(e + 4 * i, v[i]);
    LanguageEntry entry;
    ParseEntry(e, entry);
    EXPECT_EQ(entry.selector, 0u);
    EXPECT_EQ(entry.matchValue, 936u);
    EXPECT_EQ(entry.library.offset, 0x11u);
    EXPECT_EQ(entry.library.size, 0x22u);
    EXPECT_EQ(entry.licence.offset, 0x80000000u);
    EXPECT_EQ(entry.licence.size, 0xFFFFFFFFu);
    uint8_t eback[24];
    SerializeEntry(entry, eback);
    EXPECT_EQ(0, std::memcmp(e, eback, 24));
}

TEST(PackageFormat, ScrambleByteIsTopByteOfTheWrappedDifference) {
    // ScrambleByte is the top byte of (word - kScrambleConstant), taken modulo 2^32. Adding
    // 0x00FFFFFF still gives 0, adding 0x01000000 gives 1, and subtracting 1 wraps to 0xFFFFFFFF,
    // giving 0xFF.
    EXPECT_EQ(ScrambleByte(kScrambleConstant), 0);  // K = 0
    EXPECT_EQ(ScrambleByte(kScrambleConstant + 0x00FFFFFFu), 0);
    EXPECT_EQ(ScrambleByte(kScrambleConstant + 0x01000000u), 1);
    EXPECT_EQ(ScrambleByte(kScrambleConstant - 1), 0xFF);  // wraps below zero
    EXPECT_EQ(ScrambleByte(0), static_cast<uint8_t>((0u - kScrambleConstant) >> 24));
    // ScrambleWordFor must produce a word that gives back every one of the 256 byte values.
    for (unsigned k = 0; k < 256; ++k)
        EXPECT_EQ(ScrambleByte(ScrambleWordFor(static_cast<uint8_t>(k))), k);
}

TEST(PackageFormat, BoundsAreCheckedWithoutWrapping) {
    // PayloadInside(fileSize, {offset, size}) passes when offset + size ≤ fileSize without 32-bit
    // wrap. 0xFFFFFFFF + 2 would be 1 in 32 bits, yet it is refused.
    EXPECT_TRUE(PayloadInside(100, {90, 10}));   // ends exactly at the end
    EXPECT_FALSE(PayloadInside(100, {91, 10}));  // one byte beyond
    EXPECT_TRUE(PayloadInside(100, {100, 0}));
    EXPECT_FALSE(PayloadInside(100, {0xFFFFFFFFu, 2}));  // wraps to 1 in 32 bits
    EXPECT_FALSE(PayloadInside(100, {2, 0xFFFFFFFFu}));
    // Both fields at their maximum sum to exactly 0x1FFFFFFFE, so the check needs a wider sum than
    // 32 bits.
    EXPECT_TRUE(PayloadInside(0x1FFFFFFFEull, {0xFFFFFFFFu, 0xFFFFFFFFu}));

    // TableFits needs the 48-byte header plus 24 bytes per entry. Zero and negative counts need
    // only the header, and one entry needs 72 bytes.
    EXPECT_TRUE(TableFits(48, 0));
    EXPECT_TRUE(TableFits(48, -1));
    EXPECT_TRUE(TableFits(48, INT32_MIN));
    EXPECT_TRUE(TableFits(72, 1));
    EXPECT_FALSE(TableFits(71, 1));
    EXPECT_FALSE(TableFits(0xFFFFFFFFull, INT32_MAX));  // 48 + 24 x (2^31 - 1) needs 64 bits
    EXPECT_TRUE(TableFits(48 + 24ull * INT32_MAX, INT32_MAX));
    // 24 x 178956971 wraps to a small number in 32 bits; it must not pass.
    EXPECT_FALSE(TableFits(1000, 178956971));
}

TEST(PackageFormat, UnscrambleMatchesByteWiseXorAtEveryLengthAndAlignment) {
    // The pattern i × 37 + 11 makes neighbouring bytes differ, so a byte handled twice or skipped
    // shows.
    std::vector<uint8_t> plain(300);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 37 + 11);
    // Every start from 0 to 8 and every length up to 140 - start is tried. Bytes outside [start,
    // start + len) must keep their plain value.
    for (size_t start = 0; start < 9; ++start) {
        for (size_t len = 0; len + start <= 140; ++len) {
            std::vector<uint8_t> buf = plain;
            Unscramble(buf.data() + start, len, 0xA7);
            for (size_t i = 0; i < buf.size(); ++i) {
                uint8_t want = (i >= start && i < start + len) ? plain[i] ^ 0xA7 : plain[i];
                ASSERT_EQ(buf[i], want) << "start " << start << " len " << len << " at " << i;
            }
        }
    }
    // Key 0 must leave the data unchanged.
    std::vector<uint8_t> same = plain;
    Unscramble(same.data(), same.size(), 0);
    EXPECT_EQ(same, plain);
}

namespace {
// Hands out entries in order. Count is kept apart from the vector so a count larger than the table
// can be tried, and restarts records each reread.
struct VectorSource {
    std::vector<LanguageEntry> entries;
    int32_t count;
    size_t next = 0;
    int restarts = 0;
    int32_t Count() const { return count; }
    bool Next(LanguageEntry& e) {
        if (next >= entries.size()) return false;
        e = entries[next++];
        return true;
    }
    ChooseStatus Restart() {
        ++restarts;
        next = 0;
        return ChooseStatus::Ok;
    }
};
// The library field is {value, selector}, so the entry that was returned can be recognised.
LanguageEntry Entry(uint32_t selector, uint32_t value) {
    LanguageEntry e;
    e.selector = selector;
    e.matchValue = value;
    e.library = {value, selector};
    return e;
}
}  // namespace

// With language id 17 and code page 932, entry 0 is code page 17 and entry 1 is language id 932,
// so neither matches. Entry 2, with selector 5 and id 17, is taken with next = 3.
TEST(PackageFormat, LanguageChoiceStopsEarlyAndReadsTheTableAgainOnlyForTheFallback) {
    // A code page entry matches only with selector 0, a language id only with selector != 0.
    VectorSource src{{Entry(0, 17), Entry(2, 932), Entry(5, 17), Entry(0, 932)}, 4};
    LanguageChoice c;
    ASSERT_EQ(ChooseLanguageEntry(src, 17, 932, c), ChooseStatus::Ok);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.pass, LanguagePass::First);
    EXPECT_EQ(src.next, 3u);  // the entry after the chosen one is never read
    EXPECT_EQ(src.restarts, 0);

    // Nothing matches id 17 or code page 932. After one restart, entry 2 (code page 1200) comes
    // before the English entry 3. Entry 1 holds 1200 as a language id, which does not count.
    VectorSource fb{{Entry(0, 9), Entry(1, 1200), Entry(0, 1200), Entry(1, 9)}, 4};
    ASSERT_EQ(ChooseLanguageEntry(fb, 17, 932, c), ChooseStatus::Ok);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.pass, LanguagePass::Fallback);
    EXPECT_EQ(fb.restarts, 1);

    // No first or fallback match, so the last entry, index 2, is taken.
    VectorSource none{{Entry(1, 7), Entry(1, 12), Entry(0, 1252)}, 3};
    ASSERT_EQ(ChooseLanguageEntry(none, 17, 932, c), ChooseStatus::Ok);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.pass, LanguagePass::Last);
    EXPECT_EQ(c.entry.matchValue, 1252u);

    // A negative count with no entries gives index -1 and an empty library.
    VectorSource empty{{}, -5};
    ASSERT_EQ(ChooseLanguageEntry(empty, 9, 1252, c), ChooseStatus::Ok);
    EXPECT_EQ(c.index, -1);
    EXPECT_EQ(c.entry.library.size, 0u);

    // The count promises two entries, but Next fails after one, which is a package error.
    VectorSource shortTable{{Entry(1, 7)}, 2};  // the count promises more than there is
    EXPECT_EQ(ChooseLanguageEntry(shortTable, 9, 1252, c), ChooseStatus::PackageError);
}
