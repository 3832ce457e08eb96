// What the installer will make of a package that loads: the default folder and the names it derives
// from Setup.ini, computed by the installer's own code, and the payload contents it takes on
// trust (licence format, the programs' executable headers).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CabFile.h"

namespace cabtool {

// Assumed Program Files folder: the real one is known only on the target system.
constexpr const char kAssumedProgramFiles[] = "C:\\Program Files";

struct Findings {
    std::vector<std::string> names;     // "default folder: ...", "link name: ...", ...
    std::vector<std::string> warnings;  // without the "warning: " prefix
};

// A version the deployment tools can order: one to four numbers of at most five digits, joined
// by dots (1.0.0), as their detection rules compare DisplayVersion.
bool IsDottedVersion(const std::string& v);
constexpr const char kDottedVersion[] = "expected numbers joined by dots, like 1.0.0";

// What the installer holds in memory, by system. It holds every payload whole, in one block of
// address space each; the system's own mappings cut the space into free areas, and no block spans
// two, so one payload meets a lower wall than a sum of them. Measured under Wine 8 with
// `make bench-wall` (bench/wall.sh, bench/results/wall.md): the bytes held in the largest
// package that installed with one payload carrying it all, and with three payloads of a third
// each, rounded down to whole MiB. A large-address-aware process has 4 GB of address space on
// 64-bit Windows; on 32-bit Windows (not booted with /3GB) and on Windows 98 SE, which ignores
// the flag, it has 2 GB, as the same program without the flag has under Wine: the lower figures.
struct HoldLimits {
    uint64_t payload;  // one payload
    uint64_t sum;      // all that are held at once
};
constexpr uint64_t kMiB = 1024 * 1024;
constexpr HoldLimits kHold64 = {1871 * kMiB, 2287 * kMiB};  // 64-bit Windows
constexpr HoldLimits kHold32 = {1055 * kMiB, 1055 * kMiB};  // 32-bit Windows, Windows 98 SE

// The payload bytes the installer holds on the system that needs the most: the five common
// payloads and the larger library and licence pair of one language entry; and the largest single
// payload of any system, by its number (1 to 7).
struct Held {
    uint64_t sum = 0;
    uint32_t largest = 0;
    int largestPayload = 0;
};
Held HeldBytes(const Package& pkg);

// One warning (without the "warning: " prefix) per limit that the held bytes pass on some system
// the installer supports: the largest payload, the sum. None when they fit everywhere.
std::vector<std::string> MemoryWarnings(const Held& held);

// Examines a package that Check accepts, as an installer on a system of ANSI code page acp would
// read it. False with error when the package file cannot be read again.
bool Examine(const Package& pkg, uint32_t acp, Findings& out, std::string& error);

}  // namespace cabtool
