// The form-to-tray database and the small code lists the user interface
// consults.
#include "framework/device/form_to_tray_database.h"
#include "framework/device/opt_media_composite.h"
#include "framework/settings/booklet_composite.h"

#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace stored;

// Covers the tray assignments of GFormToTrayDatabase, the triples it is made of, and two
// composites that hold lists of SHORT codes. The tests fill a database with assign and resetTray
// and then ask it by tray, by form and by media type, so the order of the triples decides many of
// the answers. The storage tests take bytes put together by hand or written by storeToBytes, and
// expect null where the bytes break a rule of the class. kUnspecified is the media type answered
// when nothing matches; for forms that answer is 0.
constexpr SHORT kUnspecified = 11913;

// Returns the ids in the order the database lists them, so one expectation can check both the
// content and the sequence.
std::vector<SHORT> trayIdsOf(const GFormToTrayDatabase& database) {
    std::vector<SHORT> trayIds;
    database.collectTrayIds(trayIds);
    return trayIds;
}

TEST(FormToTrayDatabase, AnEmptyDatabaseAnswersTheDefaults) {
    const GFormToTrayDatabase database;
    for (SHORT tray : {0, 1, 7, -1}) {
        EXPECT_EQ(database.formIdForTray(tray), 0);
        EXPECT_EQ(database.mediaTypeForTray(tray), kUnspecified);
        EXPECT_FALSE(database.hasTray(tray));
    }
    EXPECT_FALSE(database.hasAssignments());
    EXPECT_EQ(database.mediaTypeForForm(5), kUnspecified);
    EXPECT_EQ(database.formIdForMediaType(12000), 0);
    EXPECT_EQ(database.firstAssignedFormId(), 0);
    EXPECT_EQ(database.firstAssignedMediaType(), kUnspecified);
    EXPECT_EQ(database.defaultMediaType(), kUnspecified);
    EXPECT_EQ(database.defaultFormId(), 0);
    EXPECT_TRUE(trayIdsOf(database).empty());
}

TEST(FormToTrayDatabase, ReassigningATrayMovesItLast) {
    GFormToTrayDatabase database;
    // Both trays carry form 5, so a lookup by form has two candidates and the order alone picks
    // tray 1.
    database.assign(1, 5, 12000);
    database.assign(2, 5, 12001);
    EXPECT_EQ(database.associationForForm(5)->trayId(), 1);
    // The values are the ones tray 1 already had, yet the triple still moves behind tray 2. The
    // order goes from 1, 2 to 2, 1, so form 5 is now answered by tray 2 with its type 12001.
    database.assign(1, 5, 12000);
    EXPECT_EQ(database.associationForForm(5)->trayId(), 2);
    EXPECT_EQ(database.mediaTypeForForm(5), 12001);
    EXPECT_EQ(trayIdsOf(database), (std::vector<SHORT>{2, 1}));
    // Still two entries, because the old triple of tray 1 is replaced and not kept beside the new
    // one.
    EXPECT_EQ(database.associations().entries(), 2u);
}

TEST(FormToTrayDatabase, LookupsByValueTakeTheFirstTripleInOrder) {
    GFormToTrayDatabase database;
    // Tray 4 stands first in the order with form 0 and kUnspecified, so both "first assigned"
    // lookups below have to step over it.
    database.resetTray(4);  // defaults only
    database.assign(1, 0, 12002);
    database.assign(2, 7, 12003);
    database.assign(3, 8, 12003);
    // Form and type are searched separately. Trays 4 and 1 have form 0, so the first form is 7
    // from tray 2, while the first type is 12002 from tray 1, whose triple has no form.
    EXPECT_EQ(database.firstAssignedFormId(), 7);
    EXPECT_EQ(database.firstAssignedMediaType(), 12002);
    EXPECT_EQ(database.associationForMediaType(12003)->trayId(), 2);
    EXPECT_EQ(database.formIdForMediaType(12003), 7);
    EXPECT_TRUE(database.isFormAssigned(8));
    EXPECT_FALSE(database.isFormAssigned(9));
    EXPECT_TRUE(database.isMediaTypeAssigned(12002));
    EXPECT_TRUE(database.hasFormAndType(8, 12003));
    EXPECT_FALSE(database.hasFormAndType(8, 12002));  // each is carried, but not by one triple
    EXPECT_EQ(database.formIdForTray(3), 8);
    EXPECT_EQ(database.mediaTypeForTray(4), kUnspecified);
    EXPECT_TRUE(database.hasTray(4));
}

