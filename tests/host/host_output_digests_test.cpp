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
    {72, "Office Laser", nullptr, 41092, 0x34A054BD},
    {22, "Office Laser XL", nullptr, 31710, 0x5371CB7A},
    {111, "Office Laser PS", nullptr, 16945, 0x3F25D3BA},
    {65, "Office Laser", nullptr, 1097, 0x46A9A815},
    {108, "Office Laser XL", nullptr, 32406, 0xC9EE15C6},
    {185, "Office Laser PS", nullptr, 280702, 0x9AA2DAAA},
    {23, "Office Laser", nullptr, 60643, 0xF18754FD},
    {34, "Office Laser XL", nullptr, 7233, 0x728774EF},
    {75, "Office Laser PS", nullptr, 248236, 0x605A6F44},
    {67, "Office Laser", nullptr, 468967, 0xE036AF1D},
    {69, "Office Laser XL", nullptr, 7842, 0xD08DEBA7},
    {74, "Office Laser PS", nullptr, 394614, 0x6C5755E1},
    {78, "Office Laser", "all", 301837, 0xA52D7749},
    {58, "Office Laser XL", nullptr, 131755, 0x0328F684},
    {167, "Office Laser PS", nullptr, 220413, 0x5F461B53},
    {5, "Office Laser PS", nullptr, 53760, 0x3542CFB7},
    {187, "Office Laser", nullptr, 780238, 0x35F8BCF2},
    {90, "Office Laser XL", nullptr, 283577, 0x3C7B03F1},
    {93, "Office Laser XL", "all", 6974, 0xE1BA9798},
    {92, "Office Laser PS", nullptr, 247890, 0x6D96DC6D},
    {116, "Office Laser", nullptr, 109487, 0xE83C749A},
    {146, "Office Laser", nullptr, 11447, 0x6E55AB25},
    {51, "Office Laser XL", nullptr, 41851, 0x9BC6C9B5},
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
