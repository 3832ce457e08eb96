// Fuzzes the setup package reader: the input is the package file beside the installer, loaded
// through the in-memory system, and parsed again with the format helpers alone. Both must agree
// on what a successful load returns. Seeds: corpus/fuzz_package (a tiny valid package).
#include <cstdint>
#include <cstring>
#include <string>

#include "FakeSystem.h"
#include "package/PackageFormat.h"
#include "package/PackageLoader.h"

using namespace ql;

namespace {

// The language table straight from the input bytes.
struct BytesSource {
    const uint8_t* data;
    size_t size;
    int32_t count;
    size_t next = 0;
    int32_t Count() const { return count; }
    bool Next(LanguageEntry& e) {
        uint64_t at = kPackageHeaderSize + static_cast<uint64_t>(next) * kLanguageEntrySize;
        if (at + kLanguageEntrySize > size) return false;
        uint8_t b[kLanguageEntrySize];
        std::memcpy(b, data + at, sizeof b);
        ParseEntry(b, e);
        ++next;
        return true;
    }
    ChooseStatus Restart() {
        next = 0;
        return ChooseStatus::Ok;
    }
};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The locale follows from the size so that one input file is one package, unchanged.
    static const uint32_t kLocales[][2] = {
        {0x0409, 1252}, {0x0411, 932}, {0x0804, 936}, {0x0404, 950}};
    const uint32_t* locale = kLocales[size % 4];
    const bool win98se = (size / 4) % 2 == 1;

    FakeSystem sys;
    sys.SetLocale(locale[0], locale[1]);
    sys.AddFile("C:\\Setup\\Install.cab", std::string(reinterpret_cast<const char*>(data), size));
    PackagePayload payloads[kPayloadCount];
    Str folder;
    const bool loaded = LoadSetupPackage(sys, win98se, payloads, folder);

    Check(sys.messages.size() == (loaded ? 0u : 1u));
    Check(sys.waitCursorBegins == 1 && sys.waitCursorEnds == 1);
    Check(sys.ListUnder("C:\\TEMP").empty());
    if (!loaded) {
        Check(folder.empty());
        return 0;
    }

    // What the format helpers alone say about the same bytes.
    Check(size >= kPackageHeaderSize);
    uint8_t hb[kPackageHeaderSize];
    std::memcpy(hb, data, sizeof hb);
    PackageHeader header;
    ParseHeader(hb, header);
    Check(TableFits(size, header.languageCount));
    BytesSource src{data, size, header.languageCount};
    LanguageChoice choice;
    Check(ChooseLanguageEntry(src, locale[0] & 0x3FF, locale[1], choice) == ChooseStatus::Ok);
    const uint8_t k = ScrambleByte(header.scrambleWord);
    for (int n = 1; n <= kPayloadCount; ++n) {
        PayloadRef ref = PayloadOf(header, choice.entry, n);
        const PackagePayload& p = payloads[n - 1];
        Check(p.pData != nullptr && p.nSize == ref.size && ref.size > 0);
        Check(PayloadInside(size, ref));
        for (uint32_t i = 0; i < ref.size; ++i)
            Check(p.pData[i] == static_cast<uint8_t>(data[ref.offset + i] ^ k));
    }
    Check(!folder.empty() && folder.size() < kMaxPath);
    return 0;
}
