// Printer-resident font lists: finding fonts, the key-to-name maps, the older
// stored forms, equality, and merging the lists of several font sources.
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/string_attribute.h"

#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace stored;

// The defaults give a two-entry kind list and key 0, so a test names only what it checks. The
// kinds come back through characterSets(), in the order given here.
GDeviceFontDescription font(const char* family, WORD mappingKey = 0, std::vector<LONG> kinds = {16, 1}) {
    return GDeviceFontDescription(family, "\x1b(s0p#HEIGHTv0s0b4099T", 16, kinds, 400, 0, 48, 1, 1, 0, mappingKey,
                                  GDeviceFontDescription::kFontDimm);
}

// Makes one key-to-name pair for a map. keyId becomes the object id of the stored key and is no
// part of the key's value, so a test can vary it without changing what a lookup should find.
MPersistentAssociation* nameFor(DWORD key, const char* name, DWORD keyId = 0) {
    auto* stored = new GPersistableULong(key);
    stored->setObjectId(keyId);
    return new MPersistentAssociation(stored, new GStringAttribute(name, 0), 0);
}

// Returns a new map that the caller must place somewhere: sampleList hands it to a font list,
// while listBytes keeps it in a unique_ptr because it only needs the stored bytes.
MAssociationList* mapOf(std::initializer_list<MPersistentAssociation*> names) {
    auto* map = new MAssociationList();
    for (auto* name : names)
        map->add(name);
    return map;
}

// The shared starting point: sourceId becomes the list's object id, which the composite tests look
// up. The name stored for key 2 is "CGTimes" while the font's family is "CG Times", so a lookup
// through the map can be told from one that reads the font. Key 3 has a font but no entry in the
// short map, and Univers is named only under the long key 0x10003.
GDeviceFontList* sampleList(DWORD sourceId) {
    auto* list = new GDeviceFontList(sourceId);
    list->addFont(font("Courier", 1));
    list->addFont(font("CG Times", 2));
    list->addFont(font("Univers", 3));
    list->setSourceStamp(0x1234);
    list->setShortKeyMap(mapOf({nameFor(1, "Courier"), nameFor(2, "CGTimes")}));
    list->setLongKeyMap(mapOf({nameFor(0x10003, "Univers")}));
    return list;
}

TEST(DeviceFontList, FindFontAnswersTheFirstMatchInOrder) {
    const std::unique_ptr<GDeviceFontList> list(sampleList(3));
    const GDeviceFontDescription* found = nullptr;
    // Both Courier and CG Times start with "C", so only the order of adding decides that Courier
    // is the answer.
    EXPECT_EQ(list->findFont([](const auto& f) { return f.familyName().view().starts_with("C"); }, found), TRUE);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->familyName(), RWCString("Courier"));
    EXPECT_EQ(list->findFont([](const auto& f) { return f.mappingKey() == 3; }, found), TRUE);
    EXPECT_EQ(found->familyName(), RWCString("Univers"));

    // A failed search reports FALSE and must not write to the out parameter: the pointer still
    // names Univers from the search before.
    const GDeviceFontDescription* untouched = found;
    EXPECT_EQ(list->findFont([](const auto&) { return false; }, found), FALSE);
    EXPECT_EQ(found, untouched);
}

// A printer font is looked for through the lists of every font source in
// their order: the first list holding a match answers, with the list.
TEST(DeviceFontListComposite, FindFontAnswersTheFirstListsMatchAndTheList) {
    GDeviceFontListComposite lists;
    // Both lists hold a Courier, with key 1 in the first and key 5 in the second. The key of the
    // font found therefore shows which list answered, independently of the holder pointer.
    GDeviceFontList* first = sampleList(3);
    auto* second = new GDeviceFontList(4);
    second->addFont(font("Garamond", 4));
    second->addFont(font("Courier", 5));
    lists.add(first);
    lists.add(second);
    const GDeviceFontList* holder = nullptr;
    const GDeviceFontDescription* found =
        lists.findFont([](const auto& f) { return f.familyName() == RWCString("Courier"); }, &holder);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mappingKey(), 1);
    EXPECT_EQ(holder, first);
    // Garamond is only in the second list, so the search has to go on past a list without a match,
    // and holder must move from the first list to the second.
    found = lists.findFont([](const auto& f) { return f.familyName() == RWCString("Garamond"); }, &holder);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(holder, second);
    // The holder argument may be left out. A failed search gives null, and so does an empty
    // composite even when the predicate accepts everything.
    EXPECT_EQ(lists.findFont([](const auto&) { return false; }), nullptr);
    EXPECT_EQ(GDeviceFontListComposite().findFont([](const auto&) { return true; }), nullptr);
}

