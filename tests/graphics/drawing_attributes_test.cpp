/*
 * Checks the drawing attributes (pens, brushes, caps, joints, fill modes, raster operations,
 * colours and paints) through the operations they share: equality, creation by class number,
 * replacement inside a state, dispatch to a handler, copying and the stored byte form. The helpers
 * grey and dashes build heap objects that are handed straight to the attribute under test. Shared
 * paints are reference counted, so some tests follow the count while others rely on a leak checker
 * to notice a claim that was not released. The stored-form tests build or alter raw bytes, and so
 * depend on the exact field order.
 */
#include "graphics/brush.h"
#include "framework/settings/setting_ids.h"
#include "graphics/color_paint.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/graphic_composite.h"
#include "graphics/line_attributes.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"

#include "platform/toolsh/factory.h"
#include "tests/graphics/recording_handlers.h"
#include "tests/graphics/recording_writer.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The id goes on the paint, not on the colour inside it. That matters to the equality table, where
// paints with other ids differ but RGB colours with other ids do not.
GColorPaint* grey(BYTE level, DWORD id = 0) {
    auto* paint = new GColorPaint(new GRGBColor(level, level, level, 255));
    paint->setObjectId(id);
    return paint;
}

// The result is a bare new[] pointer without a length, so the count passed to GDashedPen beside it
// must match the list. The tests never free it themselves.
SHORT* dashes(std::initializer_list<SHORT> lengths) {
    auto* array = new SHORT[lengths.size()];
    std::copy(lengths.begin(), lengths.end(), array);
    return array;
}

// Holds factories instead of objects, so nothing is built until the test runs and the caller owns
// both results.
struct Equality {
    const char* name;
    std::function<MPersistent*()> a;
    std::function<MPersistent*()> b;
    // The expected answer for both orders, a against b and b against a.
    bool equal;
};

