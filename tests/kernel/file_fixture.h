// A started kernel runtime with a fresh folder for files.
#pragma once

#include "tests/kernel/runtime_fixture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class KernelFileTest : public KernelRuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A path in the test's folder.
    std::string path(const std::string& name) const;
    static std::vector<std::uint8_t> contents(const std::string& path);
    static void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
    static std::uint64_t sizeOf(const std::string& path);

private:
    std::filesystem::path fFolder;
};
