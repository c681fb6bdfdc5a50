// One stored settings tree holding every reader that reads an object it does
// not keep (an enumeration's current choice, display-string attributes, the
// names embedded in a tray and a bin, an association list, a state holding a
// bundle) beside every other settings class, restored from damaged copies of
// its image: every truncation, every byte changed, and every object start
// turned into a reference to an earlier object. Whatever comes back must be
// whole: it is deep-copied, stored again, searched and merged. The sanitizer
// builds turn any freed or leaked object into a failure.
#include "framework/core/composite.h"
#include "framework/device/bin.h"
#include "framework/device/media_pool.h"
#include "framework/device/tray.h"
#include "framework/settings/association.h"
#include "framework/settings/binary_data.h"
#include "framework/settings/booklet_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/display_string.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/pmd_version_info.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphic_bundle.h"
#include "platform/toolsh/factory.h"
#include "tests/graphics/test_attributes.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

GMedia* letter(LONG orientation) {
    return new GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, orientation, 1, 600, 600, 190, 2, "aux",
                      "Plain");
}

GEnumAttribute* paperSource() {
    auto* enumeration = new GEnumAttribute(200);
    for (SHORT value : {1, 2, 3})
        enumeration->add(new GValueAttribute(value, 300));
    enumeration->selectNext();
    return enumeration;
}

GMediaPool* mediaPool() {
    auto* pool = new GMediaPool(setting::mediaPool);
    pool->add(letter(0));
    pool->add(letter(90));
    pool->selectNext();
    return pool;
}

MAssociationList* associations() {
    auto* list = new MAssociationList(23);
    list->add(new MPersistentAssociation(new GPersistableULong(1), new GDisplayString(301, "Tray 1", ""), 21));
    list->add(new MPersistentAssociation(new GPersistableLong(-1), new GSelectionString("ON", 1, 0), 0));
    return list;
}

GState* stateWithBundle() {
    auto* bundle = new GGraphicBundle();
    bundle->setPen(new TestPen(0, 3));
    auto* state = new GState(setting::documentState);
    state->add(bundle);
    state->add(new TestBrush(setting::brush, 2));
    return state;
}

GPMDVersionInfo* versionInfo() {
    auto* info = new GPMDVersionInfo(0x00010002, 0x00030004, 5, 20);
    info->addString("pd");
    return info;
}

MPersistent* mixedTree() {
    auto* root = new GConfiguration(1);
    root->add(paperSource());
    root->add(new GDisplayStringAttribute(15, 301, "Tray 1", "pdres.dll"));
    root->add(new GDisplayStringAttribute(16, 0, "Upper", ""));
    root->add(new GTray(301, "Tray 2", 2, 1, -2, 500, 250, letter(0), "Tray 2", "pdres.dll", 0));
    root->add(new GBin(302, "Upper", 1, 3, 4, 250, 10, 1, 5, "Upper bin", "", 0));
    root->add(associations());
    root->add(stateWithBundle());
    root->add(mediaPool());
    auto* shared = new GValue32Attribute(0xFFFFFFF0, 14);
    root->add(shared);
    auto* nested = new MPersistentComposite(40);
    nested->add(shared);  // met twice: stored once, then as a reference
    nested->add(new GStringAttribute("Letter", 12));
    root->add(nested);
    auto* group = new GAttributeComposite(41);
    group->add(new GRangeAttribute(-5, 600, 5, 300, 13));
    group->add(new GValueAttribute(-3, 247));
    root->add(group);
    BYTE* bytes = new BYTE[4]{0xDE, 0xAD, 0x00, 0x01};
    root->add(new GBinaryData(bytes, 4, 1, 17));
    root->add(versionInfo());
    auto* mappings = new GResourceMappingList(61);
    mappings->insert(new GResourceMapping(301, 7, 1, 0));
    root->add(mappings);
    const DWORD bits[] = {0, 12};
    root->add(new GCapabilities(136, 13, bits, 2));
    auto* booklet = new GBookletComposite(2, 0);
    booklet->addEntryPair(1, 4);
    root->add(booklet);
    return root;
}

std::unique_ptr<MPersistent> restoreAny(const std::vector<std::uint8_t>& bytes) {
    RWMemoryReader source(bytes);
    RWbistream in(source);
    std::unique_ptr<RWCollectable> object(rwReadObject(in));
    if (in.bad()) {
        EXPECT_EQ(object, nullptr) << "a failed restore handed out an object";
        return nullptr;
    }
    auto* persistent = dynamic_cast<MPersistent*>(object.get());
    if (persistent)
        object.release();
    return std::unique_ptr<MPersistent>(persistent);
}

/// Searches for each id and class the tree was built with.
void search(MPersistent& tree) {
    for (DWORD id : {1u, 14u, 15u, 23u, 41u, 189u, 200u, 246u, 300u}) {
        tree.findById(id);
        std::unique_ptr<MPersistent> selection(tree.selectById(id));
        MPersistentComposite into;
        tree.collectById(id, &into);
    }
    for (RWClassID number : {763, 764, 786, 787, 1001, 101, 758}) {
        tree.findByClass(number);
        tree.findByKind(number);
        std::unique_ptr<MPersistent> selection(tree.selectByKind(number));
    }
    auto children = tree.createIterator();
    while (children->advance())
        tree.findEqual(children->current());
}

