// The bytes that generated job scripts (bench/pages/generated_jobs.h) print on
// the installed printers, each held as its length and CRC-32 with the time in
// the job header's JobAcct4 line masked: a change to any output byte of these
// jobs fails its row, naming the script and the printer. The rows go through
// the page filters and layouts, both orientations, drawings in bands and a
// watermark; scripts/compare_outputs.sh compares many more jobs between two
// builds, outside the suite.
//
// When a change means to print other bytes: run
//   PD_PRINT_DIGESTS=1 build/tests/host/host_tests --gtest_filter='HostOutputDigests.*'
// which prints every row with the digests this build makes, check with
// scripts/compare_outputs.sh that only the jobs meant to change did, and
// paste the rows over kDigests.
#include "bench/pages/generated_jobs.h"
#include "host/property_pictures.h"
#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

namespace {

struct DigestRow {
    int job;  // the generated job's number
    const char* printer;
    /// The rendering put before the script's first page, as `--render`
    /// would choose it; null plays the script as written.
    const char* render;
    std::uint32_t length;
    std::uint32_t crc;
};

// The manual-duplex rows come last: their jobs tick the printer's
// manual-duplex option, which stays with the printer for the jobs after.
constexpr DigestRow kDigests[] = {
    {72, "Office Laser", nullptr, 6050, 0xD7F7CC95},
    {22, "Office Laser XL", nullptr, 9538, 0x8FB25B4A},
    {111, "Office Laser PS", nullptr, 15847, 0x10CB58EA},
    {65, "Office Laser", nullptr, 32890, 0x97B9C015},
    {108, "Office Laser XL", nullptr, 1085, 0xA4BBC931},
    {185, "Office Laser PS", nullptr, 45628, 0x2A146DE5},
    {23, "Office Laser", nullptr, 45908, 0xAD26B880},
    {34, "Office Laser XL", nullptr, 13385, 0xA288514D},
    {75, "Office Laser PS", nullptr, 16774, 0xF92012E1},
    {67, "Office Laser", nullptr, 267828, 0xB6A5DD10},
    {69, "Office Laser XL", nullptr, 1312, 0x0AD00AB7},
    {74, "Office Laser PS", nullptr, 149581, 0xF6BA25ED},
    {78, "Office Laser", "all", 61976, 0x1626459D},
    {58, "Office Laser XL", nullptr, 556601, 0x27B6DE97},
    {167, "Office Laser PS", nullptr, 126959, 0x83E9EC34},
    {5, "Office Laser PS", nullptr, 53806, 0x89D4896F},
    {187, "Office Laser", nullptr, 529333, 0x82BD8870},
    {90, "Office Laser XL", nullptr, 16245, 0xBED573B1},
    {93, "Office Laser XL", "all", 26982, 0x00FCB4F0},
    {92, "Office Laser PS", nullptr, 213345, 0x4CD07A71},
    {116, "Office Laser", nullptr, 147324, 0x6B926BA9},
    {146, "Office Laser", nullptr, 414311, 0xDCB7F739},
    {51, "Office Laser XL", nullptr, 29642, 0x1D5B1AF3},
};

/// The job file with the time of its JobAcct4 line masked at its length.
std::string withoutStamp(std::string bytes) {
    static constexpr std::string_view kKey = "JobAcct4=";
    constexpr size_t kDigits = 14;  // YYYYMMDDhhmmss
    for (size_t at = bytes.find(kKey); at != std::string::npos; at = bytes.find(kKey, at + 1)) {
        const size_t time = at + kKey.size();
        if (bytes.size() - time >= kDigits &&
            std::all_of(bytes.begin() + time, bytes.begin() + time + kDigits, [](char c) { return c >= '0' && c <= '9'; }))
            bytes.replace(time, kDigits, kDigits, 'X');
    }
    return bytes;
}

std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

/// The script with `render` before its first page.
std::string withRender(const std::string& script, const char* render) {
    const size_t document = script.find("\ndocument ");
    const size_t lineEnd = script.find('\n', document + 1);
    return script.substr(0, lineEnd + 1) + "render " + render + "\n" + script.substr(lineEnd + 1);
}

class HostOutputDigests : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    /// The DEVMODE file the document sheet saves with a watermark chosen on
    /// `printer`, made once a printer.
    std::string watermarkDevmode(const std::string& printer) {
        const std::filesystem::path folder = fRoot.path() / ("watermark " + printer);
        if (!std::filesystem::exists(folder / "devmode.bin")) {
            std::ostringstream out, errors;
            const std::optional<SheetActions> actions =
                readSheetActions(std::string(kSheetsDir) + "/draft-two-watermark.sheet", errors);
            if (!actions) {
                ADD_FAILURE() << errors.str();
                return {};
            }
            EXPECT_EQ(writePropertyPictures(printer, folder.string(), "document", *actions, out, errors), 0)
                << errors.str();
        }
        return (folder / "devmode.bin").string();
    }

    TemporaryRoot fRoot;
};

TEST_F(HostOutputDigests, EachJobPrintsTheBytesItPrintedBefore) {
    const bool print = std::getenv("PD_PRINT_DIGESTS") != nullptr;
    std::ostringstream table;
    for (const DigestRow& row : kDigests) {
        const pages::GeneratedJob job = pages::generatedJob(row.job);
        SCOPED_TRACE(job.name + " on " + row.printer + (row.render ? std::string(", render ") + row.render : ""));
        const std::string script = row.render ? withRender(job.text, row.render) : job.text;
        // Each job in a host of its own, as a user plays it: the rendering a
        // script chooses holds for the process that plays it, and what one
        // job leaves in the process never reaches the next.
        const PlayedJob played =
            playInHostProcess(kHostPath, fRoot.path(), script, row.printer,
                              job.watermark ? watermarkDevmode(row.printer) : std::string());
        ASSERT_EQ(played.exitCode, 0) << played.errors;
        const std::string bytes = withoutStamp(played.bytes);
        char line[160];
        std::snprintf(line, sizeof line, "    {%d, \"%s\", %s, %zu, 0x%08X},\n", row.job, row.printer,
                      row.render ? ("\"" + std::string(row.render) + "\"").c_str() : "nullptr", bytes.size(),
                      crcOf(bytes));
        table << line;
        EXPECT_EQ(bytes.size(), row.length) << "now " << line;
        EXPECT_EQ(crcOf(bytes), row.crc) << "now " << line;
    }
    if (print)
        std::printf("%s", table.str().c_str());
}

}  // namespace
