/*
 * Exercises a list of mappings that tie a resource id to a code and an item id. An insert either
 * answers 1 and takes the mapping over or answers 0 and leaves it with the caller. Finders return
 * the first match in insertion order, and removers hand that match back to the caller to delete.
 * The list is also deep-copied, both by itself and as part of a configuration.
 */
#include "framework/settings/resource_mapping.h"

#include "framework/settings/configuration.h"
#include "tests/framework/test_objects.h"

#include <gtest/gtest.h>

namespace {

// The resource id of a default mapping. It gets no exemption from the duplicate rule: insert
// refuses a second mapping that carries it.
constexpr DWORD kNone = GResourceMapping::kNoResource;

// A tray map: Windows paper-source codes to the device's tray ids.
GResourceMappingList* trayMap() {
    auto* list = new GResourceMappingList(61);
    // Code 7 is used twice, so that searches by code have to choose; resource ids and item ids are
    // unique, as insert demands.
    list->insert(new GResourceMapping(301, 7, 1, 0));
    list->insert(new GResourceMapping(302, 7, 2, 0));
    list->insert(new GResourceMapping(303, 15, 3, 0));
    return list;
}

TEST(ResourceMappingList, InsertRefusesADuplicateItemOrResourceInsertUniqueItemOnlyAnItem) {
    // For example, resource 302 with item 4 is refused by insert because 302 is taken, but
    // accepted by insertUniqueItem, which looks only at the item.
    const struct {
        const char* what;
        DWORD resourceId;
        SHORT itemId;
        int insertAnswer, uniqueItemAnswer;
    } cases[] = {
        {"new item, new resource", 304, 4, 1, 1},
        {"same item", 304, 2, 0, 0},
        {"same resource", 302, 4, 0, 1},
        {"default resource twice", kNone, 4, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool unique : {false, true}) {
            std::unique_ptr<GResourceMappingList> list(trayMap());
            // A fourth entry that already uses kNone, needed by the last row. It also explains the
            // counts below: 4 after a refusal, 5 after an accepted mapping.
            list->insertUniqueItem(new GResourceMapping(kNone, 0, 9, 0));
            auto* mapping = new GResourceMapping(c.resourceId, 0, c.itemId, 0);
            const int answer = unique ? list->insertUniqueItem(mapping) : list->insert(mapping);
            EXPECT_EQ(answer, unique ? c.uniqueItemAnswer : c.insertAnswer);
            EXPECT_EQ(list->entries(), answer ? 5u : 4u);
            if (!answer)
                delete mapping;  // a refused mapping stays with the caller
        }
    }
    GResourceMappingList list;
    EXPECT_EQ(list.insert(nullptr), 0);
    EXPECT_EQ(list.insertUniqueItem(nullptr), 0);
}

TEST(ResourceMappingList, AddTakesNothingAndLeavesTheObjectToTheCaller) {
    GResourceMappingList list;
    GResourceMapping mapping(1, 2, 3, 0);
    list.add(&mapping);
    EXPECT_EQ(list.entries(), 0u);
    // A count of -1 means that nothing holds the object. It has to stay so, because the mapping
    // lives on the stack and the list must not delete it.
    EXPECT_EQ(mapping.referenceCount(), -1);
}

TEST(ResourceMappingList, FindsAndRemovesTheFirstMatchByEachField) {
    std::unique_ptr<GResourceMappingList> list(trayMap());
    // Items 1 and 2 both have code 7; the one inserted first is found.
    EXPECT_EQ(list->findByCode(7)->itemId(), 1);
    EXPECT_EQ(list->findByItemId(3)->code(), 15);
    EXPECT_EQ(list->findByResourceId(302)->itemId(), 2);
    EXPECT_EQ(list->findByCode(99), nullptr);
    EXPECT_EQ(list->findByItemId(99), nullptr);
    EXPECT_EQ(list->findByResourceId(99), nullptr);

    std::unique_ptr<GResourceMapping> byCode(list->removeByCode(7));
    EXPECT_EQ(byCode->itemId(), 1);
    // The list has given up its hold, so the count is back at -1 and the unique_ptr is the sole
    // owner.
    EXPECT_EQ(byCode->referenceCount(), -1);
    std::unique_ptr<GResourceMapping> byResource(list->removeByResourceId(303));
    EXPECT_EQ(byResource->itemId(), 3);
    std::unique_ptr<GResourceMapping> byItem(list->removeByItemId(2));
    EXPECT_EQ(byItem->resourceId(), 302u);
    EXPECT_EQ(list->entries(), 0u);
    EXPECT_EQ(list->removeByCode(7), nullptr);
}

TEST(ResourceMappingList, DeepCopyKeepsEveryEntry) {
    std::unique_ptr<GResourceMappingList> list(trayMap());
    std::unique_ptr<MPersistent> copy(list->deepCopy());
    ASSERT_EQ(copy->isA(), GResourceMappingList::kClassNumber);
    EXPECT_EQ(copy->entries(), 3u);
    EXPECT_TRUE(copy->equalContents(list.get()));
    // No mapping here was given an object id, so id 0 finds an entry in each list. Different
    // addresses show that the entries were duplicated and not shared.
    EXPECT_NE(copy->findById(0), list->findById(0));
}

TEST(ResourceMappingList, ACopiedSettingsTreeKeepsItsTrayMap) {
    GConfiguration settings(353);
    settings.add(trayMap());
    std::unique_ptr<MPersistent> copy(settings.deepCopy());
    const MPersistent* map = copy->findById(61);
    ASSERT_NE(map, nullptr);
    // Looked up through the copied tree, the map must still have its three entries; a copy that
    // rebuilt the list but not its contents would fail here.
    EXPECT_EQ(map->entries(), 3u);
    EXPECT_TRUE(copy->equalContents(&settings));
}

TEST(ResourceMapping, DefaultsAndEquality) {
    const GResourceMapping mapping;
    EXPECT_EQ(mapping.resourceId(), kNone);
    EXPECT_EQ(mapping.code(), 0);
    EXPECT_EQ(mapping.itemId(), 0);
    const GResourceMapping a(1, 2, 3, 4);
    // Each of these differs from a in just one of the four constructor values.
    const GResourceMapping others[] = {{9, 2, 3, 4}, {1, 9, 3, 4}, {1, 2, 9, 4}, {1, 2, 3, 9}};
    for (const GResourceMapping& other : others)
        EXPECT_FALSE(a.equalContents(&other));
    const GResourceMapping same(1, 2, 3, 4);
    EXPECT_TRUE(a.equalContents(&same));
}

}  // namespace
