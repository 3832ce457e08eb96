// Install, then uninstall through the registered command, for a case made from the input bytes;
// any file, link or key left behind, or anything else touched, is a crash.
#include <cstdio>
#include <cstdlib>

#include "RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = ql::RunRoundTripCase(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "round trip broken: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