/// Merges every attribute of `from` into a scratch state and into the
/// attribute of `into` in the same place.
void merge(MPersistent& into, const MPersistent& from) {
    GState scratch(246);
    auto theirs = from.createIterator();
    auto mine = into.createIterator();
    while (theirs->advance() && mine->advance()) {
        GAttribute* attribute = asAttribute(theirs->current());
        if (!attribute)
            continue;
        scratch.merge(attribute);
        if (GAttribute* target = asAttribute(mine->current()))
            target->merge(attribute);
    }
}

/// What every restored tree must survive.
void exercise(const std::vector<std::uint8_t>& image) {
    std::unique_ptr<MPersistent> tree = restoreAny(image);
    if (!tree)
        return;
    std::unique_ptr<MPersistent> copy(tree->deepCopy());
    ASSERT_NE(copy, nullptr);
    const std::vector<std::uint8_t> again = storeToBytes(tree.get());
    EXPECT_EQ(rwStoreSize(tree.get()), again.size());
    storeToBytes(copy.get());
    search(*tree);
    merge(*copy, *tree);
    merge(*tree, *copy);
}

/// Offsets at which an object starts (the new-object tag, a class number the
/// factory knows and the first version of every class), each with its index
/// in the order the reader numbers objects.
std::vector<size_t> objectStarts(const std::vector<std::uint8_t>& image) {
    std::vector<size_t> starts;
    for (size_t at = 0; at + 7 <= image.size(); ++at) {
        RWClassID number = 0;
        DWORD version = 0;
        std::memcpy(&number, &image[at + 1], 2);
        std::memcpy(&version, &image[at + 3], 4);
        if (image[at] != stored::kNew || version != 1)
            continue;
        if (std::unique_ptr<RWCollectable>(RWFactory::getFactory().create(number)))
            starts.push_back(at);
    }
    return starts;
}

class SettingsTreeDamage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::unique_ptr<MPersistent> tree(mixedTree());
        fImage = storeToBytes(tree.get());
        auto restored = restoreAny(fImage);
        ASSERT_NE(restored, nullptr);
        ASSERT_TRUE(restored->equalContents(tree.get()));
        // Blobs and associations copy to object id 0; the enumerations must
        // copy whole, current choice included.
        const std::unique_ptr<MPersistent> copy(restored->deepCopy());
        for (DWORD enumeration : {200u, setting::mediaPool})
            ASSERT_TRUE(copy->findById(enumeration)->equalContents(tree->findById(enumeration)));
        fStarts = objectStarts(fImage);
        ASSERT_GE(fStarts.size(), 40u);
    }

    std::vector<std::uint8_t> fImage;
    std::vector<size_t> fStarts;
};

// Bytes 223-227 start the second display-string attribute (object 7); a
// reference to object 6, the name the first one read and let go, puts that
// name into the configuration, and the rest of the image then fails the
// restore, freeing the configuration and the name with it.
TEST_F(SettingsTreeDamage, ANameLetGoThenTakenByTheFailedTreeIsFreedOnce) {
    ASSERT_EQ(fStarts[7], 223u);
    std::vector<std::uint8_t> damaged = fImage;
    const std::uint8_t reference[] = {0x02, 0x06, 0x00, 0x00, 0x00};
    std::copy(std::begin(reference), std::end(reference), damaged.begin() + 223);
    EXPECT_EQ(restoreAny(damaged), nullptr);
}

TEST_F(SettingsTreeDamage, EveryTruncationFailsCleanly) {
    for (size_t cut = 0; cut < fImage.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> cutImage(fImage.begin(), fImage.begin() + static_cast<long>(cut));
        EXPECT_EQ(restoreAny(cutImage), nullptr);
    }
}

TEST_F(SettingsTreeDamage, EveryChangedByteRestoresWholeOrFails) {
    const std::function<std::uint8_t(std::uint8_t)> changes[] = {
        [](std::uint8_t) { return 0x00; },
        [](std::uint8_t) { return 0x01; },
        [](std::uint8_t) { return 0x02; },
        [](std::uint8_t) { return 0xFF; },
        [](std::uint8_t b) { return static_cast<std::uint8_t>(b + 1); },
        [](std::uint8_t b) { return static_cast<std::uint8_t>(b - 1); },
        [](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0x01); },
        [](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0x80); },
    };
    std::vector<std::uint8_t> damaged = fImage;
    for (size_t at = 0; at < fImage.size(); ++at) {
        SCOPED_TRACE(at);
        for (const auto& change : changes) {
            damaged[at] = change(fImage[at]);
            if (damaged[at] != fImage[at])
                exercise(damaged);
        }
        damaged[at] = fImage[at];
    }
}

// The reference is written over the start of the object's own bytes, so the
// rest of them are read as whatever follows: the shape of a reference left
// behind by a store that went wrong.
TEST_F(SettingsTreeDamage, AReferenceToAnyEarlierObjectAtAnyObjectStartRestoresWholeOrFails) {
    for (size_t object = 1; object < fStarts.size(); ++object) {
        for (DWORD earlier = 0; earlier < object; ++earlier) {
            SCOPED_TRACE(::testing::Message() << "object " << object << " names " << earlier);
            std::vector<std::uint8_t> damaged = fImage;
            const auto reference = stored::bytesOf(stored::kRef, earlier);
            std::copy(reference.begin(), reference.end(), damaged.begin() + static_cast<long>(fStarts[object]));
            exercise(damaged);
        }
    }
}

}  // namespace