TEST(DeviceFontList, FontAtCopiesOutOrLeavesTheTargetAlone) {
    const std::unique_ptr<GDeviceFontList> list(sampleList(3));
    // The target starts with a family that the list does not hold, so the check after the call
    // shows that the font was really copied out.
    GDeviceFontDescription out = font("Marker");
    EXPECT_EQ(list->fontAt(1, out), TRUE);
    EXPECT_EQ(out.familyName(), RWCString("CG Times"));
    // The index equal to the count, here 3, is the first one out of range. The target keeps CG
    // Times from the successful call before.
    EXPECT_EQ(list->fontAt(list->fontCount(), out), FALSE);
    EXPECT_EQ(out.familyName(), RWCString("CG Times"));
}

TEST(DeviceFontList, NameMapsTurnKeysIntoFontNames) {
    const std::unique_ptr<GDeviceFontList> list(sampleList(3));
    ASSERT_NE(list->nameForShortKey(2), nullptr);
    EXPECT_EQ(*list->nameForShortKey(2), RWCString("CGTimes"));
    EXPECT_EQ(*list->nameForLongKey(0x10003), RWCString("Univers"));
    // The list has a font with mapping key 3, but a lookup goes by the map alone, and the short
    // map holds only 1 and 2.
    EXPECT_EQ(list->nameForShortKey(3), nullptr);
    // The long key 0x10003 has 3 in its low 16 bits. Asking for 3 must still find nothing, so long
    // keys have to be compared at full width.
    EXPECT_EQ(list->nameForLongKey(3), nullptr);  // the short map's keys stay in the short map

    // A list that was never given maps answers null for a key instead of failing, so callers can
    // ask without knowing whether a map was set.
    GDeviceFontList bare(4);
    EXPECT_EQ(bare.nameForShortKey(1), nullptr);
    EXPECT_EQ(bare.nameForLongKey(1), nullptr);

    // Keys compare by value, whatever object id the stored key carries.
    bare.setShortKeyMap(mapOf({nameFor(9, "Letter Gothic", 41)}));
    ASSERT_NE(bare.nameForShortKey(9), nullptr);
    // Setting a null map takes the present one away, and key 9, found a moment ago, is unknown
    // again.
    bare.setShortKeyMap(nullptr);
    EXPECT_EQ(bare.nameForShortKey(9), nullptr);
}

TEST(DeviceFontList, EqualityIgnoresTheStampButNotTheMapsOrFontOrder) {
    const std::unique_ptr<GDeviceFontList> list(sampleList(3));
    GDeviceFontList copy = *list;
    EXPECT_TRUE(copy.equalContents(list.get()));
    // stamp() and sourceStamp() are separate values. The copy constructor carries stamp() over,
    // and the next step changes only the source stamp, which equality must pass over.
    EXPECT_EQ(copy.stamp(), list->stamp());
    copy.setSourceStamp(1);
    EXPECT_TRUE(copy.equalContents(list.get()));

    // The map is missing on one side only. Both directions are compared, because the null map is
    // then once on the left and once on the right.
    GDeviceFontList withoutMap = *list;
    withoutMap.setShortKeyMap(nullptr);
    EXPECT_FALSE(withoutMap.equalContents(list.get()));
    EXPECT_FALSE(list->equalContents(&withoutMap));

    GDeviceFontList reordered(3);
    reordered.copyContents(*list);
    EXPECT_TRUE(reordered.equalContents(list.get()));
    // clear() takes away the fonts, the source stamp and the maps, not just the fonts, so the list
    // can be filled again from nothing below.
    reordered.clear();
    EXPECT_EQ(reordered.fontCount(), 0u);
    EXPECT_EQ(reordered.sourceStamp(), 0u);
    EXPECT_EQ(reordered.nameForShortKey(1), nullptr);
    // The fonts go back in as Univers, CG Times, Courier, the reverse of sampleList.
    for (DWORD i : {2u, 1u, 0u}) {
        GDeviceFontDescription f;
        list->fontAt(i, f);
        reordered.addFont(f);
    }
    reordered.copyContents(reordered);  // nothing happens
    // The maps were lost in clear() and are set again with the same contents. Without this the
    // lists would differ by their maps too, and the last check would say nothing about font order.
    reordered.setShortKeyMap(mapOf({nameFor(1, "Courier"), nameFor(2, "CGTimes")}));
    reordered.setLongKeyMap(mapOf({nameFor(0x10003, "Univers")}));
    EXPECT_FALSE(reordered.equalContents(list.get()));
}

