// The main of a fuzz entry point in the normal build: feeds the entry point
// every file of the folders named on the command line (seed inputs and inputs
// that once broke a reader), so that each test run replays them and a broken
// link of the entry point shows without a fuzzing toolchain.
//
//     replay FOLDER...
//
// Answers 0 when every input ran; a folder that is missing or holds no file
// fails the run, since a replay of nothing would pass unnoticed. An input
// that breaks its reader ends the process as the fuzzer would (a sanitizer
// report or an abort).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as for libFuzzer: only some entry points set up state once.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

/// The regular files of `folder` in name order, so every run feeds the same
/// sequence; empty when the folder cannot be read.
std::vector<fs::path> inputsOf(const fs::path& folder) {
    std::vector<fs::path> inputs;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error))
            inputs.push_back(entry->path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool replay(const fs::path& input) {
    std::ifstream file(input, std::ios::binary);
    if (!file)
        return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return false;
    // A copy of exactly the input's size, so the sanitizers see any read
    // past its end; the entry point never sees a null pointer.
    const auto copy = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(bytes.size(), 1));
    std::copy(bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> inputs = inputsOf(argv[i]);
        if (inputs.empty()) {
            std::fprintf(stderr, "%s: no input to replay\n", argv[i]);
            status = 1;
        }
        for (const fs::path& input : inputs) {
            if (!replay(input)) {
                std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
                status = 1;
            }
        }
        std::printf("%s: %zu inputs replayed\n", argv[i], inputs.size());
    }
    return status;
}