// Most rows change one property so that a failure points at one field. Ids count for pens,
// brushes, caps and paints, but not for fill modes, raster operations and RGB colours. A GJoint
// asked for value 0 equals one built with 3, while a GMiterJoint never equals a plain joint here.
// A paint without a colour is expected to equal one that has a colour.
const Equality kEquality[] = {
    {"pens with other ids", [] { return new GPen(2, grey(9), 1); }, [] { return new GPen(2, grey(9), 2); }, false},
    {"pens alike", [] { return new GPen(2, grey(9), 1); }, [] { return new GPen(2, grey(9), 1); }, true},
    {"pens of other widths", [] { return new GPen(2, nullptr, 1); }, [] { return new GPen(3, nullptr, 1); }, false},
    {"a pen with and one without paint", [] { return new GPen(2, grey(9), 1); },
     [] { return new GPen(2, nullptr, 1); }, false},
    {"pens of other paints", [] { return new GPen(2, grey(9), 1); }, [] { return new GPen(2, grey(8), 1); }, false},
    {"a pen and a dashed pen", [] { return new GPen(0, nullptr, 0); },
     [] { return new GDashedPen(nullptr, 0, 0, nullptr, 0, 0); }, false},
    {"dashed pens alike", [] { return new GDashedPen(dashes({3, 4}), 2, 1, nullptr, 5, 0); },
     [] { return new GDashedPen(dashes({3, 4}), 2, 1, nullptr, 5, 0); }, true},
    {"dashed pens of other lengths", [] { return new GDashedPen(dashes({3, 4}), 2, 1, nullptr, 5, 0); },
     [] { return new GDashedPen(dashes({3, 5}), 2, 1, nullptr, 5, 0); }, false},
    {"dashed pens of other offsets", [] { return new GDashedPen(dashes({3}), 1, 1, nullptr, 5, 0); },
     [] { return new GDashedPen(dashes({3}), 1, 1, nullptr, 6, 0); }, false},
    {"a null dash array counts none", [] { return new GDashedPen(nullptr, 7, 1, nullptr, 0, 0); },
     [] { return new GDashedPen(); }, false},
    {"no-pens alike", [] { return new GNoPen; }, [] { return new GNoPen; }, true},
    {"brushes of other ids", [] { return new GBrush(grey(1), 1); }, [] { return new GBrush(grey(1), 2); }, false},
    {"brushes alike", [] { return new GBrush(grey(1), 1); }, [] { return new GBrush(grey(1), 1); }, true},
    {"a brush with and one without paint", [] { return new GBrush(grey(1), 1); },
     [] { return new GBrush(nullptr, 1); }, false},
    {"a brush and a no-brush", [] { return new GBrush(nullptr, 0); }, [] { return new GNoBrush; }, false},
    {"caps of other values", [] { return new GCap(0, 1); }, [] { return new GCap(2, 1); }, false},
    {"caps of other ids", [] { return new GCap(0, 1); }, [] { return new GCap(0, 2); }, false},
    {"joints of other values", [] { return new GJoint(1, 1); }, [] { return new GJoint(2, 1); }, false},
    {"a requested miter is no joint", [] { return new GJoint(0, 1); }, [] { return new GJoint(3, 1); }, true},
    {"miter joints of other limits", [] { return new GMiterJoint(1.5f, 1); },
     [] { return new GMiterJoint(2.5f, 1); }, false},
    {"a miter joint and a joint", [] { return new GMiterJoint(0.0f, 1); }, [] { return new GJoint(3, 1); }, false},
    {"fill modes ignore ids", [] { return new GFillMode(1, 1); }, [] { return new GFillMode(1, 2); }, true},
    {"fill modes of other rules", [] { return new GFillMode(1, 1); }, [] { return new GFillMode(0, 1); }, false},
    {"raster operations ignore ids", [] { return new GRasterOperation(0xA0CC, 1, 1); },
     [] { return new GRasterOperation(0xA0CC, 1, 2); }, true},
    {"raster operations of other kinds", [] { return new GRasterOperation(0xCC, 0, 1); },
     [] { return new GRasterOperation(0xCC, 1, 1); }, false},
    {"RGB colours ignore ids", [] { return new GRGBColor(1, 2, 3, 4); },
     [] {
         auto* color = new GRGBColor(1, 2, 3, 4);
         // The constructor takes no id, so it is set afterwards; the row still expects equality
         // with a colour whose id was never set.
         color->setObjectId(8);
         return color;
     },
     true},
    {"RGB colours of other alphas", [] { return new GRGBColor(1, 2, 3, 4); },
     [] { return new GRGBColor(1, 2, 3, 5); }, false},
    {"a colour paint without colour", [] { return new GColorPaint; }, [] { return grey(4); }, true},
    {"colour paints of other ids", [] { return grey(4, 1); }, [] { return grey(4, 2); }, false},
    {"colour paints of other colours", [] { return grey(4); }, [] { return grey(5); }, false},
};

// Runs the table for symmetry and reflexivity as well as for the expected answer.
TEST(DrawingAttributes, EqualityOfEveryClass) {
    for (const Equality& c : kEquality) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MPersistent> a(c.a());
        const std::unique_ptr<MPersistent> b(c.b());
        EXPECT_EQ(a->equalContents(b.get()), c.equal);
        // The reverse order calls the other object's override when the classes differ, as with a
        // pen and a dashed pen, so a check made by only one of the two classes would show up here.
        EXPECT_EQ(b->equalContents(a.get()), c.equal);
        EXPECT_TRUE(a->equalContents(a.get()));
    }
}

// The same two pens are unequal in the table because of their ids 1 and 2. Here setPen overwrites
// both ids with 160, so the bundles compare equal.
TEST(DrawingAttributes, PensOfOtherIdsAreEqualInABundle) {
    GGraphicBundle a;
    GGraphicBundle b;
    a.setPen(new GPen(2, grey(9), 1));
    b.setPen(new GPen(2, grey(9), 2));
    EXPECT_TRUE(a.equalContents(&b));
    EXPECT_EQ(a.pen()->objectId(), 160u);
}