TEST(DeviceFontList, ACopyHoldsCopiesOfTheMaps) {
    const std::unique_ptr<GDeviceFontList> list(sampleList(3));
    GDeviceFontList copy = *list;
    // Giving the original another map must not reach the copy, which still answers "Courier" for
    // key 1 from its own map.
    list->setShortKeyMap(mapOf({nameFor(1, "Other")}));
    EXPECT_EQ(*copy.nameForShortKey(1), RWCString("Courier"));
}

// A list as each version stored it: fonts, then the stamp from version 2,
// then the maps from version 3.
std::vector<std::uint8_t> listBytes(DWORD version) {
    const GDeviceFontDescription first = font("Courier");
    // Object id 3, the list's own version, a count of one, and then the font as a complete stored
    // object with its own head.
    auto bytes = objectHead(GDeviceFontList::kClassNumber, 3) + bytesOf(version, DWORD{1}) + storeToBytes(&first);
    if (version >= 2)
        bytes = bytes + bytesOf(DWORD{0x1234});
    if (version >= 3) {
        // Version 3 stores two maps, short keys first. Here the second is written as nil, which
        // restores as a list without a long key map.
        const std::unique_ptr<MAssociationList> map(mapOf({nameFor(1, "Courier")}));
        bytes = bytes + storeToBytes(map.get()) + bytesOf(kNil);
    }
    return bytes;
}

TEST(DeviceFontList, EveryStoredVersionRestores) {
    // What an older version did not store must come back as its empty value: version 1 gives
    // source stamp 0 and no map, version 2 has the stamp but still no map.
    const struct {
        DWORD version;
        DWORD stamp;
        bool shortMap;
    } cases[] = {{1, 0, false}, {2, 0x1234, false}, {3, 0x1234, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto list = restoreFromBytes<GDeviceFontList>(listBytes(c.version));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->fontCount(), 1u);
        GDeviceFontDescription first;
        list->fontAt(0, first);
        const GDeviceFontDescription courier = font("Courier");
        EXPECT_TRUE(first.equalContents(&courier));
        EXPECT_EQ(list->sourceStamp(), c.stamp);
        EXPECT_EQ(list->nameForShortKey(1) != nullptr, c.shortMap);
        EXPECT_EQ(list->nameForLongKey(1), nullptr);
    }
    // These are the numbers just outside the known range of 1 to 3.
    for (DWORD unknown : {0u, 4u}) {
        auto bytes = listBytes(3);
        // The version follows the 3 bytes of tag and class number and the persistent part. It is
        // stored low byte first, so 3 is 03 00 00 00, and changing this one byte is enough to make
        // it 0 or 4.
        bytes[3 + kPersistentPart] = static_cast<std::uint8_t>(unknown);
        EXPECT_EQ(restoreFromBytes<GDeviceFontList>(bytes), nullptr) << unknown;
    }
}

TEST(DeviceFontDescription, SeventyKindsRoundTripAndKindOrderCounts) {
    std::vector<LONG> kinds(70);
    // The kinds become 1 to 70, all different, so a lost, repeated or moved entry shows in the
    // comparison below.
    std::iota(kinds.begin(), kinds.end(), 1);
    const GDeviceFontDescription many = font("Arial", 7, kinds);
    auto restored = restoreFromBytes<GDeviceFontDescription>(storeToBytes(&many));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->characterSets(), kinds);
    EXPECT_TRUE(restored->equalContents(&many));

    // After the swap the same 70 values are present, with 70 first and 1 last. Equality compares
    // them by position, not as a set.
    std::swap(kinds[0], kinds[69]);
    EXPECT_FALSE(font("Arial", 7, kinds).equalContents(&many));
    // Now one entry is missing as well, which checks lists of unequal length.
    kinds.pop_back();
    EXPECT_FALSE(font("Arial", 7, kinds).equalContents(&many));
}

