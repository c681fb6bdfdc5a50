// Storing and restoring the value settings, small values, associations,
// mappings and capabilities: round trips, stored sizes, copies, and corrupt
// or truncated input.
#include "framework/settings/association.h"
#include "framework/settings/binary_data.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/display_string.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/pmd_version_info.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/framework/test_objects.h"
#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

using namespace stored;

// The third byte is zero, so code that took the bytes for a C string would lose the 0x01 behind
// it.
MPersistent* blob() {
    BYTE* bytes = new BYTE[4]{0xDE, 0xAD, 0x00, 0x01};
    return new GBinaryData(bytes, 4, 1, 17);
}

// An empty string sits between two others, so a reader that stops at a zero length, or skips it,
// gives a different list after the round trip.
MPersistent* versionInfo() {
    auto* info = new GPMDVersionInfo(0x00010002, 0x00030004, 5, 20);
    info->setFirstValue(0xFFFFFFFF);
    info->setSecondValue(6);
    info->addString("pd");
    info->addString("");
    info->addString("model");
    return info;
}

// The key gets a nonzero object id of its own, so a nested object with an id takes part in the
// round trips too.
MPersistent* sampleAssociation() {
    auto* key = new GPersistableULong(1);
    key->setObjectId(3);
    return new MPersistentAssociation(key, new GDisplayString(301, "Tray 1", ""), 21);
}

// The two associations use different classes for both key and name, so a restore has to build each
// nested object from its stored class number and cannot assume one class for the whole list.
MPersistent* associationList() {
    auto* list = new MAssociationList(23);
    list->add(sampleAssociation());
    list->add(new MPersistentAssociation(new GPersistableLong(-1), new GSelectionString("ON", 1, 0), 0));
    return list;
}

// The item ids 1 and 2 must differ, because `insert` refuses a mapping whose id is already in the
// list and the sample would shrink to one entry.
MPersistent* mappingList() {
    auto* list = new GResourceMappingList(61);
    list->insert(new GResourceMapping(301, 7, 1, 0));
    list->insert(new GResourceMapping(GResourceMapping::kNoResource, 15, 2, 0));
    return list;
}

MPersistent* capabilities() {
    const DWORD bits[] = {0, 12};
    return new GCapabilities(136, 13, bits, 2);
}

MPersistent* cleared(GAttribute* attribute) {
    attribute->setModified(0);
    return attribute;
}

// `basePart` does two jobs. As an offset it leads to the class's own version in a stored image,
// and the value kAttributePart also marks the sample as a GAttribute, which the registration test
// checks against `isKindOf`. A new sample has to be right on both counts.
struct ValueSample {
    const char* name;
    // Runs anew for each test, so a test may change its object without another test seeing it.
    std::function<MPersistent*()> make;
    RWClassID number;
    size_t basePart;  // where the class's own version starts; 0: the version is not checked
    bool copyIsNew;   // a copy has object id 0 and a new stamp
};

