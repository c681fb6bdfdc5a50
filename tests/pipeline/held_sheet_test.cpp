// An n-up sheet was held whole in memory until it ended: a sheet of four
// full-page images took 50 MB more than the pages printed one a sheet.
// Past a bound the held sheet lives in a spool file, its user's alone,
// and comes back byte for byte; nothing of it stays on disk. A sheet no
// file would take (no temporary directory) grew in memory without bound:
// a 16-up sheet of full-page images peaked at 150 MB.
#include "pipeline/held_sheet.h"

#include "filters/page_spool.h"

#include "tests/filters/spooling_filter_support.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace spooltest;

/// `count` bytes of a pattern that shows any byte lost or moved.
std::vector<BYTE> patterned(size_t count) {
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

/// Keeps `bytes` in pieces, as a writer delivers them.
void keepInPieces(GHeldSheet& sheet, const std::vector<BYTE>& bytes) {
    constexpr size_t kPiece = 40000;
    for (size_t at = 0; at < bytes.size(); at += kPiece)
        sheet.keep(bytes.data() + at, static_cast<DWORD>(std::min(kPiece, bytes.size() - at)));
}

std::vector<BYTE> released(GHeldSheet& sheet, WORD& lost) {
    std::vector<BYTE> sent;
    lost = sheet.release([&](const BYTE* data, DWORD length) { sent.insert(sent.end(), data, data + length); });
    return sent;
}

TEST(HeldSheet, ASheetPastTheBoundLivesInAFileOfItsUsersAloneAndComesBackWhole) {
    SpoolDirectory directory;
    SpoolDevice device(0x2a);
    struct Case {
        const char* name;
        size_t bytes;
        bool withDevice;
        bool onDisk;
    };
    const Case cases[] = {
        {"a small sheet", 5000, true, false},
        {"a large sheet", 3u << 20, true, true},
        {"a large sheet without a device", 3u << 20, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GHeldSheet sheet;
        sheet.setDevice(c.withDevice ? &device : nullptr);
        const std::vector<BYTE> bytes = patterned(c.bytes);
        keepInPieces(sheet, bytes);
        const std::vector<std::string> held = directory.files();
        EXPECT_EQ(held.size(), c.onDisk ? 3u : 0u) << "the sheet's file, its job's folder and lock";
        for (const std::string& name : held) {
            const bool folder = name.ends_with(".sdr");
            EXPECT_TRUE(folder || name.ends_with(".spg") || name.ends_with(".slk")) << name;
            EXPECT_EQ(std::filesystem::status(directory.path() / name).permissions(),
                      folder ? std::filesystem::perms::owner_all
                             : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << name;
        }
        WORD lost = 1;
        EXPECT_TRUE(released(sheet, lost) == bytes);
        EXPECT_EQ(lost, 0);
        EXPECT_TRUE(directory.files().empty());
    }
}

TEST(HeldSheet, ADroppedSheetLeavesNothingAndTheNextSheetStartsEmpty) {
    SpoolDirectory directory;
    SpoolDevice device(0x2a);
    GHeldSheet sheet;
    sheet.setDevice(&device);
    keepInPieces(sheet, patterned(3u << 20));
    sheet.drop();
    EXPECT_TRUE(directory.files().empty());
    const std::vector<BYTE> next = patterned(2u << 20);
    keepInPieces(sheet, next);
    WORD lost = 1;
    EXPECT_TRUE(released(sheet, lost) == next);
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(directory.files().empty());
}

size_t heapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// Past the bound no file takes a sheet of a job without a device: kept
// on, it stays within the held sheet's limit of 32 MB, and its release
// sends nothing and says that no directory served.
TEST(HeldSheet, ASheetNoFileTakesIsLostPastTheLimitWithWhyAndTheHeapStaysBounded) {
    constexpr size_t kLimitWithSlack = (32u << 20) + (1u << 20);
    SpoolDirectory directory;
    GHeldSheet sheet;
    const std::vector<BYTE> piece = patterned(1u << 20);
    const size_t before = heapInUse();
    size_t peak = 0;
    for (int megabytes = 0; megabytes < 100; ++megabytes) {
        sheet.keep(piece.data(), static_cast<DWORD>(piece.size()));
        peak = std::max(peak, heapInUse() - before);
    }
    EXPECT_LE(peak, kLimitWithSlack);
    WORD lost = 0;
    EXPECT_TRUE(released(sheet, lost).empty());
    EXPECT_EQ(lost, GPageSpool::kNoDirectory);
    EXPECT_TRUE(directory.files().empty());
    const std::vector<BYTE> small = patterned(5000);
    keepInPieces(sheet, small);
    EXPECT_TRUE(released(sheet, lost) == small) << "the next sheet starts afresh";
    EXPECT_EQ(lost, 0);
}

}  // namespace
