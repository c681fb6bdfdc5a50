/*
 * Gives each test a folder of its own under the system's temporary directory, made before the base
 * fixture's set-up and removed after its tear-down, with helpers that reach files through the
 * standard library alone.
 */
#include "tests/kernel/file_fixture.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <unistd.h>

void KernelFileTest::SetUp() {
    static std::atomic<int> gCount{0};
    // The process id keeps parallel test processes apart, the counter the tests within one:
    // process 812 gets kernel_files_812_0, then kernel_files_812_1.
    fFolder = std::filesystem::temp_directory_path() /
              ("kernel_files_" + std::to_string(::getpid()) + "_" + std::to_string(gCount++));
    std::filesystem::create_directories(fFolder);
    KernelRuntimeTest::SetUp();
}

void KernelFileTest::TearDown() {
    KernelRuntimeTest::TearDown();
    std::filesystem::remove_all(fFolder);
}

std::string KernelFileTest::path(const std::string& name) const {
    return (fFolder / name).string();
}

std::vector<std::uint8_t> KernelFileTest::contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void KernelFileTest::writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint64_t KernelFileTest::sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A failed query, as for a missing file, gives 0, just as an empty file does.
    return error ? 0 : size;
}