// The names become test names once their spaces are removed, so they must still differ from each
// other without spaces and hold only letters and digits besides them.
const ValueSample kValueSamples[] = {
    {"value", [] { return cleared(new GValueAttribute(-3, 247)); }, 763, kAttributePart, false},
    {"value32", [] { return new GValue32Attribute(0xFFFFFFF0, 14); }, 789, kAttributePart, false},
    {"string", [] { return new GStringAttribute("Letter", 12); }, 776, kAttributePart, false},
    {"empty string", [] { return new GStringAttribute(); }, 776, kAttributePart, false},
    {"range", [] { return new GRangeAttribute(-5, 600, 5, 300, 13); }, 762, kAttributePart, false},
    {"display string", [] { return new GDisplayString(301, "Tray 1", "pdres.dll"); }, 786, kPersistentPart, false},
    {"display string attribute", [] { return new GDisplayStringAttribute(15, 301, "Tray 1", "pdres.dll"); }, 787,
     kAttributePart, false},
    {"selection string", [] { return new GSelectionString("@PJL SET", -2, 16); }, 1008, kPersistentPart, false},
    {"binary data", blob, 4, kPersistentPart, true},
    {"empty binary data", [] { return new GBinaryData(); }, 4, kPersistentPart, true},
    {"long", [] { return new GPersistableLong(-9); }, 777, kPersistentPart, true},
    {"unsigned long", [] { return new GPersistableULong(0xFFFFFFFF); }, 778, kPersistentPart, true},
    {"version info", versionInfo, 1051, kPersistentPart, false},
    {"sampleAssociation", sampleAssociation, 771, kPersistentPart, true},
    {"empty sampleAssociation", [] { return new MPersistentAssociation(); }, 771, kPersistentPart, true},
    {"sampleAssociation list", associationList, 772, 0, false},
    {"resource mapping", [] { return new GResourceMapping(301, 7, 1, 22); }, 1004, kPersistentPart, false},
    {"resource mapping list", mappingList, 1005, 0, false},
    {"capabilities", capabilities, 1003, kPersistentPart, false},
    {"empty capabilities", [] { return new GCapabilities(); }, 1003, kPersistentPart, false},
};

class EverySample : public ::testing::TestWithParam<ValueSample> {
protected:
    std::unique_ptr<MPersistent> fObject{GetParam().make()};
};

TEST_P(EverySample, ComesBackEqualInRawAndPortableStreams) {
    // Both instantiations have the same function type, which lets one list hold them and one loop
    // body check both stream kinds.
    for (auto trip : {throughMemory<RWbostream, RWbistream>, throughMemory<RWpostream, RWpistream>}) {
        auto restored = trip(fObject.get());
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->isA(), GetParam().number);
        EXPECT_TRUE(restored->equalContents(fObject.get()));
        EXPECT_TRUE(restored->isEqual(fObject.get()));
        EXPECT_EQ(restored->stamp(), fObject->stamp());
    }
}

TEST_P(EverySample, StoredSizeIsTheNumberOfBytesWritten) {
    // `saveGuts` writes the contents alone, while `storeToBytes` puts a tag byte and a two-byte
    // class number in front. The two sizes are therefore compared with different images.
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    fObject->saveGuts(out);
    EXPECT_EQ(fObject->binaryStoreSize(), buffer.bytes().size());
    EXPECT_EQ(rwStoreSize(fObject.get()), storeToBytes(fObject.get()).size());
}

TEST_P(EverySample, IsRegisteredUnderItsNumberAndKnowsItsKinds) {
    EXPECT_EQ(fObject->isA(), GetParam().number);
    EXPECT_TRUE(fObject->isKindOf(GetParam().number));
    EXPECT_TRUE(fObject->isKindOf(MPersistent::kClassNumber));
    // Works in both directions: samples with any other `basePart`, the lists with 0 included, must
    // deny being a GAttribute.
    EXPECT_EQ(fObject->isKindOf(GAttribute::kClassNumber), GetParam().basePart == kAttributePart);
    // The factory finds a class only by its registered number, so this fails for a class that was
    // left out of the registration.
    std::unique_ptr<RWCollectable> created(RWFactory::getFactory().create(GetParam().number));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->isA(), GetParam().number);
}

TEST_P(EverySample, CopiesKeepIdAndStampExceptForKeysAndBlobs) {
    fObject->setObjectId(41);
    std::unique_ptr<MPersistent> copy(fObject->copy());
    // For these samples the test ends after the id and the stamp; their contents are not compared
    // here.
    if (GetParam().copyIsNew) {
        EXPECT_EQ(copy->objectId(), 0u);
        EXPECT_NE(copy->stamp(), fObject->stamp());
        return;
    }
    EXPECT_EQ(copy->objectId(), 41u);
    EXPECT_EQ(copy->stamp(), fObject->stamp());
    EXPECT_TRUE(copy->equalContents(fObject.get()));
}

