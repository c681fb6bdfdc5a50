// A printer and a driver directory of a test's own for the font DIMM tests:
// the installed printer opened with full access, the platform services with
// that printer's handle and the driver directory under a fresh state root.
#pragma once

#include "tests/platform/temporary_root.h"
#include "tests/support/test_printer_instance.h"
#include "tests/winnt/test_os_factory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

/// The little-endian word at `at` of `bytes`.
inline WORD le16(const std::vector<BYTE>& bytes, size_t at) {
    return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8);
}

class FontDimmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path driverFolder() const { return fRoot.path() / "driver"; }
    std::u16string driverDirectory() const;
    /// The host file a stored wide path names.
    static std::filesystem::path hostFile(const std::u16string& path);
    static std::vector<BYTE> readFile(const std::filesystem::path& file);
    static void writeFile(const std::filesystem::path& file, const std::vector<BYTE>& bytes);
    /// Gives `folder` the font-support library.
    static void installFontLibrary(const std::filesystem::path& folder);

    TemporaryRoot fRoot;
    TestOSFactory& fFactory = TestOSFactory::make();
    TestPrinterInstance fInstance;
};
