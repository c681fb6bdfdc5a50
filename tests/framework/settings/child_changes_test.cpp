#include "framework/settings/child_changes.h"

#include "framework/core/iterator.h"
#include "framework/settings/attribute_composite.h"
#include "tests/framework/test_objects.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

using Values = std::map<DWORD, DWORD>;

std::unique_ptr<GAttributeComposite> compositeOf(const Values& values) {
    auto composite = std::make_unique<GAttributeComposite>(0);
    for (const auto& [id, value] : values)
        composite->add(new TestAttribute(id, value));
    return composite;
}

Values valuesOf(const MPersistent& composite) {
    Values values;
    const auto children = composite.createIterator();
    while (children->advance())
        values[children->current()->objectId()] = static_cast<const TestAttribute*>(children->current())->fValue;
    return values;
}

std::optional<std::string> idOf(const MPersistent& child) {
    return std::to_string(child.objectId());
}

// Read as {1, 2, 4}: this writer changed 1, left 2 and dropped 4 and added
// 5, while another changed 2 and added 3.
TEST(ChildChanges, StoredTakesThisWritersChangesAndKeepsTheOthers) {
    const auto asRead = compositeOf({{1, 10}, {2, 20}, {4, 40}});
    const auto mine = compositeOf({{1, 11}, {2, 20}, {5, 50}});
    const auto stored = compositeOf({{1, 10}, {2, 22}, {3, 30}, {4, 40}});
    applyChildChanges(*stored, *asRead, *mine, idOf);
    EXPECT_EQ(valuesOf(*stored), (Values{{1, 11}, {2, 22}, {3, 30}, {5, 50}}));
    EXPECT_EQ(valuesOf(*mine), (Values{{1, 11}, {2, 20}, {5, 50}})) << "nothing of this writer's is taken";
}

TEST(ChildChanges, AChildWithoutAKeyIsLeftAlone) {
    const auto asRead = compositeOf({{1, 10}, {7, 70}});
    const auto mine = compositeOf({{1, 11}});
    const auto stored = compositeOf({{1, 10}, {7, 71}});
    applyChildChanges(*stored, *asRead, *mine, [](const MPersistent& child) {
        return child.objectId() == 7 ? std::nullopt : idOf(child);
    });
    EXPECT_EQ(valuesOf(*stored), (Values{{1, 11}, {7, 71}}));
}

// A list-valued child (the watermark records) was one value: a writer that
// added an entry put its whole list over the stored one, and another
// writer's entry was lost. Its entries are merged by their own key.
TEST(ChildChanges, AListChildTakesThisWritersEntriesAndKeepsTheOthers) {
    const auto withList = [](DWORD other, const Values& entries) {
        auto group = compositeOf({{1, other}});
        auto list = compositeOf(entries);
        list->setObjectId(9);
        group->add(list.release());
        return group;
    };
    const auto asRead = withList(10, {{1, 10}, {2, 20}});
    const auto mine = withList(11, {{1, 10}, {2, 21}, {3, 30}});
    const auto stored = withList(10, {{1, 10}, {2, 20}, {4, 40}});
    const EntryKeys entriesOfNine = [](const MPersistent& child) {
        return child.objectId() == 9 ? ChildKey(idOf) : ChildKey();
    };
    applyChildChanges(*stored, *asRead, *mine, idOf, entriesOfNine);
    const MPersistent* list = stored->findById(9);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(valuesOf(*list), (Values{{1, 10}, {2, 21}, {3, 30}, {4, 40}}));
    EXPECT_EQ(static_cast<const TestAttribute*>(stored->findById(1))->fValue, 11u);
}

}  // namespace
