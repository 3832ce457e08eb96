// Arbitrary argument bytes through the command-line parser, in single- and double-byte code
// pages: the folder always fits, is terminated and ends in a backslash; refusals leave it empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FakeSystem.h"
#include "wizard/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const uint32_t kAcps[] = {1252, 932, 936, 950};
    ql::FakeSystem sys;
    sys.SetLocale(0x0409, kAcps[data[0] % 4]);

    // The rest splits at NUL bytes into up to three arguments.
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            if (parts.size() == 3) break;
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<const char*> argv = {"Install.exe"};
    for (const std::string& p : parts) argv.push_back(p.c_str());

    char dir[ql::kMaxPath];
    std::memset(dir, 'x', sizeof dir);
    int relaunch = -1;
    bool accepted =
        ql::ParseCommandLine(sys, static_cast<int>(argv.size()), argv.data(), dir, relaunch);
    size_t len = strnlen(dir, sizeof dir);
    if (len >= sizeof dir) std::abort();
    if (relaunch != 0 && relaunch != 1) std::abort();
    if (!accepted && (len != 0 || relaunch != 0)) std::abort();
    if (len != 0 && dir[len - 1] != '\\') std::abort();
    if (len != 0 && (argv.size() != 2 || relaunch)) std::abort();
    return 0;
}