TEST(FormToTrayDatabase, OnlyAFormOrTypeOtherThanTheDefaultIsAnAssignment) {
    GFormToTrayDatabase database;
    database.resetTray(1);
    database.resetTray(2);
    EXPECT_FALSE(database.hasAssignments());
    // A media type without a form is enough for an assignment; tray 3 below shows the same for a
    // form without a type.
    database.assign(2, 0, 12000);
    EXPECT_TRUE(database.hasAssignments());
    // Tray 2 has to go back to its defaults first, or it would keep the next answer true whatever
    // tray 3 holds.
    database.resetTray(2);
    database.assign(3, 4, kUnspecified);
    EXPECT_TRUE(database.hasAssignments());
    database.removeAssociation(3);
    EXPECT_FALSE(database.hasAssignments());
    // removeAssociation takes tray 3 out of the list, while a tray that was only reset stays
    // listed.
    EXPECT_EQ(trayIdsOf(database), (std::vector<SHORT>{1, 2}));
    database.clear();
    EXPECT_TRUE(trayIdsOf(database).empty());
}

TEST(FormToTrayDatabase, ACopySharesNothingThatChanges) {
    GFormToTrayDatabase database(77);
    database.assign(1, 5, 12000);
    // Both start with tray 1 on form 5, so a triple shared between them would show the copy's
    // change to form 6 in the original.
    GFormToTrayDatabase copy = database;
    copy.assign(1, 6, 12000);
    EXPECT_EQ(database.formIdForTray(1), 5);
    EXPECT_EQ(copy.formIdForTray(1), 6);
    EXPECT_FALSE(copy.equalContents(&database));
}

TEST(FormToTrayAssociation, ComparesAllThreeValues) {
    GFormToTrayAssociation base(1, 5, 12000);
    EXPECT_EQ(base.trayId(), 1);
    EXPECT_EQ(base.formId(), 5);
    EXPECT_EQ(base.mediaTypeId(), 12000);
    // Each of the three differs from base in a single value: the tray, then the form, then the
    // type.
    for (const GFormToTrayAssociation& other :
         {GFormToTrayAssociation(2, 5, 12000), GFormToTrayAssociation(1, 6, 12000),
          GFormToTrayAssociation(1, 5, 12001)})
        EXPECT_FALSE(base.equalContents(&other));
    const GFormToTrayAssociation copy(base);
    EXPECT_TRUE(base.equalContents(&copy));
    EXPECT_EQ(base.dispatchTo(nullptr), 1);
}

TEST(FormToTrayDatabase, ARestoredDatabaseHoldsOnlyAssociations) {
    // The embedded composite written as its own fields, holding a value setting.
    const auto stored = attributeHead(GFormToTrayDatabase::kClassNumber) +
                        bytesOf(DWORD{1}, DWORD{1}, DWORD{0}, DWORD{0}, DWORD{1}, LONG{1}, DWORD{1}, DWORD{1}) +
                        attributeHead(763) + bytesOf(DWORD{1}, SHORT{5});
    // An element of the wrong class fails the whole restore; it is not dropped to leave a database
    // without it.
    EXPECT_EQ(restoreFromBytes<GFormToTrayDatabase>(stored), nullptr);
}

