// The colour-rendering attributes: choices and their bounds, equality,
// device values through the mapping tables, stored forms and dispatch.
#include "graphics/huewise_attribute.h"
#include "framework/settings/setting_ids.h"
#include "graphics/mapped_value.h"
#include "graphics/rendering_value_attribute.h"

#include "framework/core/counted_ptr.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace stored;

TEST(HuewiseAttribute, DefaultsDependOnTheObjectId) {
    BYTE choice = 0;
    const BYTE halftones[3] = {40, 50, 62};
    // Object id 227 has color maps of its own, one higher than those of the other ids tried. The
    // halftones above do not depend on the id.
    const struct {
        DWORD id;
        BYTE colorMaps[3];
    } cases[] = {{227, {16, 22, 32}}, {295, {15, 21, 31}}, {0, {15, 21, 31}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const GHuewiseAttribute attribute(c.id);
        for (int kind = 0; kind < 3; ++kind) {
            // The kind picks the row and the setting the column: 0 is the color map, 1 the
            // halftone. A failed read must stop the test, because choice would still hold the
            // value from the step before.
            ASSERT_EQ(attribute.setting(kind, 0, choice), 1);
            EXPECT_EQ(choice, c.colorMaps[kind]);
            ASSERT_EQ(attribute.setting(kind, 1, choice), 1);
            EXPECT_EQ(choice, halftones[kind]);
        }
    }
    // The default constructor has to agree with id 0 in the whole table, since a restore into a
    // factory object starts from it.
    EXPECT_EQ(GHuewiseAttribute().choices(), GHuewiseAttribute(0).choices()) << "the factory's object";
}

TEST(HuewiseAttribute, SettingsOutsideTheTableAnswerZeroAndTouchNothing) {
    GHuewiseAttribute attribute(setting::colorControl);
    // An answer of 1 does not promise a value. Kind 1 with setting 2 is accepted and yet writes
    // nothing, while a kind outside 0 to 2 or a setting of 3 or -1 answers 0. Callers therefore
    // have to give their variable a value beforehand.
    const struct {
        int kind, setting, answer;
        bool writes;
    } cases[] = {
        {0, 0, 1, true}, {2, 1, 1, true}, {1, 2, 1, false}, {3, 0, 0, false},
        {-1, 0, 0, false}, {0, 3, 0, false}, {0, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "," << c.setting);
        // 0xEE is none of the defaults, so a variable that still holds it was not written.
        BYTE choice = 0xEE;
        EXPECT_EQ(attribute.setting(c.kind, c.setting, choice), c.answer);
        EXPECT_EQ(choice != 0xEE, c.writes);
        // A copy, taken anew in each round because the attribute is shared by the cases and keeps
        // the 0xAB written by earlier ones.
        const auto before = attribute.choices();
        EXPECT_EQ(attribute.setSetting(c.kind, c.setting, 0xAB), c.answer);
        EXPECT_EQ(attribute.choices() != before, c.writes);
    }
}

TEST(HuewiseEnhancedAttribute, ValuesAndTheirBounds) {
    GHuewiseEnhancedAttribute attribute(setting::colorControl);
    // The values read below fit pairs by kind followed by two shared slots: kind 2 with setting 1
    // is at 2 * 2 + 1 = 5, which holds 61. Settings 2 and 3 read slots 6 and 7, with 95 and 98,
    // whatever the valid kind.
    EXPECT_EQ(attribute.enhancedChoices(), (GHuewiseEnhancedAttribute::EnhancedChoices{70, 41, 80, 51, 91, 61, 95, 98}));
    // Two accepted cases need care. Kind 3 has no pair, so with setting 0 it answers 1 and writes
    // 0 rather than running on into slot 6. Setting 4 answers 1 and writes nothing at all.
    const struct {
        int kind, setting, answer, expected;  // expected -1: nothing written
    } cases[] = {
        {0, 0, 1, 70}, {2, 1, 1, 61}, {3, 2, 1, 95}, {0, 3, 1, 98}, {3, 0, 1, 0},
        {0, 4, 1, -1}, {4, 0, 0, -1}, {0, 5, 0, -1}, {-1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "," << c.setting);
        BYTE choice = 0xEE;
        EXPECT_EQ(attribute.value(c.kind, c.setting, choice), c.answer);
        EXPECT_EQ(choice, c.expected < 0 ? 0xEE : c.expected);
    }
    EXPECT_EQ(attribute.setValue(3, 3, 7), 1);
    // Kind is checked even for setting 3, where it does not choose the slot. The 7 written just
    // before must survive, as the next line shows.
    EXPECT_EQ(attribute.setValue(4, 3, 9), 0);
    EXPECT_EQ(attribute.enhancedChoices()[7], 7);
    // The Huewise part answers `setting` with the defaults of the id.
    BYTE choice = 0;
    EXPECT_EQ(attribute.setting(0, 0, choice), 1);
    EXPECT_EQ(choice, 15);
    // It answers `setting` like a Huewise attribute but does not report itself as one, so code
    // that selects by isKindOf with that class number passes it over.
    EXPECT_FALSE(attribute.isKindOf(GHuewiseAttribute::kClassNumber));
    EXPECT_TRUE(attribute.isKindOf(GAttribute::kClassNumber));
}

TEST(RenderingValueAttribute, DefaultsAndEqualityIgnoreTheObjectId) {
    EXPECT_EQ(GColorMap().value(), 15);
    EXPECT_EQ(GHalftone().value(), 40);
    EXPECT_EQ(GHalftoneEnhanced().value(), 40);
    EXPECT_EQ(GNeutralGrays().value(), 70);
    EXPECT_EQ(GEdgeControl().value(), 93);
    EXPECT_EQ(GSRGBColor().value(), 98);
    const GColorMap a(3, 1), b(3, 2), c(4, 1);
    EXPECT_TRUE(a.equalContents(&b));
    EXPECT_FALSE(a.equalContents(&c));
    // Same value and same id as a, but another class: the value alone does not make two of these
    // attributes equal.
    const GNeutralGrays grays(3, 1);
    EXPECT_FALSE(a.equalContents(&grays));
    const GHalftoneEnhanced enhanced(3, 2);
    EXPECT_TRUE(GHalftone(3, 1).equalContents(&enhanced)) << "one class number";
    EXPECT_TRUE(GColorMap(3, 1).isKindOf(754));
    EXPECT_FALSE(GColorMap(3, 1).isKindOf(790));
}

/// A writer's configuration holding, inside a nested configuration, one
/// mapping table with keys 0, 1, 2 and values 10, 20, 30.
GCountedRef configurationWithTable(DWORD tableId) {
    auto* table = new MAssociationList(tableId);
    // The value is ten times the key plus one, so key 1 gives 20. Key and value are never the same
    // number, and a lookup that returned the key would be noticed.
    for (SHORT key = 0; key < 3; ++key)
        table->insert(
            new MPersistentAssociation(new GValueAttribute(key, 0), new GValueAttribute(10 * (key + 1), 0), 0));
    auto* nested = new GConfiguration(600);
    // An entry that is no table, placed before the table, so the search has to step over it.
    nested->add(new GValueAttribute(1, 601));
    nested->add(table);
    auto* configuration = new GConfiguration(198);
    configuration->add(nested);
    // The counted reference takes charge of the configuration and everything added to it, so
    // callers just let it go out of scope.
    return GCountedRef(configuration);
}

TEST(RenderingValueAttribute, ApplyValueLooksTheChoiceUpInItsOwnTable) {
    const struct {
        const char* name;
        int table;
        std::function<GRenderingValueAttribute*(SHORT)> make;
    } classes[] = {
        {"GColorMap", 537, [](SHORT v) { return new GColorMap(v, 0); }},
        {"GHalftone", 533, [](SHORT v) { return new GHalftone(v, 0); }},
        {"GHalftoneEnhanced", 533, [](SHORT v) { return new GHalftoneEnhanced(v, 0); }},
        {"GNeutralGrays", 543, [](SHORT v) { return new GNeutralGrays(v, 0); }},
        {"GEdgeControl", 545, [](SHORT v) { return new GEdgeControl(v, 0); }},
        {"GSRGBColor", 547, [](SHORT v) { return new GSRGBColor(v, 0); }},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        const GCountedRef configuration = configurationWithTable(static_cast<DWORD>(c.table));
        // The same keys and values under the next id, for instance 538 instead of 537. A class
        // that took the first table it met would answer 20 here instead of 0.
        const GCountedRef otherTable = configurationWithTable(static_cast<DWORD>(c.table + 1));
        const std::unique_ptr<GRenderingValueAttribute> one(c.make(1)), five(c.make(5));
        EXPECT_EQ(one->applyValue(configuration), 20);
        // There is no key 5, and the answer is 0, the same as for a missing table or an empty
        // configuration reference. The caller cannot tell these apart, nor from a value that is
        // really mapped to 0.
        EXPECT_EQ(five->applyValue(configuration), 0);
        EXPECT_EQ(one->applyValue(otherTable), 0);
        EXPECT_EQ(one->applyValue(GCountedRef()), 0);
        EXPECT_EQ(lookupMappedValue(c.table, configuration, 2), 30);
    }
}

TEST(RenderingValueAttribute, EachClassComesBackFromItsStoredFormAsItself) {
    GHalftone halftone(44, 7);
    GHalftoneEnhanced enhanced(45, 8);
    // Restored as the base type, so the class is chosen from the bytes and not by the template
    // argument.
    const auto restoredHalftone = restoreFromBytes<MPersistent>(storeToBytes(&halftone));
    const auto restoredEnhanced = restoreFromBytes<MPersistent>(storeToBytes(&enhanced));
    // The two halftones share class number 790, so isA cannot tell them apart and the C++ type is
    // checked instead. The assertion also protects the uses below, among them an unchecked cast.
    ASSERT_NE(dynamic_cast<GHalftone*>(restoredHalftone.get()), nullptr);
    ASSERT_NE(dynamic_cast<GHalftoneEnhanced*>(restoredEnhanced.get()), nullptr);
    EXPECT_TRUE(restoredHalftone->equalContents(&halftone));
    EXPECT_EQ(restoredEnhanced->objectId(), 8u);
    EXPECT_EQ(static_cast<GHalftoneEnhanced*>(restoredEnhanced.get())->value(), 45);
    EXPECT_EQ(restoredEnhanced->isA(), 790);

    GState state(setting::pageState);
    state.add(new GHalftoneEnhanced(45, 0));
    EXPECT_NE(state.findByClass(790), nullptr);
    // The state goes by the shared class number, so adding the plain halftone pushes out the
    // enhanced one. The cast below confirms that the later one stayed.
    state.add(new GHalftone(46, 0));
    EXPECT_EQ(state.entries(), 1u) << "the two halftones replace each other";
    EXPECT_NE(dynamic_cast<GHalftone*>(state.findByClass(790)), nullptr);
}

TEST(RenderingValueAttribute, TheStoredFormIsTheRenderingPartThenVersionAndValue) {
    GEdgeControl edge(-2, 5);
    // attributeHead receives the class number alone, so the object has to carry the id and stamp
    // that it writes: 5 and 77. The two storage tests further down depend on the same pair.
    edge.setStamp(77);
    const std::vector<std::uint8_t> expected =
        attributeHead(799) + bytesOf(DWORD{1}) + bytesOf(DWORD{1}, LONG{-2});
    EXPECT_EQ(hexText(storeToBytes(&edge)), hexText(expected));
    // binaryStoreSize counts the object's own part. The full image is 3 bytes longer because of
    // what the stream puts in front of it.
    EXPECT_EQ(edge.binaryStoreSize() + 3, expected.size());
}

TEST(HuewiseEnhancedAttribute, StoresItsEightChoicesAndNotItsHuewisePart) {
    GHuewiseEnhancedAttribute attribute(5, {1, 2, 3, 4, 5, 6, 7, 8});
    // Changes the part that is not stored. Were it written, the bytes would differ from the
    // expected ones, and a restored object would answer 99 instead of 15.
    attribute.setSetting(0, 0, 99);
    attribute.setStamp(77);
    const std::vector<std::uint8_t> expected =
        attributeHead(797) + bytesOf(DWORD{1}, SHORT{1}, SHORT{2}, SHORT{3}, SHORT{4}, SHORT{5}, SHORT{6}, SHORT{7},
                                     SHORT{8});
    EXPECT_EQ(hexText(storeToBytes(&attribute)), hexText(expected));
    EXPECT_EQ(attribute.binaryStoreSize() + 3, expected.size());
    // Read from the hand-built bytes rather than from the stored ones, so reading is checked
    // independently of writing.
    const auto restored = restoreFromBytes<GHuewiseEnhancedAttribute>(expected);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->enhancedChoices(), attribute.enhancedChoices());
    BYTE choice = 0;
    restored->setting(0, 0, choice);
    EXPECT_EQ(choice, 15) << "the Huewise part keeps the defaults of the id";
}

