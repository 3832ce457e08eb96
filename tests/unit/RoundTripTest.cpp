// Every installation that completes can be undone through its registered command, and every one
// that stops leaves nothing its uninstaller cannot remove: thousands of generated packages.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RoundTrip.h"

namespace ql {

TEST(RoundTrip, GeneratedPackagesUninstallCompletely) {
    std::mt19937 random(20261207);
    int failures = 0;
    for (int i = 0; i < 3000 && failures < 5; ++i) {
        std::vector<uint8_t> bytes(64 + random() % 600);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        const std::string problem = RunRoundTripCase(bytes.data(), bytes.size());
        if (!problem.empty()) {
            ++failures;
            ADD_FAILURE() << "case " << i << ": " << problem;
        }
    }
}

}  // namespace ql
