// Paper-handling devices: the optional and active flags, the parts map's walk
// order and current part, the iteration over the current part's trays, and
// the older stored form.
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"

#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

using namespace stored;

// A part holding trays with the given ids.
GAttributeComposite* partOf(std::initializer_list<SHORT> trayIds) {
    // The part goes back as a bare pointer, and the caller has to pass it on at once, either to
    // addPart or to a unique_ptr.
    auto* part = new GAttributeComposite();
    for (SHORT id : trayIds)
        part->add(new GTray("Tray", id, 0));
    return part;
}

// Each part holds one tray whose id equals the part's key, so parts under different keys differ in
// content. The keys are added in the order given, which decides both the walk order and the part
// that becomes current.
GPaperHandlingDevice deviceWithParts(std::initializer_list<SHORT> keys) {
    GPaperHandlingDevice device("Feeder", GPaperHandlingDevice::kInputDevice, 1, 1, 3, 1, 0);
    for (SHORT key : keys)
        device.addPart(key, partOf({key}));
    return device;
}

// The vector starts out with a 99 in it, so a collectPartIds that only appended would spoil each
// comparison.
std::vector<SHORT> keysOf(const GPaperHandlingDevice& device) {
    std::vector<SHORT> keys{99};  // emptied first
    device.collectPartIds(keys);
    return keys;
}

