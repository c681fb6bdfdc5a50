// An n-up sheet was held whole in memory until it ended: a sheet of four
// full-page images took 50 MB more than the pages printed one a sheet.
// Past a bound the held sheet lives in a spool file, its user's alone,
// and comes back byte for byte; nothing of it stays on disk.
#include "pipeline/held_sheet.h"

#include "tests/filters/spooling_filter_support.h"

#include <gtest/gtest.h>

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

std::vector<BYTE> released(GHeldSheet& sheet, bool& whole) {
    std::vector<BYTE> sent;
    whole = sheet.release([&](const BYTE* data, DWORD length) { sent.insert(sent.end(), data, data + length); });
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
        EXPECT_EQ(held.size(), c.onDisk ? 2u : 0u) << "the sheet's file and its job's lock";
        for (const std::string& name : held) {
            EXPECT_TRUE(name.ends_with(".spg") || name.ends_with(".slk")) << name;
            EXPECT_EQ(std::filesystem::status(directory.path() / name).permissions(),
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << name;
        }
        bool whole = false;
        EXPECT_TRUE(released(sheet, whole) == bytes);
        EXPECT_TRUE(whole);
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
    bool whole = false;
    EXPECT_TRUE(released(sheet, whole) == next);
    EXPECT_TRUE(whole);
    EXPECT_TRUE(directory.files().empty());
}

}  // namespace
