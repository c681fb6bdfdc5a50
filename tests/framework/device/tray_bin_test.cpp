// Trays and bins: fill levels in sheets and percent, the tray's medium, and
// the older stored forms.
#include "framework/device/bin.h"
#include "framework/device/tray.h"

#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace stored;

// One attempt to set a level on a new tray or bin of the given capacity, with the answer and the
// level expected afterwards.
struct LevelCase {
    LONG capacity;
    LONG value;
    BOOL isPercent;
    BOOL accepted;
    LONG level;  // stored level afterwards
};

// In sheets, a level must be below the capacity, so 499 of 500 passes and 500 does not, while -1
// is accepted. In percent, 100 is allowed and gives the full capacity: 33 percent of 500 is 165.
// Percentages are refused when the capacity is -1 or 0. The last row needs an intermediate wider
// than LONG, because the largest LONG times 100 does not fit.
const LevelCase kLevelCases[] = {
    {500, 250, FALSE, TRUE, 250},
    {500, 499, FALSE, TRUE, 499},
    {500, 500, FALSE, FALSE, -1},
    {500, 600, FALSE, FALSE, -1},
    {500, -1, FALSE, TRUE, -1},
    {500, 50, TRUE, TRUE, 250},
    {500, 100, TRUE, TRUE, 500},
    {500, 0, TRUE, TRUE, 0},
    {500, 33, TRUE, TRUE, 165},
    {501, 33, TRUE, TRUE, 165},  // 165.33 truncated
    {500, 101, TRUE, FALSE, -1},
    {-1, 0, TRUE, FALSE, -1},
    {-1, 50, TRUE, FALSE, -1},
    {-1, 100, TRUE, FALSE, -1},
    {0, 50, TRUE, FALSE, -1},
    {-1, 10, FALSE, FALSE, -1},
    {std::numeric_limits<LONG>::max(), 100, TRUE, TRUE, std::numeric_limits<LONG>::max()},  // no overflow
};

template <class T>
void checkLevels() {
    for (const LevelCase& c : kLevelCases) {
        SCOPED_TRACE(::testing::Message() << c.capacity << " / " << c.value << (c.isPercent ? "%" : " sheets"));
        // A new holder for each row keeps a level from an earlier row out of the result. The
        // capacity goes in first because setLevel judges the value against it.
        T holder;
        holder.setCapacity(c.capacity);
        EXPECT_EQ(holder.setLevel(c.value, c.isPercent), c.accepted);
        EXPECT_EQ(holder.level(), c.level);
    }
}

TEST(TrayAndBin, LevelsInSheetsAndPercent) {
    checkLevels<GTray>();
    checkLevels<GBin>();
}

// Copying and assigning must each produce a separate medium with equal contents, which is why
// addresses and contents are both compared. The letter pointer stays usable throughout because the
// first tray keeps that medium.
TEST(Tray, OwnsItsMediumAndCopiesIt) {
    auto* letter = new GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 0, "", "");
    GTray tray("Tray 1", 1, 0, 0, 250, -1, letter, 7);
    EXPECT_EQ(tray.media(), letter);

    GTray copy(tray);
    ASSERT_NE(copy.media(), nullptr);
    EXPECT_NE(copy.media(), letter);
    EXPECT_TRUE(copy.media()->equalContents(letter));
    EXPECT_TRUE(copy.equalContents(&tray));

    GTray assigned;
    assigned = tray;
    EXPECT_NE(assigned.media(), letter);
    EXPECT_TRUE(assigned.equalContents(&tray));

    // Taking the medium hands it to the caller, who must delete it, and leaves the tray without
    // one.
    std::unique_ptr<GMedia> taken(copy.takeMedia());
    EXPECT_EQ(copy.media(), nullptr);
    EXPECT_EQ(taken->referenceCount(), -1);
    EXPECT_FALSE(copy.equalContents(&tray));  // one medium absent

    copy.setMedia(new GMedia(*letter));
    copy.setMedia(nullptr);  // lets the medium go
    // Same fields as the first tray except for the medium, so equality here shows that two absent
    // media match, where one absent medium did not.
    GTray empty("Tray 1", 1, 0, 0, 250, -1, nullptr, 7);
    EXPECT_TRUE(copy.equalContents(&empty));  // both absent
}

TEST(Tray, TheLongConstructorsBuildTheDisplayName) {
    GTray tray(301, "Tray 3", 3, 0, 0, -1, -1, nullptr, "Tray 3", "pdres.dll", 0);
    EXPECT_EQ(tray.displayName().resourceId(), 301);
    EXPECT_EQ(tray.displayName().text(), RWCString("Tray 3"));
    EXPECT_EQ(tray.displayName().module(), RWCString("pdres.dll"));
    GBin bin(302, "Upper", 1, 0, 0, 250, -1, 1, 0, "Upper bin", "", 0);
    EXPECT_EQ(bin.displayName().resourceId(), 302);
    EXPECT_EQ(bin.stackMode(), 1);
    GTray other = tray;
    // The id and text stay the same and only the module differs from pdres.dll, which is enough to
    // make the trays unequal.
    other.setDisplayName(GDisplayString(301, "Tray 3", ""));
    EXPECT_FALSE(other.equalContents(&tray));
}

// A tray and a bin as stored by both versions.
std::vector<std::uint8_t> trayBytes(DWORD version, DWORD mediaFlag, const std::vector<std::uint8_t>& rest) {
    // The typed literals fix the width of each stored field, so changing SHORT to LONG here would
    // shift everything after it. The media flag ends the fixed part; a version 2 record continues
    // with the display name.
    return attributeHead(GTray::kClassNumber) + bytesOf(version, RWCString("Tray 2"), SHORT{2}, LONG{8}, LONG{9},
                                                        LONG{500}, LONG{100}, mediaFlag) + rest;
}

