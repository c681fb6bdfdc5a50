/*
 * Checks the dictionary in which a device keeps its fonts and other objects: fonts are filed under
 * a key and a code index, other objects under a key in one of several maps. The tests follow
 * ownership by counting live font bodies and comparing body pointers: putting an object in hands
 * it over, a font copy shares its body, and taking removes the entry but keeps the object alive.
 * Two devices with a dictionary each let the merge be checked across owners.
 */
#include "fonts/resource_dictionary.h"

#include "graphics/brush.h"
#include "graphics/pen.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/plain_render_device.h"

#include <gtest/gtest.h>

namespace {

class ResourceDictionary : public ::testing::Test {
protected:
    /// A new font handle (its body shared by nothing else) of `device`.
    TestFont* newFont(GRenderDevice* device) {
        auto* font = new TestFont(new TestFontImp(sampleCreationRecord()), device);
        // A nonzero number, so that a test can see putFont set it to 0.
        font->setFontNumber(9);
        return font;
    }

    // Members are built in this order and destroyed in reverse: the devices exist before the
    // dictionaries that take their addresses, and outlive them.
    FontTestFactory& fFactory = FontTestFactory::make();
    PlainRenderDevice fDevice{3};
    PlainRenderDevice fOtherDevice{4};
    GResourceDictionary fDictionary{&fDevice};
    GResourceDictionary fOther{&fOtherDevice};
};

// Cut to 32 bits this key would be 0, so a lookup under key 0 shows whether the high half is kept.
constexpr GResourceKey kRealization = GResourceKey{1} << 32;  // unique number 2^27, times 32

TEST_F(ResourceDictionary, AFontIsFoundOnlyUnderItsCodeIndex) {
    TestFont* font = newFont(&fDevice);
    fDictionary.putFont(kRealization, font, 3);
    EXPECT_EQ(font->fontNumber(), 0);
    EXPECT_TRUE(fDictionary.containsFont(kRealization, 3));
    EXPECT_FALSE(fDictionary.containsFont(kRealization, 2));
    EXPECT_FALSE(fDictionary.containsFont(0, 3));  // the key does not wrap
    EXPECT_EQ(fDictionary.copyFont(kRealization, 4), nullptr);
    const std::unique_ptr<GFont> copy = fDictionary.copyFont(kRealization, 3);
    ASSERT_NE(copy, nullptr);
    // The copy is a new handle over the same body, hence a use count of 2: the stored font's and
    // the copy's.
    EXPECT_NE(copy.get(), font);
    EXPECT_EQ(copy->implementation(), font->implementation());
    EXPECT_EQ(font->implementation()->useCount(), 2);
}

TEST_F(ResourceDictionary, RemovingAFontClearsItsPlatformFontAndReleasesIt) {
    const int alive = TestFontImp::gAlive;
    TestFont* font = newFont(&fDevice);
    int platformFont = 0;
    font->setPlatformFont(&platformFont);
    // Holds the font across removeFont, so that its body can still be inspected after the
    // dictionary has let go.
    const GCountedRef keep(font);
    fDictionary.putFont(kRealization, font, 0);
    EXPECT_EQ(fDictionary.removeFont(kRealization, 0), 1);
    EXPECT_EQ(fDictionary.removeFont(kRealization, 0), 0);
    EXPECT_EQ(font->implementation()->sourceHandle(), nullptr);
    EXPECT_EQ(fDictionary.fontEntries(), 0u);

    fDictionary.putFont(kRealization, newFont(&fDevice), 1);
    const GCountedRef taken = fDictionary.takeFont(kRealization, 1);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(fDictionary.containsFont(kRealization, 1));
    EXPECT_FALSE(fDictionary.takeFont(kRealization, 1));
    fDictionary.putFont(kRealization, newFont(&fDevice), 2);
    fDictionary.clearAll();
    EXPECT_EQ(TestFontImp::gAlive, alive + 2);  // the kept and the taken
}

TEST_F(ResourceDictionary, GeneralMapsStoreReplaceAndPeekThirdFirst) {
    const int alive = TestFontImp::gAlive;
    using Map = GResourceDictionary::Map;
    fDictionary.put(Map::kFirst, 5, newFont(&fDevice));
    fDictionary.put(Map::kFirst, 5, newFont(&fDevice));  // the first goes
    EXPECT_EQ(TestFontImp::gAlive, alive + 1);
    // Key 5 now lives in the first map; adding it to the third hides this entry from peek without
    // disturbing it, and removing it there brings it back.
    MPersistent* inFirst = fDictionary.peek(5);
    ASSERT_NE(inFirst, nullptr);
    TestFont* inThird = newFont(&fDevice);
    fDictionary.put(Map::kThird, 5, inThird);
    EXPECT_EQ(fDictionary.peek(5), inThird);
    EXPECT_EQ(fDictionary.remove(Map::kThird, 5), 1);
    EXPECT_EQ(fDictionary.peek(5), inFirst);
    fDictionary.put(Map::kThird, 6, nullptr);  // an empty entry
    // A null entry counts as present, so a null from peek or copy does not prove that the key is
    // absent; contains tells the two apart.
    EXPECT_TRUE(fDictionary.contains(Map::kThird, 6));
    EXPECT_EQ(fDictionary.peek(6), nullptr);
    EXPECT_EQ(fDictionary.copy(Map::kThird, 6), nullptr);
    EXPECT_NE(fDictionary.copy(Map::kFirst, 5), nullptr);
    EXPECT_FALSE(fDictionary.contains(Map::kThird, 5));
    // The reference take returns is a temporary that ends with this statement, dropping the last
    // hold on the font, so the live count below is back where it began.
    EXPECT_EQ(fDictionary.take(Map::kFirst, 5).get(), inFirst);
    EXPECT_EQ(fDictionary.remove(Map::kFirst, 5), 0);
    EXPECT_EQ(TestFontImp::gAlive, alive);

    EXPECT_NE(fDictionary.newNoBrush(), nullptr);
    EXPECT_NE(fDictionary.newNoPen(), nullptr);
}

TEST_F(ResourceDictionary, MergingGivesTheOtherEverythingItLacks) {
    using Map = GResourceDictionary::Map;
    TestFont* first = newFont(&fDevice);
    TestFont* third = newFont(&fDevice);
    TestFont* otherFirst = newFont(&fOtherDevice);
    TestFont* moved = newFont(&fDevice);
    TestFont* held = newFont(&fOtherDevice);
    fDictionary.put(Map::kFirst, 1, first);
    fDictionary.put(Map::kThird, 2, third);
    fDictionary.putFont(kRealization, moved, 0);
    fDictionary.putFont(kRealization, newFont(&fDevice), 1);
    // Both dictionaries now hold general key 1 and font index 1, which sets up one clash of each
    // kind for the merge.
    fOther.put(Map::kFirst, 1, otherFirst);
    fOther.putFont(kRealization, held, 1);

    // The clashes end differently: under general key 1 the incoming object replaces the one in
    // fOther, while under font index 1 fOther keeps its own. The source ends empty in both cases.
    fDictionary.mergeInto(fOther);
    EXPECT_EQ(fDictionary.entries(Map::kFirst) + fDictionary.entries(Map::kThird) + fDictionary.fontEntries(), 0u);
    EXPECT_EQ(fOther.peek(1), first);
    EXPECT_EQ(fOther.peek(2), third);
    ASSERT_TRUE(fOther.containsFont(kRealization, 0));
    // A font that moves is given the receiving dictionary's device as its owner.
    EXPECT_EQ(moved->owner(), &fOtherDevice);
    // copyFont returns a new handle, so only the shared body can show which font was kept.
    const std::unique_ptr<GFont> kept = fOther.copyFont(kRealization, 1);
    EXPECT_EQ(kept->implementation(), held->implementation());
}

TEST_F(ResourceDictionary, FontNumbersCountFromOneUntilReset) {
    // Reading the number does not use it up; raising does, so two raises take it from 1 to 3.
    EXPECT_EQ(fDictionary.nextFontNumber(), 1);
    fDictionary.raiseFontNumber();
    fDictionary.raiseFontNumber();
    EXPECT_EQ(fDictionary.nextFontNumber(), 3);
    fDictionary.resetFontNumber();
    EXPECT_EQ(fDictionary.nextFontNumber(), 1);
}

TEST_F(ResourceDictionary, EveryDeviceHoldsOne) {
    ASSERT_NE(fDevice.resourceDictionary(), nullptr);
    EXPECT_EQ(fDevice.resourceDictionary()->owner(), &fDevice);
}

}  // namespace