TEST(DeviceFontDescription, EveryFieldCountsForEquality) {
    const GDeviceFontDescription base("Arial", "sel", 16, {16}, 400, 0, 48, 0, 1, 12, 3, 2);
    // Each variant changes exactly one constructor argument, going through them in order, so a
    // field left out of equalContents fails on its own row. A new field in the description needs a
    // new row here. The second row shows that the selection string is compared with regard to
    // case.
    const GDeviceFontDescription variants[] = {
        GDeviceFontDescription("Arial Narrow", "sel", 16, {16}, 400, 0, 48, 0, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "SEL", 16, {16}, 400, 0, 48, 0, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 1, {16}, 400, 0, 48, 0, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {1}, 400, 0, 48, 0, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 700, 0, 48, 0, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 400, 1, 48, 0, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 400, 0, 32, 0, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 400, 0, 48, 1, 1, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 400, 0, 48, 0, 0, 12, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 400, 0, 48, 0, 1, 10, 3, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 400, 0, 48, 0, 1, 12, 4, 2),
        GDeviceFontDescription("Arial", "sel", 16, {16}, 400, 0, 48, 0, 1, 12, 3, 1),
    };
    for (const auto& variant : variants)
        EXPECT_FALSE(base.equalContents(&variant));
    GDeviceFontDescription assigned;
    assigned = base;
    EXPECT_TRUE(assigned.equalContents(&base));
    // The second name makes the next line an assignment of the object to itself, which must leave
    // its contents whole.
    const GDeviceFontDescription& same = assigned;
    assigned = same;
    EXPECT_TRUE(assigned.equalContents(&base));
}

TEST(DeviceFontDescription, AVersionOneDescriptionHasNoMappingKeyOrLocation) {
    // The stored form ends after the height, the SHORT 12. DWORD 2 counts the kinds, and the LONGs
    // 16 and 1 after it are those kinds. Mapping key and location are not in the bytes and must
    // come back as 0.
    const auto stored = objectHead(GDeviceFontDescription::kClassNumber) +
                        bytesOf(DWORD{1}, RWCString("Arial"), RWCString("sel"), LONG{16}, DWORD{2}, LONG{16},
                                LONG{1}, WORD{400}, LONG{0}, LONG{48}, LONG{0}, LONG{1}, SHORT{12});
    auto description = restoreFromBytes<GDeviceFontDescription>(stored);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->mappingKey(), 0);
    EXPECT_EQ(description->location(), 0);
    EXPECT_EQ(description->height(), 12);
    EXPECT_EQ(description->characterSets(), (std::vector<LONG>{16, 1}));
    EXPECT_EQ(description->weight(), 400);
    EXPECT_EQ(description->family(), 48);
}

// Gives the source ids in the order the composite holds its lists, so one comparison checks both
// membership and order.
std::vector<DWORD> idsOf(const GDeviceFontListComposite& composite) {
    std::vector<DWORD> ids;
    auto lists = composite.createIterator();
    while (lists->advance())
        ids.push_back(lists->current()->objectId());
    return ids;
}

TEST(DeviceFontListComposite, MergeReplacesListsOfKnownSourcesAndPutsNewOnesInFront) {
    GDeviceFontListComposite held;
    held.add(sampleList(5));
    GDeviceFontListComposite incoming;
    GDeviceFontList* three = sampleList(3);
    GDeviceFontList* five = sampleList(5);
    // The incoming list for source 5 has the same fonts and maps as the held one and differs by
    // its source stamp, which equalContents ignores. That is why the check below compares
    // pointers.
    five->setSourceStamp(0x9999);
    incoming.add(three);
    incoming.add(five);

    // Source 5 is known, so its list is replaced by the incoming object itself, now held by both
    // composites. Source 3 is new, so a copy of its list goes in front, and [5] becomes [3, 5].
    held.mergeFrom(incoming);
    EXPECT_EQ(idsOf(held), (std::vector<DWORD>{3, 5}));
    EXPECT_EQ(held.findById(5), five);  // shared
    EXPECT_NE(held.findById(3), three);  // a copy
    EXPECT_TRUE(held.findById(3)->equalContents(three));

    // Merging a composite with itself must neither double its lists nor lose them.
    held.mergeFrom(held);
    EXPECT_EQ(idsOf(held), (std::vector<DWORD>{3, 5}));
}