TEST(HuewiseAttribute, StoresSixChoicesAndKeepsTheLowByteOnRestore) {
    GHuewiseAttribute attribute(5, {1, 2, 3, 4, 5, 6});
    attribute.setStamp(77);
    const std::vector<std::uint8_t> expected =
        attributeHead(792) + bytesOf(DWORD{1}, SHORT{1}, SHORT{2}, SHORT{3}, SHORT{4}, SHORT{5}, SHORT{6});
    EXPECT_EQ(hexText(storeToBytes(&attribute)), hexText(expected));
    EXPECT_EQ(attribute.binaryStoreSize() + 3, expected.size());
    // Choices are stored as 16-bit numbers but held as bytes. On restore 0x1234 becomes 0x34 and
    // -1, which is 0xFFFF, becomes 0xFF; a wide value is cut down and not refused.
    const auto wide = restoreFromBytes<GHuewiseAttribute>(
        attributeHead(792) + bytesOf(DWORD{1}, SHORT{0x1234}, SHORT{2}, SHORT{3}, SHORT{4}, SHORT{5}, SHORT{-1}));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->choices(), (GHuewiseAttribute::Choices{0x34, 2, 3, 4, 5, 0xFF}));
    // A leading 2 in place of 1, followed by one choice where six are needed, gives no object at
    // all rather than a partly filled one.
    EXPECT_EQ(restoreFromBytes<GHuewiseAttribute>(attributeHead(792) + bytesOf(DWORD{2}, SHORT{1})), nullptr);
}

