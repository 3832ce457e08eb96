// Unscrambling a payload in place against copying the same buffer with memcpy: the loader XORs
// every payload byte once, so its cost should stay close to one pass over memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "package/PackageFormat.h"

namespace {

std::vector<uint8_t> Filled(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 2463534242u;
    for (auto& b : v) {
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return v;
}

void BM_Unscramble(benchmark::State& state) {
    auto buf = Filled(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        ql::Unscramble(buf.data(), buf.size(), 0xA5);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The same number of bytes read and written as the in-place XOR: one read and one write pass.
void BM_Memcpy(benchmark::State& state) {
    auto src = Filled(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// 64 KiB stays in cache; 16 MiB is a payload that goes through memory.
BENCHMARK(BM_Unscramble)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(BM_Memcpy)->Arg(64 << 10)->Arg(16 << 20);

}  // namespace