// Pins the state of objects made by the factory from a class number alone, before a restore or a
// setter fills them. The returned objects belong to the caller, hence the unique_ptr around each.
TEST(DrawingAttributes, CreatorsGiveTheDefaults) {
    RWFactory& factory = RWFactory::getFactory();
    const std::unique_ptr<GPen> pen(static_cast<GPen*>(factory.create(GPen::kClassNumber)));
    const std::unique_ptr<GPen> noPen(static_cast<GPen*>(factory.create(GNoPen::kClassNumber)));
    const std::unique_ptr<GDashedPen> dashed(static_cast<GDashedPen*>(factory.create(GDashedPen::kClassNumber)));
    const std::unique_ptr<GCap> cap(static_cast<GCap*>(factory.create(GCap::kClassNumber)));
    const std::unique_ptr<GJoint> joint(static_cast<GJoint*>(factory.create(GJoint::kClassNumber)));
    const std::unique_ptr<GMiterJoint> miter(static_cast<GMiterJoint*>(factory.create(GMiterJoint::kClassNumber)));
    const std::unique_ptr<GFillMode> fill(static_cast<GFillMode*>(factory.create(GFillMode::kClassNumber)));
    const std::unique_ptr<GRasterOperation> rop(
        static_cast<GRasterOperation*>(factory.create(GRasterOperation::kClassNumber)));
    const std::unique_ptr<GRGBColor> color(static_cast<GRGBColor*>(factory.create(GRGBColor::kClassNumber)));
    EXPECT_EQ(pen->width(), 1);
    EXPECT_EQ(pen->paint(), nullptr);
    EXPECT_EQ(noPen->width(), 0);
    EXPECT_EQ(dashed->width(), 0);
    EXPECT_EQ(dashed->dashes(), nullptr);
    EXPECT_EQ(cap->cap(), 1);
    // The default 3 is also the value that a joint built with 0 compares equal to; the miter joint
    // below is the one that reports 0.
    EXPECT_EQ(joint->joint(), 3);
    EXPECT_EQ(miter->joint(), 0);
    EXPECT_EQ(miter->miterLimit(), 0.0f);
    EXPECT_EQ(fill->fillRule(), 2);
    EXPECT_EQ(rop->rop(), 0);
    EXPECT_EQ(rop->ropKind(), 2);
    EXPECT_EQ(color->alpha(), 0);
    // A plain and a dashed pen report the same family although their class numbers differ. The
    // next test shows the effect: one takes the other's place in a state.
    EXPECT_EQ(pen->familyId(), 201u);
    EXPECT_EQ(dashed->familyId(), 201u);
    EXPECT_EQ(miter->familyId(), 351u);
}

// Adding an attribute with the id and family of a stored one replaces it, so the entry count grows
// once per family and not once per call.
TEST(DrawingAttributes, FamilyMembersReplaceEachOtherInAState) {
    GState state(5);
    state.add(new GPen(1, nullptr, 160));
    state.add(new GDashedPen(dashes({2}), 1, 1, nullptr, 0, 160));
    ASSERT_EQ(state.entries(), 1u);
    // Looking up the pen setting finds the dashed pen, as both were added under id 160.
    EXPECT_EQ(state.findById(setting::pen)->isA(), GDashedPen::kClassNumber);

    state.add(new GJoint(1, 172));
    state.add(new GMiterJoint(3.0f, 172));
    EXPECT_EQ(state.findById(setting::lineJoint)->isA(), GMiterJoint::kClassNumber);
    // Replacement works in both directions: the miter joint displaced a joint, and now a plain
    // joint displaces the miter joint.
    state.add(new GJoint(2, 172));
    EXPECT_EQ(state.findById(setting::lineJoint)->isA(), GJoint::kClassNumber);
    state.add(new GNoBrush);
    state.add(new GBrush(grey(1), 0));
    // Six of the seven objects share a place with a sibling, and the seven calls leave one pen,
    // one joint and one brush.
    EXPECT_EQ(state.entries(), 3u);
    EXPECT_EQ(state.findById(0)->isA(), GBrush::kClassNumber);
}