TEST(DeviceFontListComposite, ACopySharesTheListsUnderObjectIdZero) {
    GDeviceFontListComposite composite;
    EXPECT_EQ(composite.objectId(), 414u);
    GDeviceFontList* list = sampleList(3);
    composite.add(list);
    // The copy constructor copies the composite but not its lists: the copy gets id 0 and a stamp
    // of its own, and findById(3) gives the very same list object. A change to that list is seen
    // through both.
    const GDeviceFontListComposite copy(composite);
    EXPECT_EQ(copy.objectId(), 0u);
    EXPECT_NE(copy.stamp(), composite.stamp());
    EXPECT_EQ(copy.findById(3), list);

    // deepCopy is the way to independent lists: the list found under id 3 is equal to the original
    // but is another object.
    const std::unique_ptr<MPersistent> deep(composite.deepCopy());
    const MPersistent* copied = deep->findById(3);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, list);
    EXPECT_TRUE(copied->equalContents(list));

    // Assignment drops the list for source 7 that was held before and shares the list of the other
    // side. The id is 414 afterwards, where copy construction gives 0.
    GDeviceFontListComposite assigned;
    assigned.add(sampleList(7));
    assigned = composite;
    EXPECT_EQ(idsOf(assigned), (std::vector<DWORD>{3}));
    EXPECT_EQ(assigned.findById(3), list);
    EXPECT_EQ(assigned.objectId(), 414u);

    GDeviceFontListComposite more;
    // addCopiesOf appends without looking at ids, so calling it twice gives source 3 twice. Only
    // mergeFrom matches lists by source.
    more.addCopiesOf(composite);
    more.addCopiesOf(composite);
    EXPECT_EQ(idsOf(more), (std::vector<DWORD>{3, 3}));
    EXPECT_NE(more.findById(3), list);
}

TEST(DeviceFontListComposite, TakesOnlyFontLists) {
    GDeviceFontListComposite composite;
    // The composite takes ownership even of what it refuses: both leaves must be destroyed by the
    // calls themselves, which brings the count of live leaves back to this value. A caller must
    // not use an object after handing it over.
    const int live = TestLeaf::sLive;
    composite.add(new TestLeaf(1));
    composite.prepend(new TestLeaf(2));
    EXPECT_EQ(TestLeaf::sLive, live);
    composite.add(sampleList(1));
    composite.prepend(sampleList(2));
    EXPECT_EQ(idsOf(composite), (std::vector<DWORD>{2, 1}));
    // A removed list is no longer the composite's to delete, so the caller has to take it over.
    std::unique_ptr<MPersistent> removed(composite.removeById(2));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(composite.entries(), 1u);
    // Here the caller keeps ownership, unlike with add(): the unique_ptr still deletes the
    // replacement at the end of the test. Source stamp 7 shows that the new contents arrived under
    // id 1.
    const std::unique_ptr<GDeviceFontList> replacement(sampleList(1));
    replacement->setSourceStamp(7);
    EXPECT_EQ(composite.replaceById(1, replacement.get()), 1);
    EXPECT_EQ(static_cast<GDeviceFontList*>(composite.findById(1))->sourceStamp(), 7u);
    composite.clear();
    EXPECT_EQ(composite.entries(), 0u);
}

TEST(DeviceFontListComposite, ARestoredCompositeHoldsOnlyFontLists) {
    GDeviceFontListComposite composite;
    composite.add(sampleList(3));
    auto image = storeToBytes(&composite);
    ASSERT_NE(restoreFromBytes<GDeviceFontListComposite>(image), nullptr);

    // The same composite with a capabilities object in the list's place.
    const auto stored = objectHead(GDeviceFontListComposite::kClassNumber, 414) + bytesOf(DWORD{1}) +
                        objectHead(752, 0) + bytesOf(DWORD{1}, DWORD{1}) + objectHead(1003) +
                        bytesOf(DWORD{1}, DWORD{0});
    // An element of the wrong class makes the whole restore fail. It is not dropped quietly, as
    // add() does with a wrong object.
    EXPECT_EQ(restoreFromBytes<GDeviceFontListComposite>(stored), nullptr);
}

}  // namespace
