// A fuzz target's main without libFuzzer: every file named, and every file of every folder
// named, goes through the target once. make coverage runs the targets this way over their seed
// corpora (GCC, which measures them, has no libFuzzer); the verdict is the target's own: a
// failed check aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    bytes.reserve(1);  // as libFuzzer, never a null pointer, even for an empty input
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int inputs = 0, errors = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (!entry.is_regular_file()) continue;
                errors += RunFile(entry.path());
                ++inputs;
            }
        } else {
            errors += RunFile(arg);
            ++inputs;
        }
    }
    // libFuzzer starts from the empty input when a corpus has none: so does the replay.
    static const uint8_t kEmpty[1] = {0};
    if (inputs == 0) LLVMFuzzerTestOneInput(kEmpty, 0);
    std::printf("%d inputs replayed\n", inputs);
    return errors ? 1 : 0;
}