/// Records which handler a dispatch reached.
class HandlerLog : public GPeripheralHandlers {
public:
    WORD handleColorMap(GColorMap*) override { return log("GColorMap"); }
    WORD handleHalftone(GHalftone*) override { return log("GHalftone"); }
    WORD handleHalftoneEnhanced(GHalftoneEnhanced*) override { return log("GHalftoneEnhanced"); }
    WORD handleNeutralGrays(GNeutralGrays*) override { return log("GNeutralGrays"); }
    WORD handleEdgeControl(GEdgeControl*) override { return log("GEdgeControl"); }
    WORD handleSRGBColor(GSRGBColor*) override { return log("GSRGBColor"); }

    std::string fCalled;

private:
    // Names are appended, not assigned, so a dispatch that reached two handlers would leave both
    // names joined together. The 7 is a recognisable answer that dispatchTo has to pass back.
    WORD log(const char* name) {
        fCalled += name;
        return 7;
    }
};

TEST(RenderingValueAttribute, EachClassCallsItsOwnHandler) {
    const std::pair<const char*, std::unique_ptr<GAttribute>> cases[] = {
        {"GColorMap", std::make_unique<GColorMap>()},
        {"GHalftone", std::make_unique<GHalftone>()},
        {"GHalftoneEnhanced", std::make_unique<GHalftoneEnhanced>()},
        {"GNeutralGrays", std::make_unique<GNeutralGrays>()},
        {"GEdgeControl", std::make_unique<GEdgeControl>()},
        {"GSRGBColor", std::make_unique<GSRGBColor>()},
        {"", std::make_unique<GHuewiseAttribute>()},
        {"", std::make_unique<GHuewiseEnhancedAttribute>()},
    };
    for (const auto& [name, attribute] : cases) {
        SCOPED_TRACE(attribute->isA());
        // The log accumulates, so each attribute needs its own.
        HandlerLog handlers;
        EXPECT_EQ(attribute->dispatchTo(&handlers), *name ? 7 : 0);
        EXPECT_EQ(handlers.fCalled, name);
    }
}

}  // namespace

