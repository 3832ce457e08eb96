// Choosing the language entry from a table of 10,000 entries with the installer's own rules
// (ql::ChooseLanguageEntry): the best case stops at the first entry, the worst reads the table
// twice and takes the last entry.
#include <benchmark/benchmark.h>

#include <vector>

#include "package/PackageFormat.h"

namespace {

constexpr int kEntries = 10000;

// Entries held as their 24 serialized bytes, parsed on each read as the loader parses what it
// reads from the file.
struct TableSource {
    const std::vector<uint8_t>* bytes;
    int32_t pos = 0;
    int32_t Count() const { return kEntries; }
    bool Next(ql::LanguageEntry& e) {
        const uint8_t(&raw)[ql::kLanguageEntrySize] =
            *reinterpret_cast<const uint8_t(*)[ql::kLanguageEntrySize]>(bytes->data() +
                                                                         pos * ql::kLanguageEntrySize);
        ql::ParseEntry(raw, e);
        ++pos;
        return true;
    }
    ql::ChooseStatus Restart() {
        pos = 0;
        return ql::ChooseStatus::Ok;
    }
};

// A table of language ids 100.. that match nothing, with the wanted entry at position `at`
// (-1: none; the fallback pass then reads everything and the last entry is used).
std::vector<uint8_t> Table(int at, uint32_t selector, uint32_t value) {
    std::vector<uint8_t> t(size_t(kEntries) * ql::kLanguageEntrySize);
    for (int i = 0; i < kEntries; ++i) {
        ql::LanguageEntry e;
        e.selector = 1;
        e.matchValue = 100 + uint32_t(i);
        if (i == at) { e.selector = selector; e.matchValue = value; }
        e.library = {uint32_t(i) * 64, 32};
        e.licence = {uint32_t(i) * 64 + 32, 32};
        uint8_t raw[ql::kLanguageEntrySize];
        ql::SerializeEntry(e, raw);
        std::copy(raw, raw + ql::kLanguageEntrySize, t.begin() + size_t(i) * ql::kLanguageEntrySize);
    }
    return t;
}

void Run(benchmark::State& state, const std::vector<uint8_t>& table, int64_t entriesRead) {
    for (auto _ : state) {
        TableSource src{&table};
        ql::LanguageChoice choice;
        auto status = ql::ChooseLanguageEntry(src, 17, 932, choice);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(choice);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * entriesRead);
}

// The system's own language is the last entry: one pass over all 10,000.
void BM_ChooseLanguage_LastMatches(benchmark::State& state) {
    Run(state, Table(kEntries - 1, 1, 17), kEntries);
}
// Nothing fits: first pass, fallback pass, last entry read (20,000 entries read).
void BM_ChooseLanguage_NoneMatches(benchmark::State& state) {
    Run(state, Table(-1, 0, 0), 2 * kEntries);
}
// The code page matches the first entry.
void BM_ChooseLanguage_FirstMatches(benchmark::State& state) {
    Run(state, Table(0, 0, 932), 1);
}

BENCHMARK(BM_ChooseLanguage_LastMatches);
BENCHMARK(BM_ChooseLanguage_NoneMatches);
BENCHMARK(BM_ChooseLanguage_FirstMatches);

}  // namespace
