// Arbitrary argument bytes through the command-line parser, in single- and double-byte code
// pages: the folder always fits, is terminated and ends in a backslash, and comes only from a
// single argument that is no switch; refusals leave it empty.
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
    // Switches may stand beside it; the folder comes from the one argument that is no switch.
    size_t plain = 0;
    for (size_t i = 1; i < argv.size(); ++i) {
        const char* p = argv[i];
        const bool flag = p[0] == '-' || p[0] == '/';
        if (!flag || p[1] == 'u' || (p[1] == 'z' && p[2] == '\0')) ++plain;
    }
    if (len != 0 && (plain != 1 || relaunch)) std::abort();
    return 0;
}