TEST(MappedString, TextTablesAnswerTheEntrysTextOrNothing) {
    // Three kinds of entry stand behind keys 1 to 3: a plain string, a selection string that
    // carries a number beside its text, and a number without text. Key 4 and table 609 do not
    // exist.
    auto* table = new MAssociationList(607);
    table->insert(new MPersistentAssociation(new GValueAttribute(1, 0), new GStringAttribute("one", 0), 0));
    table->insert(new MPersistentAssociation(new GValueAttribute(2, 0), new GSelectionString("two", 7, 0), 0));
    table->insert(new MPersistentAssociation(new GValueAttribute(3, 0), new GValueAttribute(30, 0), 0));
    auto* configuration = new GConfiguration(198);
    configuration->add(table);
    const GCountedRef holder(configuration);
    const struct {
        int table;
        GCountedRef holder;
        int value;
        const char* text;
    } cases[] = {
        {607, holder, 1, "one"}, {607, holder, 2, "two"}, {607, holder, 3, ""},
        {607, holder, 4, ""},    {609, holder, 1, ""},    {607, GCountedRef(), 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Filled beforehand so that a lookup that finds no text and leaves the argument alone
        // would be noticed. Callers may reuse one string for several lookups.
        std::string text = "left over";
        lookupMappedString(text, c.table, c.holder, c.value);
        EXPECT_EQ(text, c.text);
    }
}
