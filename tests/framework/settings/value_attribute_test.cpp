/*
 * Exercises the simple attribute classes: 16-bit and 32-bit values, strings, ranges and display
 * strings. For dispatch, a recorder stands in for the handlers and notes which one dispatchTo
 * reached and with which object; the 32-bit and display-string kinds reach none and answer 0. The
 * other tests cover family ids, the flag methods, equality, copying and null texts.
 */
#include "framework/settings/value_attribute.h"

#include "framework/settings/display_string.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/string_attribute.h"
#include "tests/framework/test_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Records which attribute handler each dispatch reaches and answers a status.
class ValueHandlerRecorder : public GPeripheralHandlers {
public:
    // Each override passes its own label to record, so a dispatch that lands in the wrong handler
    // shows up as a wrong string in fCalls.
    WORD handleValueAttribute(GValueAttribute* a) override { return record("value", a); }
    WORD handleStringAttribute(GStringAttribute* a) override { return record("string", a); }
    WORD handleRangeAttribute(GRangeAttribute* a) override { return record("range", a); }
    WORD handleEnumAttribute(GEnumAttribute* a) override { return record("enum", a); }
    WORD handleReserved1(MPersistent* a) override { return record("reserved", a); }

    std::vector<std::string> fCalls;
    // Used only to compare addresses, so one untyped pointer serves all the attribute classes.
    const void* fLastAttribute = nullptr;
    WORD fStatus = 0;

private:
    WORD record(const char* handler, const void* attribute) {
        fCalls.emplace_back(handler);
        fLastAttribute = attribute;
        return fStatus;
    }
};

TEST(ValueAttributes, EachDispatchesToItsOwnHandlerAndLeavesTheFlag) {
    const struct {
        // A factory and not an object, because the classes differ and the loop owns and deletes
        // what it gets through the common base.
        std::function<GAttribute*()> make;
        const char* handler;  // null: no handler is called
    } cases[] = {
        {[] { return new GValueAttribute(3, 247); }, "value"},
        {[] { return new GStringAttribute("A4", 12); }, "string"},
        {[] { return new GRangeAttribute(1, 999, 1, 5, 13); }, "range"},
        {[] { return new GValue32Attribute(70000, 14); }, nullptr},
        {[] { return new GDisplayStringAttribute(15, 301, "Tray 1", ""); }, nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<GAttribute> attribute(c.make());
        SCOPED_TRACE(attribute->isA());
        ValueHandlerRecorder stage;
        // Must not be 0, which is the answer of a kind without a handler; otherwise a status lost
        // on the way back would go unnoticed.
        stage.fStatus = 0x259;
        const WORD status = attribute->dispatchTo(&stage);
        if (c.handler) {
            EXPECT_EQ(stage.fCalls, std::vector<std::string>{c.handler});
            EXPECT_EQ(stage.fLastAttribute, attribute.get());
            EXPECT_EQ(status, 0x259);
        } else {
            EXPECT_TRUE(stage.fCalls.empty());
            EXPECT_EQ(status, 0);
        }
        // The flag is still set after the dispatch, in contrast to an enumeration, whose dispatch
        // clears it.
        EXPECT_EQ(attribute->modified(), 1);
    }
}

TEST(ValueAttributes, FamiliesAreFixedForTheOverlaidKindsOnly) {
    // Default-constructed objects are enough, since the family is there without being set.
    EXPECT_EQ(GValueAttribute().familyId(), 763);
    EXPECT_EQ(GValue32Attribute().familyId(), 789);
    EXPECT_EQ(GRangeAttribute().familyId(), 762);
    EXPECT_EQ(GStringAttribute().familyId(), 776);
    EXPECT_EQ(GDisplayStringAttribute().familyId(), 787);
}

TEST(ValueAttribute, SetFlagStoresOneForAnyNonzeroArgument) {
    GValueAttribute attribute(0, 1);
    EXPECT_TRUE(attribute.isClear());
    // setFlag reduces 5 to 1, while setValue further down stores -7 as given. isSet accepts both,
    // as it asks only for a value other than 0.
    attribute.setFlag(5);
    EXPECT_EQ(attribute.value(), 1);
    EXPECT_TRUE(attribute.isSet());
    attribute.setFlag(0);
    EXPECT_TRUE(attribute.isClear());
    EXPECT_EQ(attribute.setValue(-7), -7);
    EXPECT_TRUE(attribute.isSet());
}

TEST(ValueAttribute, EqualityComparesIdAndValueButNotTheFlag) {
    GValueAttribute a(1, 247), b(1, 247), otherValue(2, 247), otherId(1, 248);
    // A new attribute starts with the flag at 1, so from here a and b differ in the flag and in
    // nothing else that was set.
    b.setModified(0);
    EXPECT_TRUE(a.equalContents(&b));
    EXPECT_FALSE(a.equalContents(&otherValue));
    EXPECT_FALSE(a.equalContents(&otherId));
    // Has the same value and id as a but is of another class, which alone makes it unequal.
    GValue32Attribute sameNumbers(1, 247);
    EXPECT_FALSE(a.equalContents(&sameNumbers));
}

TEST(ValueAttribute, CopyKeepsIdStampFlagAndValue) {
    GValueAttribute attribute(9, 247);
    // Cleared before copying, because a copy that simply started afresh would have the flag at 1.
    attribute.setModified(0);
    std::unique_ptr<GValueAttribute> copy(attribute.copy());
    EXPECT_EQ(copy->objectId(), 247u);
    // Unlike the copy of an integer key, this one keeps both the id and the stamp of its original.
    EXPECT_EQ(copy->stamp(), attribute.stamp());
    EXPECT_EQ(copy->modified(), 0);
    EXPECT_EQ(copy->value(), 9);
}

TEST(StringAttribute, ANullTextIsTheEmptyString) {
    // Starts with a text, so that the null has something to clear.
    GStringAttribute fromNull("x", 5);
    fromNull.setValue(static_cast<const char*>(nullptr));
    GStringAttribute empty("", 5);
    EXPECT_EQ(fromNull.value().length(), 0u);
    EXPECT_TRUE(fromNull.equalContents(&empty));
    GStringAttribute other("Letter", 5);
    EXPECT_FALSE(other.equalContents(&empty));
}

TEST(DisplayStringAttribute, SetDisplayStringTakesOverIdAndStampToo) {
    GDisplayString name(301, "Tray 1", "pdres.dll");
    // Gives the name an id of its own, different from the attribute's 15, so that the two cannot
    // be mixed up below.
    name.setObjectId(44);
    GDisplayStringAttribute attribute(15, 0, nullptr, nullptr);
    attribute.setDisplayString(name);
    EXPECT_TRUE(attribute.displayString().equalContents(&name));
    EXPECT_EQ(attribute.displayString().stamp(), name.stamp());
    // The id 44 went to the display string inside; the attribute keeps its own id.
    EXPECT_EQ(attribute.objectId(), 15u);

    GDisplayStringAttribute other(15, 301, "Tray 2", "pdres.dll");
    EXPECT_FALSE(attribute.equalContents(&other));
}

}  // namespace