TEST_P(EverySample, EveryTruncationFailsCleanly) {
    const auto image = storeToBytes(fObject.get());
    // Runs from the empty image up to one byte short of the full one. The full length is left out
    // because it restores.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(image).first(cut)), nullptr);
    }
}

TEST_P(EverySample, AnUnknownClassVersionFailsTheRestore) {
    if (GetParam().basePart == 0)
        GTEST_SKIP() << "the lists take any version of their own";
    auto image = storeToBytes(fObject.get());
    // With the three leading bytes, the version lies at 3 + 12 = 15 for a plain persistent class
    // and at 3 + 20 = 23 for an attribute.
    const size_t at = 3 + GetParam().basePart;  // after the tag and class number
    DWORD version = 0;
    std::memcpy(&version, &image[at], sizeof version);
    // Proves that the offset really points at a version. If a base part changed its size, the test
    // would otherwise damage some other field and could pass for the wrong reason.
    ASSERT_EQ(version, 1u);
    // The raw stream holds the DWORD with its low byte first, so changing this one byte turns
    // version 1 into version 2.
    image[at] = 2;
    EXPECT_EQ(restoreFromBytes<MPersistent>(image), nullptr);
}

TEST_P(EverySample, MutatedBytesNeverCrashOrLeak) {
    const auto image = storeToBytes(fObject.get());
    // Seeding with the class number gives the same damage in every run, so a failing round can be
    // repeated.
    std::mt19937 random(GetParam().number);
    for (int round = 0; round < 300; ++round) {
        auto bytes = image;
        for (int flips = 0; flips < 2; ++flips)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        // The result is dropped on purpose. A changed byte may hit a plain value and still give a
        // valid object, so neither an object nor null can be expected.
        restoreFromBytes<MPersistent>(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, EverySample, ::testing::ValuesIn(kValueSamples), [](const auto& info) {
    std::string name = info.param.name;
    // The test framework does not accept spaces in parameter names.
    std::erase(name, ' ');
    return name;
});

TEST(ValuePersistence, TheListsTakeAnyVersionOfTheirOwn) {
    for (auto make : {associationList, mappingList}) {
        std::unique_ptr<MPersistent> list(make());
        auto image = storeToBytes(list.get());
        // The lists write their own version after their entries, as the last DWORD. Its low byte
        // is four from the end, so the stored version becomes 9.
        image[image.size() - 4] = 9;
        auto restored = restoreFromBytes<MPersistent>(image);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(list.get()));
    }
}

TEST(ValuePersistence, RestoredListsTakeTheirEntriesAsStored) {
    // Two mappings with the same item id, which `insert` would refuse.
    const auto stored = bytesOf(kNew, RWClassID{1005}, DWORD{1}, DWORD{61}, DWORD{0}, DWORD{1}, DWORD{2}) +
                        objectHead(1004) + bytesOf(DWORD{1}, DWORD{301}, WORD{7}, SHORT{1}) +
                        objectHead(1004) + bytesOf(DWORD{1}, DWORD{302}, WORD{8}, SHORT{1}) + bytesOf(DWORD{1});
    auto restored = restoreFromBytes<GResourceMappingList>(stored);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->entries(), 2u);
    // Both entries carry item id 1. The search answers with the one stored first, whose code is 7,
    // and not with the second, whose code is 8.
    EXPECT_EQ(restored->findByItemId(1)->code(), 7);
}

TEST(ValuePersistence, StoredRangesKeepTheirBoundsAndStepInOrder) {
    const auto stored = attributeHead(762) + bytesOf(DWORD{1}, SHORT{10}, SHORT{5}, SHORT{-2}, SHORT{40});
    auto restored = restoreFromBytes<GRangeAttribute>(stored);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->maximum(), 10);
    // None of the stored numbers is 1, so this step comes from the restore and not from the
    // stream.
    EXPECT_EQ(restored->step(), 1);
    EXPECT_EQ(restored->value(), 40);  // as stored: only setting or stepping clamps it
    // Stepping up from 40 would move further beyond the maximum of 10, so the result is the
    // maximum itself.
    restored->increment();
    EXPECT_EQ(restored->value(), 10);
}