// Each row pairs a factory with the single handler its object must reach. A derived class that
// also called its base's handler would leave two log entries and fail.
TEST(DrawingAttributes, EachClassCallsExactlyItsOwnHandler) {
    const struct {
        std::function<GAttribute*()> make;
        const char* handler;
    } cases[] = {
        {[] { return new GPen(1, nullptr, 0); }, "handlePen"},
        {[] { return new GNoPen; }, "handleNoPen"},
        {[] { return new GDashedPen; }, "handleDashedPen"},
        {[] { return new GBrush(nullptr, 0); }, "handleBrush"},
        {[] { return new GNoBrush; }, "handleNoBrush"},
        {[] { return new GCap(0, 0); }, "handleCap"},
        {[] { return new GJoint(1, 0); }, "handleJoint"},
        {[] { return new GMiterJoint(1.0f, 0); }, "handleMiterJoint"},
        {[] { return new GFillMode(0, 0); }, "handleFillMode"},
        {[] { return new GRasterOperation(0xCC, 0, 0); }, "handleRasterOperation"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<GAttribute> attribute(c.make());
        SCOPED_TRACE(c.handler);
        // A fresh recorder per row keeps the log to one dispatch. Status 9 is arbitrary and must
        // come back unchanged through dispatchTo.
        RecordingHandlers stage;
        stage.fStatus = 9;
        EXPECT_EQ(attribute->dispatchTo(&stage), 9);
        EXPECT_EQ(stage.fLog, std::vector<std::string>{c.handler});
    }
}

// The paint picks the writer operation by role, pen or brush, and hands back the writer's status 4
// in both cases.
TEST(DrawingAttributes, AColourPaintCallsTheWritersColourOperations) {
    const std::unique_ptr<GColorPaint> paint(grey(3));
    RecordingWriter writer;
    writer.fStatus = 4;
    EXPECT_EQ(paint->dispatchAsPen(&writer), 4);
    EXPECT_EQ(paint->dispatchAsBrush(&writer), 4);
    EXPECT_EQ(writer.fLog, (std::vector<std::string>{"setPenColor", "setBrushColor"}));
}

TEST(DrawingAttributes, PensAndBrushesShareTheirPaintAndCopiesTheirOwnColour) {
    // This raw pointer is valid only while a holder lives, so it is not used after the inner
    // block.
    GColorPaint* paint = grey(3, 6);
    {
        GPen pen(1, paint, 0);
        GBrush brush(paint, 0);
        const std::unique_ptr<GPen> copy(pen.copy());
        EXPECT_EQ(copy->paint(), paint);
        // An object nobody holds has count -1, so the three holders (pen, brush and the copied
        // pen) bring it to 2.
        EXPECT_EQ(paint->referenceCount(), 2);
        // Setting the paint already held must leave the count alone: a lost claim would free it
        // too early, an extra one would leak it.
        pen.setPaint(paint);
        EXPECT_EQ(paint->referenceCount(), 2);

        const std::unique_ptr<GColorPaint> paintCopy(paint->copy());
        EXPECT_EQ(paintCopy->objectId(), 6u);
        EXPECT_EQ(paintCopy->stamp(), paint->stamp());
        // The copied paint has a colour object of its own with equal contents, unlike the copied
        // pen, which shares its paint.
        EXPECT_NE(paintCopy->color(), paint->color());
        EXPECT_TRUE(paintCopy->color()->equalContents(paint->color()));
        // Drops the brush's claim, taking the count from 2 to 1. The pen and its copy release the
        // rest at the closing brace.
        brush.setPaint(nullptr);
    }  // the last claim goes with the copy of the pen (LeakSanitizer checks)
}

TEST(DrawingAttributes, ACopyKeepsIdStampFlagAndFields) {
    GDashedPen pen(dashes({7, 8, 9}), 3, 2, grey(1), 4, 160);
    pen.setModified(0);
    const std::unique_ptr<GDashedPen> copy(pen.copy());
    EXPECT_EQ(copy->objectId(), 160u);
    EXPECT_EQ(copy->stamp(), pen.stamp());
    EXPECT_EQ(copy->modified(), 0);
    // The dash array is duplicated: other address, same lengths. The equality below covers the
    // contents.
    EXPECT_NE(copy->dashes(), pen.dashes());
    EXPECT_TRUE(copy->equalContents(&pen));
}

// The composite takes charge even of an object it refuses, so the caller must not delete the pen
// afterwards.
TEST(DrawingAttributes, APenOfferedToAGraphicCompositeIsDeleted) {
    GGraphicComposite composite(nullptr, 0);
    composite.add(new GPen(1, grey(2), 0));  // LeakSanitizer checks
    EXPECT_EQ(composite.entries(), 0u);
}

// Channels are computed modulo 256 and the result's alpha is 255 whatever the operands had. For
// example 200 + 100 = 300 gives 44, 10 - 20 gives 246, and 200 * 100 = 20000 gives 32. An int
// operand counts by its low byte: 0x105 divides by 5, and 256 has low byte 0, so it leaves the
// channels as they are. With 100 / a, the zero blue channel leaves 100.
TEST(RGBColor, ChannelArithmeticWrapsAndSetsAlpha) {
    const GRGBColor a(200, 10, 0, 7);
    const GRGBColor b(100, 20, 5, 9);
    const struct {
        const char* name;
        GRGBColor result;
        GRGBColor expected;
    } cases[] = {
        {"colour + colour", a + b, {44, 30, 5, 255}},
        {"colour - colour", a - b, {100, 246, 251, 255}},
        {"colour * colour", a * b, {32, 200, 0, 255}},
        {"a zero divisor leaves its channel", b / a, {0, 2, 5, 255}},
        {"colour + int", a + 60, {4, 70, 60, 255}},
        {"int - colour", 5 - b, {161, 241, 0, 255}},
        {"colour / int takes the low byte", a / 0x105, {40, 2, 0, 255}},
        {"colour / 256 divides by nothing", a / 256, {200, 10, 0, 255}},
        {"int / colour", 100 / a, {0, 10, 100, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.result.equalContents(&c.expected))
            << int(c.result.red()) << " " << int(c.result.green()) << " " << int(c.result.blue()) << " "
            << int(c.result.alpha());
    }
    // Negation is 0 minus the channel modulo 256, not 255 minus it: 200 gives 56, 10 gives 246 and
    // 0 stays 0.
    EXPECT_EQ(a.negated(), (GRGBTriple{56, 246, 0}));
    GRGBColor c;
    c.set(1, 2, 3, 4);
    BYTE r = 0, g = 0, bl = 0, al = 0;
    c.getRGBA(r, g, bl, al);
    EXPECT_EQ((std::vector<int>{r, g, bl, al}), (std::vector<int>{1, 2, 3, 4}));
}

// Fixes the byte layout after the attribute head: the two DWORDs, the width as a SHORT, then the
// nil marker for the absent paint.
TEST(DrawingAttributesStoredForm, APenIsStoredFieldByField) {
    GPen pen(-3, nullptr, 160);
    pen.setModified(0);
    using namespace stored;
    auto expected = attributeHead(GPen::kClassNumber, 160) + bytesOf(DWORD{1}) +  // rendering attribute
                    bytesOf(DWORD{1}, SHORT{-3}, kNil);
    expected[stored::kPersistentPart + 3 + 4] = 0;  // modified flag 0
    auto image = storeToBytes(&pen);
    // Fatal on purpose, because the next step writes into the image at positions taken from the
    // expected bytes.
    ASSERT_EQ(image.size(), expected.size());
    // The stamp belongs to the individual object and cannot be predicted, so its four bytes are
    // overwritten with the expected ones before comparing.
    std::copy(expected.begin() + 11, expected.begin() + 15, image.begin() + 11);  // the stamp
    EXPECT_EQ(image, expected);
}

TEST(DrawingAttributesBadInput, ADashCountBeyondTheBytesLeftFailsTheRestore) {
    GDashedPen pen(dashes({1, 2}), 2, 1, nullptr, 0, 0);
    auto image = storeToBytes(&pen);
    // The image ends with the count (4 bytes) and two SHORT lengths (4 bytes), so the count starts
    // 8 bytes before the end.
    const size_t countAt = image.size() - 4 - 4;  // two lengths, then the count before them
    // Only 4 bytes follow the count, while 5 dashes need 10. The two large values also cover
    // counts whose byte size overflows 32 bits or that turn negative when read as signed.
    for (const DWORD count : {DWORD{5}, DWORD{0x7FFFFFFF}, DWORD{0xFFFFFFFF}}) {
        std::memcpy(&image[countAt], &count, sizeof count);
        EXPECT_EQ(restoreFromBytes<GDashedPen>(image), nullptr) << count;
    }
}

// A count of zero must restore to a null array, not to an empty allocated one, to match the pen
// built with none.
TEST(DrawingAttributesStoredForm, ADashedPenRestoredWithoutDashesEqualsOneBuiltWithNone) {
    const GDashedPen built(nullptr, 0, 2, nullptr, 3, 0);
    const auto restored = restoreFromBytes<GDashedPen>(storeToBytes(&built));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->dashes(), nullptr);
    EXPECT_EQ(restored->dashCount(), 0);
    EXPECT_TRUE(restored->equalContents(&built));
}

}  // namespace