std::vector<std::uint8_t> binBytes(DWORD version, const std::vector<std::uint8_t>& rest) {
    // Unlike a tray, a bin has no media flag: capacity 250 and level 10 are followed by stack mode
    // 1 and the third reserved value, 4.
    return attributeHead(GBin::kClassNumber) +
           bytesOf(version, RWCString("Upper"), SHORT{1}, LONG{8}, LONG{9}, LONG{250}, LONG{10}, LONG{1}, LONG{4}) +
           rest;
}

TEST(Tray, BothStoredVersionsRestore) {
    auto version1 = restoreFromBytes<GTray>(trayBytes(1, 0, {}));
    ASSERT_NE(version1, nullptr);
    EXPECT_EQ(version1->name(), RWCString("Tray 2"));
    EXPECT_EQ(version1->reserved1(), 8);
    EXPECT_EQ(version1->reserved2(), 9);
    EXPECT_EQ(version1->capacity(), 500);
    EXPECT_EQ(version1->level(), 100);
    EXPECT_EQ(version1->media(), nullptr);
    EXPECT_TRUE(version1->displayName().text().isNull());

    auto version2 = restoreFromBytes<GTray>(trayBytes(2, 0, displayNameBytes("Tray two")));
    ASSERT_NE(version2, nullptr);
    EXPECT_EQ(version2->displayName().text(), RWCString("Tray two"));

    // Only a flag of exactly 1 announces a medium.
    EXPECT_NE(restoreFromBytes<GTray>(trayBytes(2, 2, displayNameBytes(""))), nullptr);
    // With a flag of 1 the restore expects a medium next, but the bytes go straight on to the
    // display name, so it fails and gives null. A flag of 2 is read as no medium and succeeds.
    EXPECT_EQ(restoreFromBytes<GTray>(trayBytes(2, 1, displayNameBytes(""))), nullptr);
}

// Restores into a tray that already has contents. The name changes from Tray 1 to Tray 2, but
// version 1 bytes carry no display name, so Tray one must survive.
TEST(Tray, AVersionOneRestoreKeepsTheDisplayNameItHad) {
    GTray tray(301, "Tray 1", 1, 0, 0, -1, -1, nullptr, "Tray one", "", 0);
    const auto stored = trayBytes(1, 0, {});
    RWMemoryReader source(std::span<const std::uint8_t>(stored).subspan(3));  // past the tag and class number
    RWbistream in(source);
    tray.restoreGuts(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(tray.name(), RWCString("Tray 2"));
    EXPECT_EQ(tray.displayName().text(), RWCString("Tray one"));
}

TEST(Tray, ARestoreReplacesTheMedium) {
    GTray source("Tray 1", 1, 0, 0, 250, -1, new GMedia(), 3);
    const auto stored = storeToBytes(&source);
    GTray tray("Tray 9", 9, 0, 0, 250, -1, new GMedia(), 3);
    // Kept only as an address to compare with; it must not be dereferenced once the restore has
    // replaced the medium.
    const GMedia* before = tray.media();
    RWMemoryReader bytes(std::span<const std::uint8_t>(stored).subspan(3));
    RWbistream in(bytes);
    tray.restoreGuts(in);
    ASSERT_TRUE(in.good());
    EXPECT_NE(tray.media(), before);
    // Name and number started out different, so equality shows that the restore overwrote them as
    // well.
    EXPECT_TRUE(tray.equalContents(&source));
}

TEST(Bin, BothStoredVersionsRestore) {
    auto version1 = restoreFromBytes<GBin>(binBytes(1, {}));
    ASSERT_NE(version1, nullptr);
    EXPECT_EQ(version1->binId(), 1);
    EXPECT_EQ(version1->capacity(), 250);
    EXPECT_EQ(version1->level(), 10);
    EXPECT_EQ(version1->stackMode(), 1);
    EXPECT_EQ(version1->reserved3(), 4);
    // A newly made bin has no earlier display name to keep, so a version 1 record leaves the text
    // null.
    EXPECT_TRUE(version1->displayName().text().isNull());

    auto version2 = restoreFromBytes<GBin>(binBytes(2, displayNameBytes("Upper bin")));
    ASSERT_NE(version2, nullptr);
    EXPECT_EQ(version2->displayName().text(), RWCString("Upper bin"));
}

TEST(Bin, EveryFieldCountsForEquality) {
    const GBin base("Upper", 1, 2, 3, 250, 10, 1, 4, 0);
    // Eight copies of the base, each changed in exactly one field. A new value must differ from
    // the base's, or that copy would compare equal and the test would fail.
    std::vector<GBin> variants(8, base);
    variants[0].setName("Lower");
    variants[1].setBinId(2);
    variants[2].setReserved1(0);
    variants[3].setReserved2(0);
    variants[4].setCapacity(251);
    variants[5].setStackMode(0);
    variants[6].setReserved3(0);
    variants[7].setDisplayName(GDisplayString(1, "", ""));
    for (const GBin& variant : variants)
        EXPECT_FALSE(base.equalContents(&variant));
    GBin levelled = base;
    // The level has its own check because setLevel can refuse a value; 11 is below the capacity of
    // 250, so it is accepted.
    levelled.setLevel(11, FALSE);
    EXPECT_FALSE(base.equalContents(&levelled));
}

}  // namespace
