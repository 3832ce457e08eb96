// Unscrambling against memcpy in the build that ships: 32-bit, the product's compiler flags and
// C runtime, run under Wine. Prints one line of key=value pairs, medians of the repetitions:
//   unscramble_<size>_gbs, memcpy_<size>_gbs for 64 KiB (in cache) and 16 MiB (through memory).
// usage: unscramble_i686.exe [repetitions]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "package/PackageFormat.h"

namespace {

double Now() {
    static LARGE_INTEGER freq;
    if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(freq.QuadPart);
}

void Fill(std::vector<uint8_t>& v) {
    uint32_t x = 2463534242u;
    for (auto& b : v) {
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
}

// Bytes per second of one kind of pass, over about 0.2 s of passes.
template <class F>
double Rate(size_t n, F pass) {
    pass();  // warm: pages touched, caches filled
    size_t passes = 0;
    double t0 = Now(), t = t0;
    do {
        pass();
        ++passes;
        t = Now();
    } while (t - t0 < 0.2);
    return double(n) * double(passes) / (t - t0);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = argc > 1 ? std::atoi(argv[1]) : 7;
    if (reps < 1) reps = 1;
    const size_t sizes[] = {64u << 10, 16u << 20};
    const char* names[] = {"64k", "16m"};
    for (int s = 0; s < 2; ++s) {
        size_t n = sizes[s];
        std::vector<uint8_t> buf(n), src(n), dst(n);
        Fill(buf);
        Fill(src);
        // volatile: the compiler may not drop or merge passes over the same bytes
        volatile uint8_t k = 0xA5;
        std::vector<double> u, m;
        for (int r = 0; r < reps; ++r) {
            u.push_back(Rate(n, [&] { ql::Unscramble(buf.data(), n, k); }));
            m.push_back(Rate(n, [&] { std::memcpy(dst.data(), src.data(), n); }));
        }
        std::printf("%sunscramble_%s_gbs=%.3f memcpy_%s_gbs=%.3f", s ? " " : "", names[s],
                    Median(u) / 1e9, names[s], Median(m) / 1e9);
        if (buf[n / 2] == dst[n / 3] + 1) std::printf(" ");  // keeps both buffers live
    }
    std::printf("\n");
    return 0;
}