TEST(PaperHandlingDevice, ADeviceThatIsNotOptionalIsAlwaysActive) {
    // The third argument is the optional flag and the fourth the active one. With optional at 0
    // the stored active value of 0 does not count, and setActive refuses with FALSE.
    GPaperHandlingDevice standard("Standard", 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(standard.isActive(), 1);
    EXPECT_EQ(standard.setActive(0), FALSE);
    EXPECT_EQ(standard.isActive(), 1);

    // An optional flag of 2 falls between the rules: setActive refuses it, yet the device is not
    // treated as always active, so the stored 0 is what isActive answers.
    GPaperHandlingDevice odd("Odd", 0, 2, 0, 0, 0, 0);
    EXPECT_EQ(odd.setActive(1), FALSE);
    EXPECT_EQ(odd.isActive(), 0);

    GPaperHandlingDevice feeder("Feeder", 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(feeder.setActive(1), TRUE);
    EXPECT_EQ(feeder.isActive(), 1);
    feeder.setActive(0);
    // The device was made inactive just before. Clearing the optional flag alone turns the answer
    // to 1, without another call to setActive.
    feeder.setOptional(0);
    EXPECT_EQ(feeder.isActive(), 1);
}

TEST(PaperHandlingDevice, AutoConfigurationSettersAnswerThePreviousValue) {
    GPaperHandlingDevice device("Feeder", 0, 1, 1, 2, 1, 0);
    // The 2 and the 1 handed back are the fifth and sixth constructor arguments; the new values
    // show only through the getters.
    EXPECT_EQ(device.setAutoConfigMode(3), 2);
    EXPECT_EQ(device.setAutoConfigSelectsPart(0), 1);
    EXPECT_EQ(device.autoConfigMode(), 3);
    EXPECT_EQ(device.autoConfigSelectsPart(), 0);
}

TEST(PaperHandlingDevice, PartsAreWalkedByBucketThenInTheOrderAdded) {
    // The walks fit buckets chosen by the key modulo 16: 3 and 19 share bucket 3, 16 and 0 share
    // bucket 0, and -1 as an unsigned number falls into bucket 15, behind 14. The first key added
    // becomes current, but 0 also stands for no current part, so after 0 the next key takes over.
    const struct {
        const char* what;
        std::initializer_list<SHORT> keys;
        std::vector<SHORT> walk;
        SHORT current;
    } cases[] = {
        {"3, 19, 5", {3, 19, 5}, {3, 19, 5}, 3},
        {"19 before 3 in one bucket", {19, 3}, {19, 3}, 19},
        {"buckets in order", {15, 1, 16, 0}, {16, 0, 1, 15}, 15},
        {"negative keys as unsigned", {-1, 14}, {14, -1}, -1},
        {"0 is current only until another key comes", {0, 7}, {0, 7}, 7},
        {"a replaced key goes last in its bucket", {3, 19, 3}, {19, 3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GPaperHandlingDevice device = deviceWithParts(c.keys);
        EXPECT_EQ(keysOf(device), c.walk);
        EXPECT_EQ(device.currentPartId(), c.current);
        // A replaced key must not count twice: 3, 19, 3 leaves two parts.
        EXPECT_EQ(device.partCount(), c.walk.size());
    }
}

TEST(PaperHandlingDevice, RemovingTheCurrentPartMakesTheFirstRemainingCurrent) {
    GPaperHandlingDevice device = deviceWithParts({3, 19, 5});
    // removePart hands the part over to the caller, so the result goes into a unique_ptr. Key 3
    // was current as the first one added, and 19 is next in the walk 3, 19, 5.
    std::unique_ptr<GAttributeComposite> removed(device.removePart(3));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(device.currentPartId(), 19);
    removed.reset(device.removePart(5));
    // Part 5 was not the current one, so its removal leaves the choice at 19.
    EXPECT_EQ(device.currentPartId(), 19);
    removed.reset(device.removePart(19));
    // With no part left the current id falls back to 0, and removing a key that is not there
    // answers null.
    EXPECT_EQ(device.currentPartId(), 0);
    EXPECT_EQ(device.removePart(19), nullptr);
    EXPECT_EQ(device.partCount(), 0u);
}

TEST(PaperHandlingDevice, ARemovedPartIsTheOneHeldOrACopyWhenShared) {
    GPaperHandlingDevice device;
    GAttributeComposite* part = partOf({1, 2});
    device.addPart(4, part);
    {
        // Copying a device does not clone its parts. As long as this copy lives, the part has a
        // second holder, and the original cannot give the object itself away.
        const GPaperHandlingDevice copy = device;  // shares the part
        EXPECT_EQ(copy.part(4), part);
        std::unique_ptr<GAttributeComposite> removed(device.removePart(4));
        EXPECT_NE(removed.get(), part);
        EXPECT_TRUE(removed->equalContents(part));
        // The count is one less than the number of holders. It is 0 here, with the copy as the
        // only holder, and -1 at the end of the test for a part that no device holds any more.
        EXPECT_EQ(part->referenceCount(), 0);
    }
    // This part was never in the copy, so the device is its only holder and must return that very
    // object.
    device.addPart(4, partOf({1}));
    GAttributeComposite* held = device.part(4);
    std::unique_ptr<GAttributeComposite> removed(device.removePart(4));
    EXPECT_EQ(removed.get(), held);
    EXPECT_EQ(removed->referenceCount(), -1);
}

TEST(PaperHandlingDevice, AddingThePartAlreadyUnderItsKeyKeepsIt) {
    GPaperHandlingDevice device;
    GAttributeComposite* part = partOf({1, 2});
    device.addPart(4, part);
    // The old and the new part are the same object here. If the old one were let go before the new
    // one is taken, the part would be destroyed while it is being added.
    device.addPart(4, part);
    ASSERT_EQ(device.part(4), part);
    // Neither a holder too many nor one too few: a single device still holds the part.
    EXPECT_EQ(part->referenceCount(), 0);
    EXPECT_EQ(device.partCount(), 1u);
    EXPECT_EQ(part->entries(), 2u);
}

TEST(PaperHandlingDevice, SetCurrentPartAcceptsOnlyExistingKeys) {
    GPaperHandlingDevice device = deviceWithParts({3, 5});
    // An unknown key is refused and the choice stays as it was, so a caller has to look at the
    // result to know whether the part changed.
    EXPECT_EQ(device.setCurrentPart(4), FALSE);
    EXPECT_EQ(device.currentPartId(), 3);
    EXPECT_EQ(device.setCurrentPart(5), TRUE);
    EXPECT_EQ(device.currentPartId(), 5);
    EXPECT_TRUE(device.hasPart(3));
    EXPECT_FALSE(device.hasPart(4));
}

TEST(PaperHandlingDevice, PartSizesCountTheChildrenOfEachPart) {
    GPaperHandlingDevice device;
    EXPECT_EQ(device.smallestPartSize(), 0u);
    EXPECT_EQ(device.largestPartSize(), 0u);
    EXPECT_EQ(device.currentPartSize(), 0u);
    device.addPart(1, partOf({1, 2, 3}));
    device.addPart(2, partOf({}));
    device.addPart(3, partOf({4, 5}));
    // The empty part 2 is passed over here, so the smallest size is the 2 of part 3 and not 0. As
    // the current part it does answer 0, as the last lines show.
    EXPECT_EQ(device.smallestPartSize(), 2u);
    EXPECT_EQ(device.largestPartSize(), 3u);
    EXPECT_EQ(device.currentPartSize(), 3u);
    device.setCurrentPart(2);
    EXPECT_EQ(device.currentPartSize(), 0u);
}

TEST(PaperHandlingDevice, IteratesTheTraysOfTheCurrentPart) {
    GPaperHandlingDevice device;
    // A device without parts still hands out an iterator, one that stops at once, so callers need
    // no check for null.
    EXPECT_FALSE(device.createIterator()->advance());
    device.addPart(1, partOf({1, 2}));
    device.addPart(2, partOf({7, 8, 9}));
    // Part 1 is current until now, being the first one added. The choice has to be made before
    // createIterator for the walk to run over trays 7, 8 and 9.
    device.setCurrentPart(2);
    std::vector<SHORT> trays;
    auto iterator = device.createIterator();
    while (iterator->advance())
        trays.push_back(static_cast<GTray*>(iterator->current())->trayId());
    EXPECT_EQ(trays, (std::vector<SHORT>{7, 8, 9}));
    EXPECT_EQ(device.entries(), 1u);  // a leaf to the tree searches
}

TEST(PaperHandlingDevice, EqualityComparesFieldsAndPartCountButNotParts) {
    GPaperHandlingDevice one("Feeder", 0, 1, 1, 3, 1, 9);
    // The copy is taken while the device has no parts, so each of the two gets parts of its own
    // below.
    GPaperHandlingDevice other = one;
    one.addPart(1, partOf({1}));
    other.addPart(1, partOf({2, 3}));
    // One tray against two makes no difference, because only the number of parts is compared. A
    // caller that cares about their content has to compare the parts one by one.
    EXPECT_TRUE(one.equalContents(&other));
    // Even an empty part raises the count to two against one and ends the equality.
    other.addPart(2, partOf({}));
    EXPECT_FALSE(one.equalContents(&other));

    const GPaperHandlingDevice base(301, "Feeder", 0, 1, 1, 3, 1, "Feeder", "", 9);
    // Each row changes one argument of base, so a field that the comparison left out would make
    // its own row fail.
    const GPaperHandlingDevice variants[] = {
        GPaperHandlingDevice(301, "Other", 0, 1, 1, 3, 1, "Feeder", "", 9),
        GPaperHandlingDevice(301, "Feeder", 1, 1, 1, 3, 1, "Feeder", "", 9),
        GPaperHandlingDevice(301, "Feeder", 0, 0, 1, 3, 1, "Feeder", "", 9),
        GPaperHandlingDevice(301, "Feeder", 0, 1, 0, 3, 1, "Feeder", "", 9),
        GPaperHandlingDevice(301, "Feeder", 0, 1, 1, 2, 1, "Feeder", "", 9),
        GPaperHandlingDevice(301, "Feeder", 0, 1, 1, 3, 0, "Feeder", "", 9),
        GPaperHandlingDevice(302, "Feeder", 0, 1, 1, 3, 1, "Feeder", "", 9),
        GPaperHandlingDevice(301, "Feeder", 0, 1, 1, 3, 1, "Feeder", "", 8),
    };
    for (const auto& variant : variants)
        EXPECT_FALSE(base.equalContents(&variant));
    GPaperHandlingDevice current = deviceWithParts({1, 2});
    // Fields and number of parts are the same in both, so only the current part, 1 against 2,
    // tells them apart.
    GPaperHandlingDevice otherCurrent = current;
    otherCurrent.setCurrentPart(2);
    EXPECT_FALSE(current.equalContents(&otherCurrent));
}

// A version-1 device: no auto-configuration fields and no display name.
std::vector<std::uint8_t> versionOneDevice(DWORD parts) {
    // The order of the fields is the stored layout: version, name, three LONG values, the current
    // part's id and the number of parts. Each part then follows as its key and its own stored
    // image.
    auto bytes = attributeHead(GPaperHandlingDevice::kClassNumber) +
                 bytesOf(DWORD{1}, RWCString("Feeder"), LONG{0}, LONG{1}, LONG{1}, SHORT{2}, parts);
    for (DWORD key = 1; key <= parts; ++key) {
        // The part is needed only for its bytes and no device takes it over, so the unique_ptr
        // frees it after each round.
        const std::unique_ptr<GAttributeComposite> part(partOf({static_cast<SHORT>(key)}));
        bytes = bytes + bytesOf(static_cast<SHORT>(key)) + storeToBytes(part.get());
    }
    return bytes;
}

TEST(PaperHandlingDevice, AVersionOneDeviceIsRecognisedByModelName) {
    // The fields missing from this version are filled in while reading. The mode becomes 1 in each
    // case, while the selecting flag depends on the number of parts: 1 from two parts upwards, 0
    // below that.
    const struct {
        DWORD parts;
        LONG selectsPart;
    } cases[] = {{3, 1}, {2, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        auto device = restoreFromBytes<GPaperHandlingDevice>(versionOneDevice(c.parts));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->autoConfigMode(), 1);
        EXPECT_EQ(device->autoConfigSelectsPart(), c.selectsPart);
        EXPECT_EQ(device->partCount(), c.parts);
        // The stored id comes back as it is, even in the rows with one part or none, where key 2
        // does not exist.
        EXPECT_EQ(device->currentPartId(), 2);
        EXPECT_TRUE(device->displayName().text().isNull());
    }
}

// A writer never stores a key twice. Taking the second part would let go of
// the first while a later reference in the stream could still name it.
TEST(PaperHandlingDevice, ARepeatedPartKeyFailsTheRestoreInsteadOfLeavingADanglingReference) {
    const GAttributeComposite empty;
    // One image serves for each part; on reading, each occurrence becomes an object of its own
    // with the next number.
    const std::vector<std::uint8_t> part = storeToBytes(&empty);
    const auto head = attributeHead(GPaperHandlingDevice::kClassNumber) +
                      bytesOf(DWORD{1}, RWCString("Feeder"), LONG{0}, LONG{1}, LONG{1}, SHORT{1});
    // The device is object 0, the first part object 1.
    const auto repeatedThenNamed = head + bytesOf(DWORD{3}, SHORT{1}) + part + bytesOf(SHORT{1}) + part +
                                   bytesOf(SHORT{2}, kRef, std::uint32_t{1});
    EXPECT_EQ(restoreFromBytes<GPaperHandlingDevice>(repeatedThenNamed), nullptr);
    // The repeated key must fail by itself, without any later reference to the first part.
    const auto repeated = head + bytesOf(DWORD{2}, SHORT{1}) + part + bytesOf(SHORT{1}) + part;
    EXPECT_EQ(restoreFromBytes<GPaperHandlingDevice>(repeated), nullptr);
    // A reference is fine as long as the keys differ: key 2 names object 1, so both keys hold the
    // same part, which the comparison of pointers confirms.
    const auto distinct = head + bytesOf(DWORD{2}, SHORT{1}) + part + bytesOf(SHORT{2}, kRef, std::uint32_t{1});
    auto device = restoreFromBytes<GPaperHandlingDevice>(distinct);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->part(1), device->part(2));
}

TEST(PaperHandlingDevice, AVersionTwoDeviceKeepsEveryField) {
    GPaperHandlingDevice device(301, "Envelope feeder", 0, 1, 0, 2, 1, "Envelopes", "pdres.dll", 91);
    device.addPart(5, partOf({5, 6}));
    // 21 modulo 16 is 5, so both parts share a bucket, and the comparison of keys below also
    // checks that the order inside a bucket survives storing.
    device.addPart(21, partOf({21}));
    // 21 is not the part that became current by itself, so a restore that lost the stored choice
    // would be noticed.
    device.setCurrentPart(21);
    auto restored = restoreFromBytes<GPaperHandlingDevice>(storeToBytes(&device));
    ASSERT_NE(restored, nullptr);
    // equalContents looks at the number of parts but not into them, so the keys and each part are
    // compared separately afterwards.
    EXPECT_TRUE(restored->equalContents(&device));
    EXPECT_EQ(keysOf(*restored), keysOf(device));
    for (SHORT key : {5, 21})
        EXPECT_TRUE(restored->part(key)->equalContents(device.part(key)));
    EXPECT_EQ(restored->displayName().module(), RWCString("pdres.dll"));
}

}  // namespace