TEST(ValuePersistenceBadInput, OversizedLengthsAndCountsFailCleanly) {
    // Close enough to the top of the DWORD range that adding a small size in 32 bits wraps round:
    // 0xFFFFFFF0 + 16 is 0. A length check written as such a sum would let it through.
    constexpr DWORD kHuge = 0xFFFFFFF0;
    // Besides the huge values there are near misses: a blob of length 3 with two bytes left, and
    // 17 capability bits, which need three bytes, with two present. The last two cases have a name
    // that is nil, or a complete object of class 1008 where a display string, class 786, belongs.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"blob length", objectHead(4) + bytesOf(DWORD{1}, kHuge, LONG{1})},
        {"blob length one past the bytes left", objectHead(4) + bytesOf(DWORD{1}, DWORD{3}, LONG{1}, BYTE{1}, BYTE{2})},
        {"string attribute text", attributeHead(776) + bytesOf(DWORD{1}, kHuge)},
        {"display string module", objectHead(786) + bytesOf(DWORD{1}, kHuge)},
        {"display string text", objectHead(786) + bytesOf(DWORD{1}, DWORD{0}, kHuge)},
        {"selection string text", objectHead(1008) + bytesOf(DWORD{1}, kHuge, SHORT{0})},
        {"version info string count",
         objectHead(1051) + bytesOf(DWORD{1}, DWORD{0}, DWORD{0}, WORD{1}, DWORD{0}, DWORD{0}, kHuge)},
        {"version info string length",
         objectHead(1051) + bytesOf(DWORD{1}, DWORD{0}, DWORD{0}, WORD{1}, DWORD{0}, DWORD{0}, DWORD{1}, kHuge)},
        {"capability bit count", objectHead(1003) + bytesOf(DWORD{1}, DWORD{0xFFFFFFFF})},
        {"capability bits one byte short", objectHead(1003) + bytesOf(DWORD{1}, DWORD{17}, BYTE{1}, BYTE{2})},
        {"sampleAssociation list count", objectHead(772) + bytesOf(DWORD{1}, kHuge)},
        {"mapping list count", objectHead(1005) + bytesOf(DWORD{1}, kHuge)},
        {"embedded name missing", attributeHead(787) + bytesOf(DWORD{1}, kNil)},
        {"embedded name of another class",
         attributeHead(787) + bytesOf(DWORD{1}) + objectHead(1008) + bytesOf(DWORD{1}, DWORD{0}, SHORT{0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(restoreFromBytes<MPersistent>(c.bytes), nullptr);
    }
}

TEST(ValuePersistenceBadInput, AFailedRestoreLeavesTheFieldsAsTheyWere) {
    GPMDVersionInfo info(1, 2, 3, 4);
    info.addString("kept");
    // Starts directly with the MPersistent part, since `restoreGuts` is called without the tag and
    // class number. The stream announces two strings but ends after the first, "x", so the failure
    // comes when all the nines have already been read.
    const auto stored = bytesOf(DWORD{1}, DWORD{4}, DWORD{0}, DWORD{1}, DWORD{9}, DWORD{9}, WORD{9}, DWORD{9},
                                DWORD{9}, DWORD{2}, DWORD{1}, std::uint8_t{'x'});
    RWMemoryReader source(stored);
    RWbistream in(source);
    info.restoreGuts(in);
    EXPECT_TRUE(in.bad());
    // Still the constructor's 2 and not the stored 9: values that were read correctly must not
    // reach the object when a later one fails.
    EXPECT_EQ(info.wordA(), 2u);
    ASSERT_EQ(info.strings().entries(), 1u);
    EXPECT_EQ(info.strings()[0], RWCString("kept"));
}

}  // namespace