// Assignments replace only the first entry of a tray, so a second one would
// answer for the tray forever after.
TEST(FormToTrayDatabase, ARestoredDatabaseListingATrayTwiceIsRefused) {
    GFormToTrayDatabase database;
    // The two ids differ only in their low byte. Stored low byte first, 0x1235 is 35 12, so
    // changing one byte to 34 makes the second triple name tray 0x1234 as well.
    database.assign(0x1234, 5, 12000);
    database.assign(0x1235, 6, 12001);
    std::vector<std::uint8_t> image = storeToBytes(&database);
    // The unchanged image has to restore, or the null at the end could have some other cause.
    ASSERT_NE(restoreFromBytes<GFormToTrayDatabase>(image), nullptr);
    const std::vector<std::uint8_t> secondTray{0x35, 0x12};
    auto at = std::search(image.begin(), image.end(), secondTray.begin(), secondTray.end());
    ASSERT_NE(at, image.end());
    // The byte pair must occur just once, or the patch might hit something other than the tray id.
    ASSERT_EQ(std::search(at + 1, image.end(), secondTray.begin(), secondTray.end()), image.end());
    *at = 0x34;
    EXPECT_EQ(restoreFromBytes<GFormToTrayDatabase>(image), nullptr);
}

TEST(CodeLists, EntryAtAnswersMinusOneOutsideTheList) {
    GOptMediaComposite optMedia(3, 42);
    const struct {
        LONG index;
        SHORT entry;
    } empty[] = {{-1, -1}, {0, -1}, {1, -1}};
    for (const auto& c : empty)
        EXPECT_EQ(optMedia.entryAt(c.index), c.entry);
    optMedia.addEntry(1);
    optMedia.addEntry(26);
    // With two entries the valid indexes are 0 and 1. The largest LONG is included because a
    // bounds check that adds to the index would overflow there.
    const struct {
        LONG index;
        SHORT entry;
    } filled[] = {{-1, -1}, {0, 1}, {1, 26}, {2, -1}, {0x7FFFFFFF, -1}};
    for (const auto& c : filled)
        EXPECT_EQ(optMedia.entryAt(c.index), c.entry) << c.index;
    EXPECT_EQ(optMedia.count(), 2u);
    EXPECT_EQ(optMedia.trayId(), 3);
    EXPECT_EQ(optMedia.extraValue(), 42);
}

TEST(CodeLists, BookletValuesComeInPairs) {
    // Two calls store the four values 1, 4, 5, 8, so count answers single values and index 2 is
    // the start of the second pair.
    GBookletComposite booklet(2, 0);
    booklet.addEntryPair(1, 4);
    booklet.addEntryPair(5, 8);
    EXPECT_EQ(booklet.key(), 2);
    EXPECT_EQ(booklet.count(), 4u);
    EXPECT_EQ(booklet.entryAt(2), 5);
}

TEST(CodeLists, ACopyHasItsOwnListAndTheExtraValueIsNotCompared) {
    GOptMediaComposite original(3, 1);
    original.addEntry(1);
    GOptMediaComposite copy = original;
    original.addEntry(2);
    EXPECT_EQ(copy.count(), 1u);
    EXPECT_FALSE(copy.equalContents(&original));

    // The lists are all empty here, so a and b differ only in the extra value, and a and c only in
    // the tray id.
    const GOptMediaComposite a(3, 1), b(3, 2), c(4, 1);
    EXPECT_TRUE(a.equalContents(&b));
    EXPECT_FALSE(a.equalContents(&c));
    const GBookletComposite booklet(3, 1);
    EXPECT_FALSE(a.equalContents(&booklet));  // another class
}

TEST(CodeLists, EveryVersionUpToTwoReadsTheEntries) {
    for (DWORD version : {0u, 1u, 2u}) {
        SCOPED_TRACE(version);
        // The layout is the same under each version: tray id, extra value, number of entries, then
        // the entries themselves.
        const auto stored = attributeHead(GOptMediaComposite::kClassNumber) +
                            bytesOf(version, SHORT{3}, SHORT{9}, DWORD{2}, SHORT{1}, SHORT{26});
        auto list = restoreFromBytes<GOptMediaComposite>(stored);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->trayId(), 3);
        EXPECT_EQ(list->extraValue(), 9);
        EXPECT_EQ(list->entryAt(1), 26);
    }
}

}  // namespace
