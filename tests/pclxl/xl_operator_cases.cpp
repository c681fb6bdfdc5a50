/*
 * Builds a table of named test cases for the functions that write printer operators to an
 * XLStream. A case is a callable that takes a Rand, draws the arguments and returns a sample: a
 * closure that makes the writer calls, paired with the operator, attributes and data expected from
 * them. Both halves come from the same drawn values, and the closure holds copies, so it can run
 * after the case has returned. The add functions append to one vector, buildCases calls them in
 * turn, and allOperatorCases builds the table on first use and hands out a reference.
 */
#include "tests/pclxl/xl_operator_cases.h"

#include <array>

#include "pclxl/xl_font_operators.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pclxl/xl_image_operators.h"
#include "pclxl/xl_paint_operators.h"
#include "pclxl/xl_path_operators.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_scan_lines.h"
#include "pclxl/xl_session_operators.h"
#include "pclxl/xl_text_operators.h"
#include "pclxl/xl_value_writers.h"
#include "pclxl/xl_vendor_operators.h"
#include "tests/pclxl/xl_protocol.h"

// The cast keeps the low bits of the next generator value: 0x12345678 gives 0x78 here and 0x5678
// in u16 and s16. Each draw moves fGen on, so adding, dropping or reordering draws in a case
// changes what later draws return from the same generator state.
uint8_t Rand::u8() { return static_cast<uint8_t>(fGen()); }
uint16_t Rand::u16() { return static_cast<uint16_t>(fGen()); }
// A value with the top bit set turns negative, for example 0xFFFF becomes -1, so signed writers
// meet both signs.
int16_t Rand::s16() { return static_cast<int16_t>(fGen()); }
uint32_t Rand::u32() { return fGen(); }
int32_t Rand::s32() { return static_cast<int32_t>(fGen()); }
// The range is finite and holds no NaN or infinity, so an expected value can be compared for
// equality with the one read back.
float Rand::r32() { return std::uniform_real_distribution<float>(-1e6f, 1e6f)(fGen); }
// The result runs from 0 to bound - 1, so below(2) is a coin toss. The bound must be at least 1:
// with 0 the subtraction wraps to the largest size_t and any value could come out.
size_t Rand::below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(fGen); }

std::vector<uint8_t> Rand::bytes(size_t maxLength) {
    // Adding 1 makes maxLength itself a possible length and keeps the bound of below valid for a
    // maxLength of 0. The length is drawn before the contents, and an empty result is possible on
    // every call.
    std::vector<uint8_t> out(below(maxLength + 1));
    for (uint8_t& b : out)
        b = u8();
    return out;
}

namespace {

using Cases = std::vector<OperatorCase>;
using Elements = std::vector<double>;

// Expected values are held as doubles whatever type they have in the stream. A double represents
// every 32-bit integer and every float exactly, so nothing is lost. The tag keeps the type apart:
// 5 as a ubyte and 5 as a uint16 have equal elements and differ in the tag.
XLAttr attr(uint8_t id, uint8_t tag, Elements elements) {
    return {id, {tag, std::move(elements)}};
}

template <class T>
Elements elementsOf(const std::vector<T>& values) {
    // Converts element by element and keeps the order. An empty vector gives an empty list, which
    // stands for an array attribute without elements.
    return Elements(values.begin(), values.end());
}

XLOp opWithData(uint8_t code, std::vector<XLAttr> attributes, std::vector<uint8_t> data) {
    // The flag is true whatever the size of the data, so an operator followed by an empty data
    // block is expected differently from one built by op, which is given no data.
    return {code, std::move(attributes), true, std::move(data)};
}

// --- coordinate variants -------------------------------------------------

template <class T>
struct Coord;
// Ties a coordinate type to its two attribute tags and to the Rand method that draws it. The
// general template is declared without a body, so using a type that has no specialization stops
// the build instead of picking a wrong tag. A new coordinate type needs a specialization here
// before the point and box helpers accept it.
template <>
struct Coord<int16_t> {
    static constexpr uint8_t xy = xltype::kSInt16XY, box = xltype::kSInt16Box;
    static int16_t draw(Rand& r) { return r.s16(); }
};
template <>
struct Coord<uint16_t> {
    static constexpr uint8_t xy = xltype::kUInt16XY, box = xltype::kUInt16Box;
    static uint16_t draw(Rand& r) { return r.u16(); }
};
template <>
struct Coord<int32_t> {
    static constexpr uint8_t xy = xltype::kSInt32XY, box = xltype::kSInt32Box;
    static int32_t draw(Rand& r) { return r.s32(); }
};
template <>
struct Coord<uint32_t> {
    static constexpr uint8_t xy = xltype::kUInt32XY, box = xltype::kUInt32Box;
    static uint32_t draw(Rand& r) { return r.u32(); }
};
template <>
struct Coord<float> {
    static constexpr uint8_t xy = xltype::kReal32XY, box = xltype::kReal32Box;
    static float draw(Rand& r) { return r.r32(); }
};

// A braced list is evaluated from left to right, so the first member is drawn before the second.
// Function arguments have no such fixed order, which would make the drawn values depend on the
// compiler.
template <class T>
XLPoint<T> drawPoint(Rand& r) {
    return {Coord<T>::draw(r), Coord<T>::draw(r)};
}

// Makes four independent draws in list order. Nothing sorts them, so right can be smaller than
// left and bottom smaller than top; the expected box simply carries the drawn values on.
template <class T>
XLBox<T> drawBox(Rand& r) {
    return {Coord<T>::draw(r), Coord<T>::draw(r), Coord<T>::draw(r), Coord<T>::draw(r)};
}

// The tag follows from T, so an XLPoint of int16_t can only be expected as kSInt16XY. The casts
// are needed because a braced list of doubles does not accept integer variables without them.
template <class T>
XLAttr pointAttr(uint8_t id, XLPoint<T> p) {
    return attr(id, Coord<T>::xy, {double(p.x), double(p.y)});
}

// The four elements are expected in the order left, top, right, bottom. A writer that emitted them
// in another order would differ from this attribute whenever the drawn values differ.
template <class T>
XLAttr boxAttr(uint8_t id, XLBox<T> b) {
    return attr(id, Coord<T>::box, {double(b.left), double(b.top), double(b.right), double(b.bottom)});
}

// Gathers the writers of one coordinate type so that the cases are written once for all types. T
// is the type of points and boxes, while RR and RRP are the ellipse types of the two round
// rectangle writers, kept apart because they differ for S32. The signatures make the compiler
// reject a writer of another coordinate type. Two writers with the same signature can still be
// swapped unnoticed by the compiler, so the order inside each array matters.
template <class T, class RR, class RRP>
struct CoordFunctions {
    const char* suffix;
    void (*arcPath)(XLStream*, XLBox<T>, XLPoint<T>, XLPoint<T>, uint8_t);
    std::array<void (*)(XLStream*, XLPoint<T>, XLPoint<T>, XLPoint<T>), 2> curves;
    std::array<void (*)(XLStream*, XLBox<T>, XLPoint<T>, XLPoint<T>), 4> arcs;
    std::array<void (*)(XLStream*, XLBox<T>), 4> boxes;
    std::array<void (*)(XLStream*, XLPoint<T>), 5> points;
    void (*roundRectangle)(XLStream*, XLBox<T>, XLPoint<RR>);
    void (*roundRectanglePath)(XLStream*, XLBox<T>, XLPoint<RRP>);
    void (*setClipRectangle)(XLStream*, XLBox<T>, uint8_t);
};

// Operator codes and attribute ids in the order of CoordFunctions' arrays.
constexpr std::array<uint8_t, 2> kCurveCodes = {xlop::kBezierPath, xlop::kBezierRelPath};
constexpr std::array<uint8_t, 4> kArcCodes = {xlop::kChord, xlop::kChordPath, xlop::kPie, xlop::kPiePath};
constexpr std::array<uint8_t, 4> kBoxCodes = {xlop::kEllipse, xlop::kEllipsePath, xlop::kRectangle,
                                              xlop::kRectanglePath};
// The point writers share one signature but not one attribute: the line operators expect an end
// point, the cursor operators a point and the last one a page origin. Each operator code is
// therefore stored with its attribute id.
constexpr std::array<std::pair<uint8_t, uint8_t>, 5> kPointCodes = {{{xlop::kLinePath, xlattr::kEndPoint},
                                                                     {xlop::kLineRelPath, xlattr::kEndPoint},
                                                                     {xlop::kSetCursor, xlattr::kPoint},
                                                                     {xlop::kSetCursorRel, xlattr::kPoint},
                                                                     {xlop::kSetPageOrigin, xlattr::kPageOrigin}}};

// Adds 19 cases for one coordinate type: one arc path, two curves, four arcs, four boxes, five
// points, two round rectangles and one clip rectangle. Grouped cases carry their array index in
// the name, so a name such as Arc2U16 has to be looked up in kArcCodes, where index 2 is kPie.
template <class T, class RR, class RRP>
void addCoordinateCases(Cases& cases, const CoordFunctions<T, RR, RRP>& f) {
    const std::string suffix = f.suffix;
    // The writer is copied into the closure because f refers to a temporary of the caller that is
    // gone when the case runs. The same holds for the other captures in this function.
    cases.push_back({"ArcPath" + suffix, [fn = f.arcPath](Rand& r) {
        const auto box = drawBox<T>(r);
        // Start and end are separate declarators, so they are drawn in that order, after the box
        // and before the direction.
        const auto start = drawPoint<T>(r), end = drawPoint<T>(r);
        const uint8_t direction = r.u8();
        return OperatorSample{
            [=](XLStream* s) { fn(s, box, start, end, direction); },
            op(xlop::kArcPath,
               {boxAttr(xlattr::kBoundingBox, box), pointAttr(xlattr::kStartPoint, start),
                pointAttr(xlattr::kEndPoint, end), attr(xlattr::kArcDirection, xltype::kUByte, {double(direction)})})};
    }});
    // The writer and its code are taken at the same index, which is where the order of f.curves
    // and kCurveCodes has to agree. If they disagreed, the case would call one operator and expect
    // the other.
    for (size_t i = 0; i < f.curves.size(); ++i)
        cases.push_back({"Curve" + std::to_string(i) + suffix, [fn = f.curves[i], code = kCurveCodes[i]](Rand& r) {
            const auto c1 = drawPoint<T>(r), c2 = drawPoint<T>(r), end = drawPoint<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, c1, c2, end); },
                                  op(code, {pointAttr(xlattr::kControlPoint1, c1),
                                            pointAttr(xlattr::kControlPoint2, c2), pointAttr(xlattr::kEndPoint, end)})};
        }});
    // All four arc operators expect the same attributes in the same order: bounding box, start
    // point, end point. What differs between them is the operator code.
    for (size_t i = 0; i < f.arcs.size(); ++i)
        cases.push_back({"Arc" + std::to_string(i) + suffix, [fn = f.arcs[i], code = kArcCodes[i]](Rand& r) {
            const auto box = drawBox<T>(r);
            const auto start = drawPoint<T>(r), end = drawPoint<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, box, start, end); },
                                  op(code, {boxAttr(xlattr::kBoundingBox, box), pointAttr(xlattr::kStartPoint, start),
                                            pointAttr(xlattr::kEndPoint, end)})};
        }});
    // The bounding box is the sole attribute, so ellipse and rectangle cases can be told apart by
    // their operator code alone.
    for (size_t i = 0; i < f.boxes.size(); ++i)
        cases.push_back({"Box" + std::to_string(i) + suffix, [fn = f.boxes[i], code = kBoxCodes[i]](Rand& r) {
            const auto box = drawBox<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, box); }, op(code, {boxAttr(xlattr::kBoundingBox, box)})};
        }});
    // Here the table supplies a pair, and the attribute id changes along with the code. Point2S16,
    // for instance, expects kSetCursor with kPoint, and Point4S16 expects kSetPageOrigin with
    // kPageOrigin.
    for (size_t i = 0; i < f.points.size(); ++i)
        cases.push_back({"Point" + std::to_string(i) + suffix, [fn = f.points[i], codes = kPointCodes[i]](Rand& r) {
            const auto point = drawPoint<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, point); },
                                  op(codes.first, {pointAttr(codes.second, point)})};
        }});
    cases.push_back({"RoundRectangle" + suffix, [fn = f.roundRectangle](Rand& r) {
        const auto box = drawBox<T>(r);
        // The ellipse is drawn and tagged by RR, not by T. For S32 this gives a signed 32-bit box
        // followed by an unsigned 32-bit ellipse in the same operator.
        const auto ellipse = drawPoint<RR>(r);
        return OperatorSample{[=](XLStream* s) { fn(s, box, ellipse); },
                              op(xlop::kRoundRectangle,
                                 {boxAttr(xlattr::kBoundingBox, box), pointAttr(xlattr::kEllipseDimension, ellipse)})};
    }});
    cases.push_back({"RoundRectanglePath" + suffix, [fn = f.roundRectanglePath](Rand& r) {
        const auto box = drawBox<T>(r);
        // The path variant uses RRP. For S32 that is int32_t, so the ellipse is expected as
        // kSInt32XY here although the case above expects kUInt32XY.
        const auto ellipse = drawPoint<RRP>(r);
        return OperatorSample{[=](XLStream* s) { fn(s, box, ellipse); },
                              op(xlop::kRoundRectanglePath,
                                 {boxAttr(xlattr::kBoundingBox, box), pointAttr(xlattr::kEllipseDimension, ellipse)})};
    }});
    cases.push_back({"SetClipRectangle" + suffix, [fn = f.setClipRectangle](Rand& r) {
        const auto box = drawBox<T>(r);
        // The region is any byte, including values outside the defined clip regions, because the
        // case checks what is written and not whether a device would accept it.
        const uint8_t region = r.u8();
        return OperatorSample{
            [=](XLStream* s) { fn(s, box, region); },
            op(xlop::kSetClipRectangle,
               {boxAttr(xlattr::kBoundingBox, box), attr(xlattr::kClipRegion, xltype::kUByte, {double(region)})})};
    }});
}

// The members of CoordFunctions are filled by position, so each block must keep the order of the
// struct and each inner list the order of its code table. With 19 cases per type, the four calls
// add 76.
void addAllCoordinateCases(Cases& cases) {
    addCoordinateCases(cases, CoordFunctions<int16_t, uint16_t, uint16_t>{
        "S16", xlArcPathS16, {xlBezierPathS16, xlBezierRelPathS16},
        {xlChordS16, xlChordPathS16, xlPieS16, xlPiePathS16},
        {xlEllipseS16, xlEllipsePathS16, xlRectangleS16, xlRectanglePathS16},
        {xlLinePathS16, xlLineRelPathS16, xlSetCursorS16, xlSetCursorRelS16, xlSetPageOriginS16},
        xlRoundRectangleS16, xlRoundRectanglePathS16, xlSetClipRectangleS16});
    addCoordinateCases(cases, CoordFunctions<uint16_t, uint16_t, uint16_t>{
        "U16", xlArcPathU16, {xlBezierPathU16, xlBezierRelPathU16},
        {xlChordU16, xlChordPathU16, xlPieU16, xlPiePathU16},
        {xlEllipseU16, xlEllipsePathU16, xlRectangleU16, xlRectanglePathU16},
        {xlLinePathU16, xlLineRelPathU16, xlSetCursorU16, xlSetCursorRelU16, xlSetPageOriginU16},
        xlRoundRectangleU16, xlRoundRectanglePathU16, xlSetClipRectangleU16});
    // This is the one set whose two ellipse types differ: uint32_t for the round rectangle and
    // int32_t for its path form. The signatures of the two writers have to match these arguments.
    addCoordinateCases(cases, CoordFunctions<int32_t, uint32_t, int32_t>{
        "S32", xlArcPathS32, {xlBezierPathS32, xlBezierRelPathS32},
        {xlChordS32, xlChordPathS32, xlPieS32, xlPiePathS32},
        {xlEllipseS32, xlEllipsePathS32, xlRectangleS32, xlRectanglePathS32},
        {xlLinePathS32, xlLineRelPathS32, xlSetCursorS32, xlSetCursorRelS32, xlSetPageOriginS32},
        xlRoundRectangleS32, xlRoundRectanglePathS32, xlSetClipRectangleS32});
    addCoordinateCases(cases, CoordFunctions<float, float, float>{
        "R32", xlArcPathR32, {xlBezierPathR32, xlBezierRelPathR32},
        {xlChordR32, xlChordPathR32, xlPieR32, xlPiePathR32},
        {xlEllipseR32, xlEllipsePathR32, xlRectangleR32, xlRectanglePathR32},
        {xlLinePathR32, xlLineRelPathR32, xlSetCursorR32, xlSetCursorRelR32, xlSetPageOriginR32},
        xlRoundRectangleR32, xlRoundRectanglePathR32, xlSetClipRectangleR32});
}

// --- operators without attributes, and with one scalar -------------------

void addBareCases(Cases& cases) {
    // Pairs each writer that takes no value with its operator code. The last three entries are
    // special: they take no argument either, but write one fixed attribute, which is filled in
    // inside the loop below.
    const std::vector<std::pair<void (*)(XLStream*), uint8_t>> bare = {{xlEndSession, xlop::kEndSession},
                                                                       {xlEndPage, xlop::kEndPage},
                                                                       {xlCloseDataSource, xlop::kCloseDataSource},
                                                                       {xlEndFontHeader, xlop::kEndFontHeader},
                                                                       {xlEndChar, xlop::kEndChar},
                                                                       {xlEndStream, xlop::kEndStream},
                                                                       {xlPopGS, xlop::kPopGS},
                                                                       {xlPushGS, xlop::kPushGS},
                                                                       {xlSetClipToPage, xlop::kSetClipToPage},
                                                                       {xlSetPageDefaultCTM, xlop::kSetPageDefaultCTM},
                                                                       {xlSetPathToClip, xlop::kSetPathToClip},
                                                                       {xlCloseSubPath, xlop::kCloseSubPath},
                                                                       {xlNewPath, xlop::kNewPath},
                                                                       {xlPaintPath, xlop::kPaintPath},
                                                                       {xlEndImage, xlop::kEndImage},
                                                                       {xlEndRastPattern, xlop::kEndRastPattern},
                                                                       {xlBeginScan, xlop::kBeginScan},
                                                                       {xlEndScan, xlop::kEndScan},
                                                                       {xlSetLineDashSolid, xlop::kSetLineDash},
                                                                       {xlSetBrushSourceNull, xlop::kSetBrushSource},
                                                                       {xlSetPenSourceNull, xlop::kSetPenSource}};
    // Bindings are captured through initializers throughout: clang before
    // 16 cannot capture a structured binding by name.
    for (const auto& [fn, code] : bare) {
        std::vector<XLAttr> attributes;
        // The loop recognises the special writers by comparing function pointers. The attribute is
        // a ubyte with the value 0. A new writer with a fixed attribute needs such a test as well,
        // or it would be expected to write a bare operator.
        if (fn == xlSetLineDashSolid)
            attributes = {attr(xlattr::kSolidLine, xltype::kUByte, {0})};
        if (fn == xlSetBrushSourceNull)
            attributes = {attr(xlattr::kNullBrush, xltype::kUByte, {0})};
        if (fn == xlSetPenSourceNull)
            attributes = {attr(xlattr::kNullPen, xltype::kUByte, {0})};
        // Nothing is drawn here, so the expected operator can be built once and copied into the
        // closure; every call returns the same sample and leaves the generator where it was.
        cases.push_back({"Bare" + std::to_string(code), [fn = fn, expected = op(code, attributes)](Rand&) {
            return OperatorSample{[fn](XLStream* s) { fn(s); }, expected};
        }});
    }
}

// Covers writers with a single scalar argument. V must agree in three places: the parameter of the
// writer, the return type of the Rand method and the tag. The compiler checks the first two
// against each other; the tag is passed as a plain byte, so choosing it correctly is left to the
// caller.
template <class V>
void addScalarCases(Cases& cases, uint8_t tag, V (Rand::*draw)(),
                    std::vector<std::tuple<void (*)(XLStream*, V), uint8_t, uint8_t>> list) {
    // The name joins the operator code and the attribute id, both in decimal. The id is needed
    // because one operator can appear with several attributes, as kSetNeutralAxis does with text,
    // vector, raster and all objects.
    for (const auto& [fn, code, id] : list)
        cases.push_back({"Scalar" + std::to_string(code) + "." + std::to_string(id),
                         [fn = fn, code = code, id = id, tag, draw](Rand& r) {
            // The Rand method arrives as a member pointer and is called on the generator of this
            // run, so a case keeps no generator of its own.
            const V value = (r.*draw)();
            return OperatorSample{[=](XLStream* s) { fn(s, value); },
                                  op(code, {attr(id, tag, {double(value)})})};
        }});
}

void addAllScalarCases(Cases& cases) {
    // These writers take one byte. Several of them share an operator and differ in the attribute,
    // while others share an attribute and differ in the operator: kClipRegion serves both
    // kSetClipReplace and kSetClipIntersect. Code and id therefore have to be given together on
    // every line.
    addScalarCases<uint8_t>(cases, xltype::kUByte, &Rand::u8,
                            {{xlEndPageSource, xlop::kEndPage, xlattr::kMediaSource},
                             {xlOpenDataSource, xlop::kOpenDataSource, xlattr::kSourceType},
                             {xlSetCharAttributes, xlop::kSetCharAttributes, xlattr::kWritingMode},
                             {xlSetClipReplace, xlop::kSetClipReplace, xlattr::kClipRegion},
                             {xlSetClipIntersect, xlop::kSetClipIntersect, xlattr::kClipRegion},
                             {xlSetClipMode, xlop::kSetClipMode, xlattr::kClipMode},
                             {xlSetColorSpace, xlop::kSetColorSpace, xlattr::kColorSpace},
                             {xlSetHalftoneMethodDevice, xlop::kSetHalftoneMethod, xlattr::kDeviceMatrix},
                             {xlSetFillMode, xlop::kSetFillMode, xlattr::kFillMode},
                             {xlSetLineCap, xlop::kSetLineCap, xlattr::kLineCapStyle},
                             {xlSetLineJoin, xlop::kSetLineJoin, xlattr::kLineJoinStyle},
                             {xlSetPaintTxMode, xlop::kSetPaintTxMode, xlattr::kTxMode},
                             {xlSetSourceTxMode, xlop::kSetSourceTxMode, xlattr::kTxMode},
                             {xlSetROP, xlop::kSetROP, xlattr::kROP3},
                             {xlSetColorTreatment, xlop::kSetColorTreatment, xlattr::kColorTreatment},
                             {xlSetNeutralAxisText, xlop::kSetNeutralAxis, xlattr::kTextObjects},
                             {xlSetNeutralAxisVector, xlop::kSetNeutralAxis, xlattr::kVectorObjects},
                             {xlSetNeutralAxisRaster, xlop::kSetNeutralAxis, xlattr::kRasterObjects},
                             {xlSetNeutralAxisAll, xlop::kSetNeutralAxis, xlattr::kAllObjectTypes},
                             {xlSetColorTrapping, xlop::kSetColorTrapping, xlattr::kAllObjectTypes},
                             {xlSetBrushSourceGrayByte, xlop::kSetBrushSource, xlattr::kGrayLevel},
                             {xlSetPenSourceGrayByte, xlop::kSetPenSource, xlattr::kGrayLevel}});
    // The pen width and miter limit appear here as uint16 and again in the float list below.
    // Operator and attribute are the same in both lists, so it is the tag that shows which writer
    // was used.
    addScalarCases<uint16_t>(cases, xltype::kUInt16, &Rand::u16,
                             {{xlEndPageCopies, xlop::kEndPage, xlattr::kPageCopies},
                              {xlReadFontHeader, xlop::kReadFontHeader, xlattr::kFontHeaderLength},
                              {xlSetMiterLimitU16, xlop::kSetMiterLimit, xlattr::kMiterLength},
                              {xlSetPenWidthU16, xlop::kSetPenWidth, xlattr::kPenWidth}});
    // Angles and pattern ids are signed, so a negative draw such as -90 must come back as -90 and
    // not as 65446.
    addScalarCases<int16_t>(cases, xltype::kSInt16, &Rand::s16,
                            {{xlSetCharAngleS16, xlop::kSetCharAngle, xlattr::kCharAngle},
                             {xlSetPageRotationS16, xlop::kSetPageRotation, xlattr::kPageAngle},
                             {xlSetBrushSourcePattern, xlop::kSetBrushSource, xlattr::kPatternSelectID},
                             {xlSetPenSourcePattern, xlop::kSetPenSource, xlattr::kPatternSelectID}});
    // The value is a length that these operators announce. No stream data is written after it, so
    // the expected operator has the attribute and no data block.
    addScalarCases<uint32_t>(cases, xltype::kUInt32, &Rand::u32,
                             {{xlReadStream, xlop::kReadStream, xlattr::kStreamDataLength},
                              {xlExecStream, xlop::kExecStream, xlattr::kStreamDataLength},
                              {xlRemoveStream, xlop::kRemoveStream, xlattr::kStreamDataLength}});
    // The gray levels are drawn from the whole range of r32, far outside 0 to 1. The expected
    // attribute is the drawn float itself, so a writer that clamped or scaled its value would fail
    // here.
    addScalarCases<float>(cases, xltype::kReal32, &Rand::r32,
                          {{xlSetCharAngleR32, xlop::kSetCharAngle, xlattr::kCharAngle},
                           {xlSetPageRotationR32, xlop::kSetPageRotation, xlattr::kPageAngle},
                           {xlSetCharBoldValue, xlop::kSetCharBoldValue, xlattr::kCharBoldValue},
                           {xlSetMiterLimitR32, xlop::kSetMiterLimit, xlattr::kMiterLength},
                           {xlSetPenWidthR32, xlop::kSetPenWidth, xlattr::kPenWidth},
                           {xlSetBrushSourceGray, xlop::kSetBrushSource, xlattr::kGrayLevel},
                           {xlSetPenSourceGray, xlop::kSetPenSource, xlattr::kGrayLevel}});
}

// Operators whose one attribute is a ubyte_array.
void addByteArrayCases(Cases& cases) {
    // These writers take a pointer and a length, so the bytes need not end in a zero and may
    // contain zeros. kBeginChar and kRemoveFont share the attribute kFontName and are told apart
    // by the operator code.
    const std::vector<std::tuple<void (*)(XLStream*, const uint8_t*, size_t), uint8_t, uint8_t>> list = {
        {xlComment, xlop::kComment, xlattr::kCommentData},
        {xlEchoComment, xlop::kEchoComment, xlattr::kCommentData},
        {xlQuery, xlop::kQuery, xlattr::kQueryKey},
        {xlBeginChar, xlop::kBeginChar, xlattr::kFontName},
        {xlRemoveFont, xlop::kRemoveFont, xlattr::kFontName},
        {xlBeginStream, xlop::kBeginStream, xlattr::kStreamName},
        {xlSetCharSubMode, xlop::kSetCharSubMode, xlattr::kCharSubModeArray}};
    for (const auto& [fn, code, id] : list)
        cases.push_back({"Bytes" + std::to_string(code), [fn = fn, code = code, id = id](Rand& r) {
            // Lengths from 0 to 300 include the empty array and lengths on both sides of 255,
            // where a length no longer fits in one byte.
            const std::vector<uint8_t> bytes = r.bytes(300);
            // The pointer is taken inside the closure, from its own copy of the vector. Taking it
            // outside would leave it pointing into a local that is destroyed when the case
            // returns.
            return OperatorSample{[=](XLStream* s) { fn(s, bytes.data(), bytes.size()); },
                                  op(code, {attr(id, xltype::kUByteArray, elementsOf(bytes))})};
        }});
}

// --- session, page, fonts --------------------------------------------------

void addSessionCases(Cases& cases) {
    cases.push_back({"BeginSession", [](Rand& r) {
        // Units per measure form one XY attribute, so x and y must come back as two elements of a
        // single kUInt16XY value. Unequal draws reveal a swap.
        const uint16_t x = r.u16(), y = r.u16();
        const uint8_t m = r.u8();
        return OperatorSample{
            [=](XLStream* s) { xlBeginSession(s, x, y, m); },
            op(xlop::kBeginSession, {attr(xlattr::kUnitsPerMeasure, xltype::kUInt16XY, {double(x), double(y)}),
                                     attr(xlattr::kMeasure, xltype::kUByte, {double(m)})})};
    }});
    cases.push_back({"BeginSessionErrorReport", [](Rand& r) {
        const uint16_t x = r.u16(), y = r.u16();
        // The error report is an additional attribute at the end; the first two are the same as in
        // the shorter form above.
        const uint8_t m = r.u8(), e = r.u8();
        return OperatorSample{
            [=](XLStream* s) { xlBeginSessionErrorReport(s, x, y, m, e); },
            op(xlop::kBeginSession, {attr(xlattr::kUnitsPerMeasure, xltype::kUInt16XY, {double(x), double(y)}),
                                     attr(xlattr::kMeasure, xltype::kUByte, {double(m)}),
                                     attr(xlattr::kErrorReport, xltype::kUByte, {double(e)})})};
    }});
    // Copies and source also occur alone in the scalar cases. This one checks that the combined
    // writer emits both in one kEndPage, with the copies first.
    cases.push_back({"EndPageCopiesSource", [](Rand& r) {
        const uint16_t copies = r.u16();
        const uint8_t source = r.u8();
        return OperatorSample{[=](XLStream* s) { xlEndPageCopiesSource(s, copies, source); },
                              op(xlop::kEndPage, {attr(xlattr::kPageCopies, xltype::kUInt16, {double(copies)}),
                                                  attr(xlattr::kMediaSource, xltype::kUByte, {double(source)})})};
    }});
    cases.push_back({"OpenDataSourceDataOrg", [](Rand& r) {
        // Both values are bytes with the same tag, so the attribute ids are what shows which
        // argument went where.
        const uint8_t type = r.u8(), org = r.u8();
        return OperatorSample{[=](XLStream* s) { xlOpenDataSourceDataOrg(s, type, org); },
                              op(xlop::kOpenDataSource, {attr(xlattr::kSourceType, xltype::kUByte, {double(type)}),
                                                         attr(xlattr::kDataOrg, xltype::kUByte, {double(org)})})};
    }});
    cases.push_back({"PassThrough", [](Rand& r) {
        // The data can be empty and can hold byte values that are also operator codes. It is
        // expected back unchanged as data of this one operator, with no attributes before it.
        const std::vector<uint8_t> data = r.bytes(400);
        return OperatorSample{[=](XLStream* s) { xlPassThrough(s, data.data(), data.size()); },
                              opWithData(xlop::kPassThrough, {}, data)};
    }});
}

void addPageCases(Cases& cases) {
    cases.push_back({"BeginPage", [](Rand& r) {
        // Orientation and size are drawn as arbitrary bytes. The page cases that follow begin with
        // the orientation as well and vary the media attributes after it.
        const uint8_t o = r.u8(), size = r.u8();
        return OperatorSample{[=](XLStream* s) { xlBeginPage(s, o, size); },
                              op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {double(o)}),
                                                    attr(xlattr::kMediaSize, xltype::kUByte, {double(size)})})};
    }});
    cases.push_back({"BeginPageSource", [](Rand& r) {
        // The source comes last and is drawn last. Its argument position and its attribute
        // position agree, unlike in some of the writers further down.
        const uint8_t o = r.u8(), size = r.u8(), source = r.u8();
        return OperatorSample{[=](XLStream* s) { xlBeginPageSource(s, o, size, source); },
                              op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {double(o)}),
                                                    attr(xlattr::kMediaSize, xltype::kUByte, {double(size)}),
                                                    attr(xlattr::kMediaSource, xltype::kUByte, {double(source)})})};
    }});
    cases.push_back({"BeginPageTypeSource", [](Rand& r) {
        const uint8_t o = r.u8(), size = r.u8(), source = r.u8();
        const std::vector<uint8_t> type = r.bytes(20);
        // The type takes two arguments, pointer and length, but becomes one array attribute. It is
        // expected between size and source, and with a length of 0 the attribute is still
        // expected, just without elements.
        return OperatorSample{[=](XLStream* s) { xlBeginPageTypeSource(s, o, size, type.data(), type.size(), source); },
                              op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {double(o)}),
                                                    attr(xlattr::kMediaSize, xltype::kUByte, {double(size)}),
                                                    attr(xlattr::kMediaType, xltype::kUByteArray, elementsOf(type)),
                                                    attr(xlattr::kMediaSource, xltype::kUByte, {double(source)})})};
    }});
    cases.push_back({"BeginPageCustom", [](Rand& r) {
        const uint8_t o = r.u8(), units = r.u8();
        // Width and height are joined into one kCustomMediaSize pair, and the units follow as a
        // separate byte. This replaces the kMediaSize byte of the plain page cases.
        const uint16_t w = r.u16(), h = r.u16();
        return OperatorSample{
            [=](XLStream* s) { xlBeginPageCustom(s, o, w, h, units); },
            op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {double(o)}),
                                  attr(xlattr::kCustomMediaSize, xltype::kUInt16XY, {double(w), double(h)}),
                                  attr(xlattr::kCustomMediaSizeUnits, xltype::kUByte, {double(units)})})};
    }});
    cases.push_back({"BeginPageCustomSource", [](Rand& r) {
        const uint8_t o = r.u8(), units = r.u8(), source = r.u8();
        const uint16_t w = r.u16(), h = r.u16();
        // Differs from the case above by the source byte at the end, so a source written before
        // the units would show up as a wrong attribute order.
        return OperatorSample{
            [=](XLStream* s) { xlBeginPageCustomSource(s, o, w, h, units, source); },
            op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {double(o)}),
                                  attr(xlattr::kCustomMediaSize, xltype::kUInt16XY, {double(w), double(h)}),
                                  attr(xlattr::kCustomMediaSizeUnits, xltype::kUByte, {double(units)}),
                                  attr(xlattr::kMediaSource, xltype::kUByte, {double(source)})})};
    }});
    // The longest page form, with five attributes. The drawing order is not the writing order:
    // source is drawn before the type bytes and still expected after them. What counts is that the
    // call and the expected list use the same variables.
    cases.push_back({"BeginPageCustomTypeSource", [](Rand& r) {
        const uint8_t o = r.u8(), units = r.u8(), source = r.u8();
        const uint16_t w = r.u16(), h = r.u16();
        const std::vector<uint8_t> type = r.bytes(20);
        return OperatorSample{
            [=](XLStream* s) { xlBeginPageCustomTypeSource(s, o, w, h, units, type.data(), type.size(), source); },
            op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {double(o)}),
                                  attr(xlattr::kCustomMediaSize, xltype::kUInt16XY, {double(w), double(h)}),
                                  attr(xlattr::kCustomMediaSizeUnits, xltype::kUByte, {double(units)}),
                                  attr(xlattr::kMediaType, xltype::kUByteArray, elementsOf(type)),
                                  attr(xlattr::kMediaSource, xltype::kUByte, {double(source)})})};
    }});
}

void addFontCases(Cases& cases) {
    cases.push_back({"BeginFontHeader", [](Rand& r) {
        // The font name can be empty or contain any byte, since it is passed with its length. The
        // format byte follows it in the operator.
        const std::vector<uint8_t> name = r.bytes(20);
        const uint8_t format = r.u8();
        return OperatorSample{
            [=](XLStream* s) { xlBeginFontHeader(s, name.data(), name.size(), format); },
            op(xlop::kBeginFontHeader, {attr(xlattr::kFontName, xltype::kUByteArray, elementsOf(name)),
                                        attr(xlattr::kFontFormat, xltype::kUByte, {double(format)})})};
    }});
    cases.push_back({"ReadChar", [](Rand& r) {
        const uint16_t code = r.u16();
        // The size is drawn over the full 32 bits and merely announced. No character data follows,
        // so the expected operator carries none.
        const uint32_t size = r.u32();
        return OperatorSample{[=](XLStream* s) { xlReadChar(s, code, size); },
                              op(xlop::kReadChar, {attr(xlattr::kCharCode, xltype::kUInt16, {double(code)}),
                                                   attr(xlattr::kCharDataSize, xltype::kUInt32, {double(size)})})};
    }});
    cases.push_back({"SetFont", [](Rand& r) {
        const std::vector<uint8_t> name = r.bytes(20);
        // Three attribute types meet in one operator: a byte array, a real and a uint16. Mixing up
        // the size and the symbol set would change tags as well as values.
        const float size = r.r32();
        const uint16_t symbols = r.u16();
        return OperatorSample{[=](XLStream* s) { xlSetFont(s, name.data(), name.size(), size, symbols); },
                              op(xlop::kSetFont, {attr(xlattr::kFontName, xltype::kUByteArray, elementsOf(name)),
                                                  attr(xlattr::kCharSize, xltype::kReal32, {double(size)}),
                                                  attr(xlattr::kSymbolSet, xltype::kUInt16, {double(symbols)})})};
    }});
    cases.push_back({"SetCharScale", [](Rand& r) {
        // Scale factors are drawn like any other float, so negative and very large ones occur.
        // Both go into one kReal32XY attribute, x first.
        const float x = r.r32(), y = r.r32();
        return OperatorSample{
            [=](XLStream* s) { xlSetCharScale(s, x, y); },
            op(xlop::kSetCharScale, {attr(xlattr::kCharScale, xltype::kReal32XY, {double(x), double(y)})})};
    }});
    // The shear comes in two versions that share operator and attribute. This one must be tagged
    // kSInt16XY and the next kReal32XY, so the tag shows that each writer kept its own type.
    cases.push_back({"SetCharShearS16", [](Rand& r) {
        const int16_t x = r.s16(), y = r.s16();
        return OperatorSample{
            [=](XLStream* s) { xlSetCharShearS16(s, x, y); },
            op(xlop::kSetCharShear, {attr(xlattr::kCharShear, xltype::kSInt16XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetCharShearR32", [](Rand& r) {
        const float x = r.r32(), y = r.r32();
        return OperatorSample{
            [=](XLStream* s) { xlSetCharShearR32(s, x, y); },
            op(xlop::kSetCharShear, {attr(xlattr::kCharShear, xltype::kReal32XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetPageScale", [](Rand& r) {
        // Uses the same shape as the character scale, with its own operator and attribute id.
        const float x = r.r32(), y = r.r32();
        return OperatorSample{
            [=](XLStream* s) { xlSetPageScale(s, x, y); },
            op(xlop::kSetPageScale, {attr(xlattr::kPageScale, xltype::kReal32XY, {double(x), double(y)})})};
    }});
}

// --- text ------------------------------------------------------------------

// Spacing drawn small (all in 0-255) or wide, so both array kinds come up.
std::vector<int16_t> drawSpacing(Rand& r, size_t count) {
    // The coin is tossed once for the whole array. Tossed per element, or with s16 alone, a longer
    // array would hardly ever stay within 0 to 255, as a single s16 does so with a chance of 1 in
    // 256, and the ubyte form would go untested.
    const bool small = r.below(2) == 0;
    std::vector<int16_t> spacing(count);
    for (int16_t& v : spacing)
        v = small ? static_cast<int16_t>(r.u8()) : r.s16();
    return spacing;
}

// Works out which array type a writer with one spacing list is expected to choose. One value
// outside 0 to 255 moves the whole array to sint16: {0, 255} is expected as a ubyte array and {0,
// 256} or {-1, 5} as sint16. An empty list has no such value and is expected as a ubyte array.
XLAttr loneSpacingAttr(uint8_t id, const std::vector<int16_t>& spacing) {
    for (const int16_t v : spacing)
        if (v < 0 || v > 255)
            return attr(id, xltype::kSInt16Array, elementsOf(spacing));
    return attr(id, xltype::kUByteArray, elementsOf(spacing));
}

// Holds the four forms of one text operator for one code width. The spacing pointers have no
// length of their own: the single size argument counts characters and spacing values alike, so a
// caller must supply one spacing value per character.
template <class Code>
struct TextFunctions {
    void (*plain)(XLStream*, const Code*, size_t);
    void (*x)(XLStream*, const Code*, const int16_t*, size_t);
    void (*y)(XLStream*, const Code*, const int16_t*, size_t);
    void (*xy)(XLStream*, const Code*, const int16_t*, const int16_t*, size_t);
};

template <class Code>
void addTextCases(Cases& cases, const std::string& name, uint8_t code, uint8_t textTag,
                  TextFunctions<Code> f) {
    // Captures nothing, so it can be copied into the case closures below. It draws the length
    // first, from 0 to 39, and then one value per character.
    auto drawText = [](Rand& r) {
        std::vector<Code> text(r.below(40));
        for (Code& c : text)
            c = static_cast<Code>(r.u16());
        return text;
    };
    // The capture takes copies of f, code, textTag and drawText, all of which belong to a call
    // that has ended when the case runs.
    cases.push_back({name, [=](Rand& r) {
        const auto text = drawText(r);
        return OperatorSample{[=](XLStream* s) { f.plain(s, text.data(), text.size()); },
                              op(code, {attr(xlattr::kTextData, textTag, elementsOf(text))})};
    }});
    // One body serves both lone spacings. The attribute id decides the name, the writer and the
    // expected attribute, so the three stay in step.
    for (const uint8_t id : {uint8_t{xlattr::kXSpacingData}, uint8_t{xlattr::kYSpacingData}})
        cases.push_back(
            {name + (id == xlattr::kXSpacingData ? "X" : "Y"), [=](Rand& r) {
                 const auto text = drawText(r);
                 // The count is taken from the drawn text, which therefore has to be drawn first.
                 // An empty text gets an empty spacing list.
                 const auto spacing = drawSpacing(r, text.size());
                 const auto fn = id == xlattr::kXSpacingData ? f.x : f.y;
                 return OperatorSample{
                     [=](XLStream* s) { fn(s, text.data(), spacing.data(), text.size()); },
                     op(code, {attr(xlattr::kTextData, textTag, elementsOf(text)), loneSpacingAttr(id, spacing)})};
             }});
    cases.push_back({name + "XY", [=](Rand& r) {
        const auto text = drawText(r);
        // With both spacings present the arrays are expected as sint16 even if all values are
        // small. A spacing of {5, 6} is thus a ubyte array in the X case and a sint16 array here,
        // which is why loneSpacingAttr is not used.
        const auto x = drawSpacing(r, text.size()), y = drawSpacing(r, text.size());
        return OperatorSample{[=](XLStream* s) { f.xy(s, text.data(), x.data(), y.data(), text.size()); },
                              op(code, {attr(xlattr::kTextData, textTag, elementsOf(text)),
                                        attr(xlattr::kXSpacingData, xltype::kSInt16Array, elementsOf(x)),
                                        attr(xlattr::kYSpacingData, xltype::kSInt16Array, elementsOf(y))})};
    }});
}

// Each call adds four cases: plain, X, Y and XY. The braces fill TextFunctions by position, and
// since the X and Y writers have the same signature, swapping them would compile and show up as a
// wrong attribute id. The wide variants share the operator code with the byte variants and differ
// in the tag of the text.
void addAllTextCases(Cases& cases) {
    addTextCases<uint8_t>(cases, "Text", xlop::kText, xltype::kUByteArray, {xlText, xlTextX, xlTextY, xlTextXY});
    addTextCases<uint16_t>(cases, "TextWide", xlop::kText, xltype::kUInt16Array,
                           {xlTextWide, xlTextWideX, xlTextWideY, xlTextWideXY});
    addTextCases<uint8_t>(cases, "TextPath", xlop::kTextPath, xltype::kUByteArray,
                          {xlTextPath, xlTextPathX, xlTextPathY, xlTextPathXY});
    addTextCases<uint16_t>(cases, "TextPathWide", xlop::kTextPath, xltype::kUInt16Array,
                           {xlTextPathWide, xlTextPathWideX, xlTextPathWideY, xlTextPathWideXY});
}

// --- paint -----------------------------------------------------------------

struct SourceFunctions {
    uint8_t code;
    void (*patternSize)(XLStream*, uint16_t, uint16_t, int16_t);
    void (*rgb)(XLStream*, const float[3]);
    void (*rgbBytes)(XLStream*, const uint8_t[3]);
    void (*primary)(XLStream*, uint8_t, const uint8_t*, size_t);
};

// Adds four cases for either brush or pen. Every closure takes its own copy of f, because the
// parameter ends with this call.
void addSourceCases(Cases& cases, const std::string& name, SourceFunctions f) {
    cases.push_back({name + "PatternSize", [f](Rand& r) {
        // The size pair and the pattern id are separate attributes of different signedness: the
        // size is unsigned and the id can be negative.
        const uint16_t w = r.u16(), h = r.u16();
        const int16_t id = r.s16();
        return OperatorSample{[=](XLStream* s) { f.patternSize(s, w, h, id); },
                              op(f.code, {attr(xlattr::kNewDestinationSize, xltype::kUInt16XY, {double(w), double(h)}),
                                          attr(xlattr::kPatternSelectID, xltype::kSInt16, {double(id)})})};
    }});
    cases.push_back({name + "RGB", [f](Rand& r) {
        // The braces fix the drawing order as red, green, blue. The colors are not limited to 0 to
        // 1, so the expected values show whether the writer passes them on unchanged.
        const std::array<float, 3> rgb = {r.r32(), r.r32(), r.r32()};
        return OperatorSample{[=](XLStream* s) { f.rgb(s, rgb.data()); },
                              op(f.code, {attr(xlattr::kRGBColor, xltype::kReal32Array, {rgb[0], rgb[1], rgb[2]})})};
    }});
    cases.push_back({name + "RGBByte", [f](Rand& r) {
        const std::array<uint8_t, 3> rgb = {r.u8(), r.u8(), r.u8()};
        // Same attribute id as the real version, but a ubyte array. The casts are required here
        // and not above, because going from float to double in braces is no narrowing, while going
        // from an integer variable to double is.
        return OperatorSample{[=](XLStream* s) { f.rgbBytes(s, rgb.data()); },
                              op(f.code, {attr(xlattr::kRGBColor, xltype::kUByteArray,
                                               {double(rgb[0]), double(rgb[1]), double(rgb[2])})})};
    }});
    cases.push_back({name + "Primary", [f](Rand& r) {
        const uint8_t depth = r.u8();
        // From 0 to 4 primaries are drawn, independent of the depth, so combinations occur that
        // describe no real color. Depth and array must still both be written.
        const std::vector<uint8_t> primaries = r.bytes(4);
        return OperatorSample{[=](XLStream* s) { f.primary(s, depth, primaries.data(), primaries.size()); },
                              op(f.code, {attr(xlattr::kPrimaryDepth, xltype::kUByte, {double(depth)}),
                                          attr(xlattr::kPrimaryArray, xltype::kUByteArray, elementsOf(primaries))})};
    }});
}

// Draws the values in index order. The count is fixed by the caller rather than random, because
// the writer it feeds takes no lengths.
std::vector<float> drawReals(Rand& r, size_t count) {
    std::vector<float> values(count);
    for (float& v : values)
        v = r.r32();
    return values;
}

void addPaintCases(Cases& cases) {
    // Brush and pen run through the same four cases. The three Source writers per color that take
    // a scalar or nothing are covered by the scalar and bare lists instead.
    addSourceCases(cases, "Brush",
                   {xlop::kSetBrushSource, xlSetBrushSourcePatternSize, xlSetBrushSourceRGB, xlSetBrushSourceRGBByte,
                    xlSetBrushSourcePrimary});
    addSourceCases(cases, "Pen",
                   {xlop::kSetPenSource, xlSetPenSourcePatternSize, xlSetPenSourceRGB, xlSetPenSourceRGBByte,
                    xlSetPenSourcePrimary});
    cases.push_back({"SetColorSpacePalette", [](Rand& r) {
        const uint8_t space = r.u8(), depth = r.u8();
        // Up to 768 bytes are drawn, with no tie to the space or depth and no rounding to whole
        // entries. The writer is expected to pass on any length, including 0.
        const std::vector<uint8_t> palette = r.bytes(768);
        return OperatorSample{
            [=](XLStream* s) { xlSetColorSpacePalette(s, space, depth, palette.data(), palette.size()); },
            op(xlop::kSetColorSpace, {attr(xlattr::kColorSpace, xltype::kUByte, {double(space)}),
                                      attr(xlattr::kPaletteDepth, xltype::kUByte, {double(depth)}),
                                      attr(xlattr::kPaletteData, xltype::kUByteArray, elementsOf(palette))})};
    }});
    cases.push_back({"SetColorSpaceColorimetric", [](Rand& r) {
        const uint8_t space = r.u8();
        // The counts 6, 2, 6 and 6 are part of the contract of the writer, which receives bare
        // pointers and must know how much to read. Shortening one of these vectors would let it
        // read beyond the end.
        const auto xy = drawReals(r, 6), white = drawReals(r, 2), minMax = drawReals(r, 6), gamma = drawReals(r, 6);
        return OperatorSample{
            [=](XLStream* s) {
                xlSetColorSpaceColorimetric(s, space, xy.data(), white.data(), minMax.data(), gamma.data());
            },
            op(xlop::kSetColorSpace, {attr(xlattr::kColorimetricColorSpace, xltype::kUByte, {double(space)}),
                                      attr(xlattr::kXYChromaticities, xltype::kReal32Array, elementsOf(xy)),
                                      attr(xlattr::kWhiteReferencePoint, xltype::kReal32Array, elementsOf(white)),
                                      attr(xlattr::kCRGBMinMax, xltype::kReal32Array, elementsOf(minMax)),
                                      attr(xlattr::kGammaGain, xltype::kReal32Array, elementsOf(gamma))})};
    }});
    using Three = void (*)(XLStream*, uint8_t, uint8_t, uint8_t);
    // The first pair is spelled out in full so that the list has a type to deduce; the others
    // convert to it. The three operators expect the same attributes, so the code is what separates
    // them.
    for (const auto& [fn, code] : {std::pair<Three, uint8_t>{xlSetHalftoneMethodObjects, xlop::kSetHalftoneMethod},
                                   {xlSetNeutralAxis, xlop::kSetNeutralAxis},
                                   {xlSetAdaptiveHalftoning, xlop::kSetAdaptiveHalftoning}})
        cases.push_back({"Objects" + std::to_string(code), [fn = fn, code = code](Rand& r) {
            // The order is text, vector, raster in both the call and the attributes. All three are
            // ubytes, so a mix-up shows in the attribute ids.
            const uint8_t t = r.u8(), v = r.u8(), ra = r.u8();
            return OperatorSample{[=](XLStream* s) { fn(s, t, v, ra); },
                                  op(code, {attr(xlattr::kTextObjects, xltype::kUByte, {double(t)}),
                                            attr(xlattr::kVectorObjects, xltype::kUByte, {double(v)}),
                                            attr(xlattr::kRasterObjects, xltype::kUByte, {double(ra)})})};
        }});
    cases.push_back({"SetHalftoneMethodObjectsOrigin", [](Rand& r) {
        const uint8_t t = r.u8(), v = r.u8(), ra = r.u8();
        // The origin is a single uint16 pair after the three object bytes; apart from that, the
        // operator equals the one in the loop above.
        const uint16_t x = r.u16(), y = r.u16();
        return OperatorSample{
            [=](XLStream* s) { xlSetHalftoneMethodObjectsOrigin(s, t, v, ra, x, y); },
            op(xlop::kSetHalftoneMethod, {attr(xlattr::kTextObjects, xltype::kUByte, {double(t)}),
                                          attr(xlattr::kVectorObjects, xltype::kUByte, {double(v)}),
                                          attr(xlattr::kRasterObjects, xltype::kUByte, {double(ra)}),
                                          attr(xlattr::kDitherOrigin, xltype::kUInt16XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetHalftoneMethodDither", [](Rand& r) {
        // The matrix is described by size, depth and data type. The case covers these attributes
        // and no matrix data, so none is expected after the operator.
        const uint16_t w = r.u16(), h = r.u16();
        const uint8_t depth = r.u8(), type = r.u8();
        return OperatorSample{
            [=](XLStream* s) { xlSetHalftoneMethodDither(s, w, h, depth, type); },
            op(xlop::kSetHalftoneMethod, {attr(xlattr::kDitherMatrixSize, xltype::kUInt16XY, {double(w), double(h)}),
                                          attr(xlattr::kDitherMatrixDepth, xltype::kUByte, {double(depth)}),
                                          attr(xlattr::kDitherMatrixDataType, xltype::kUByte, {double(type)})})};
    }});
    cases.push_back({"SetHalftoneMethodDitherOrigin", [](Rand& r) {
        // Both pairs have the same tag, and the size is expected first while the origin comes
        // last, behind depth and type. Four separate draws make it visible if the two pairs change
        // places.
        const uint16_t w = r.u16(), h = r.u16(), x = r.u16(), y = r.u16();
        const uint8_t depth = r.u8(), type = r.u8();
        return OperatorSample{
            [=](XLStream* s) { xlSetHalftoneMethodDitherOrigin(s, w, h, depth, type, x, y); },
            op(xlop::kSetHalftoneMethod, {attr(xlattr::kDitherMatrixSize, xltype::kUInt16XY, {double(w), double(h)}),
                                          attr(xlattr::kDitherMatrixDepth, xltype::kUByte, {double(depth)}),
                                          attr(xlattr::kDitherMatrixDataType, xltype::kUByte, {double(type)}),
                                          attr(xlattr::kDitherOrigin, xltype::kUInt16XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetLineDash", [](Rand& r) {
        // The list has 0 to 9 entries, so odd counts and an empty array occur. They are expected
        // back as drawn, without being completed to pairs.
        std::vector<uint16_t> dashes(r.below(10));
        for (uint16_t& d : dashes)
            d = r.u16();
        return OperatorSample{
            [=](XLStream* s) { xlSetLineDash(s, dashes.data(), dashes.size()); },
            op(xlop::kSetLineDash, {attr(xlattr::kLineDashStyle, xltype::kUInt16Array, elementsOf(dashes))})};
    }});
    cases.push_back({"SetLineDashOffset", [](Rand& r) {
        std::vector<uint16_t> dashes(r.below(10));
        for (uint16_t& d : dashes)
            d = r.u16();
        // The offset is drawn after the dashes and written after them. As a uint16 it reaches
        // 65535, which a signed writer would turn into a negative number.
        const uint16_t offset = r.u16();
        return OperatorSample{
            [=](XLStream* s) { xlSetLineDashOffset(s, dashes.data(), dashes.size(), offset); },
            op(xlop::kSetLineDash, {attr(xlattr::kLineDashStyle, xltype::kUInt16Array, elementsOf(dashes)),
                                    attr(xlattr::kDashOffset, xltype::kUInt16, {double(offset)})})};
    }});
}

// --- images, paths with point data, vendor operators -----------------------

std::vector<XLAttr> imageAttrs(uint8_t sizeTag, uint8_t destTag, uint8_t mapping, uint8_t depth,
                               double w, double h, double dw, double dh) {
    // Lists the five attributes that the image and raster pattern operators begin with. Width and
    // height are two scalars, while the destination is one pair. The two tags are passed
    // separately because a 32-bit source can go with a 16-bit destination. The sizes arrive as
    // doubles, which hold any uint32_t exactly.
    return {attr(xlattr::kColorMapping, xltype::kUByte, {double(mapping)}),
            attr(xlattr::kColorDepth, xltype::kUByte, {double(depth)}), attr(xlattr::kSourceWidth, sizeTag, {w}),
            attr(xlattr::kSourceHeight, sizeTag, {h}), attr(xlattr::kDestinationSize, destTag, {dw, dh})};
}

void addImageCases(Cases& cases) {
    cases.push_back({"BeginImageU16", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8();
        // All six values are drawn independently, so the destination is not scaled from the
        // source. A writer that confused the two sizes would be noticed.
        const uint16_t w = r.u16(), h = r.u16(), dw = r.u16(), dh = r.u16();
        return OperatorSample{
            [=](XLStream* s) { xlBeginImageU16(s, m, d, w, h, dw, dh); },
            op(xlop::kBeginImage, imageAttrs(xltype::kUInt16, xltype::kUInt16XY, m, d, w, h, dw, dh))};
    }});
    cases.push_back({"BeginImageU32", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8();
        // Source sizes use 32 bits here and the destination stays at 16, so the expected tags are
        // kUInt32 for the scalars and kUInt16XY for the pair.
        const uint32_t w = r.u32(), h = r.u32();
        const uint16_t dw = r.u16(), dh = r.u16();
        return OperatorSample{
            [=](XLStream* s) { xlBeginImageU32(s, m, d, w, h, dw, dh); },
            op(xlop::kBeginImage, imageAttrs(xltype::kUInt32, xltype::kUInt16XY, m, d, w, h, dw, dh))};
    }});
    cases.push_back({"BeginRastPatternU16", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8(), persistence = r.u8();
        const uint16_t w = r.u16(), h = r.u16(), dw = r.u16(), dh = r.u16();
        const int16_t id = r.s16();
        // The pattern operator extends the image attributes, so the common five come first,
        // followed by the id and then the persistence. The order in the vector is the expected
        // order in the stream.
        auto attributes = imageAttrs(xltype::kUInt16, xltype::kUInt16XY, m, d, w, h, dw, dh);
        attributes.push_back(attr(xlattr::kPatternDefineID, xltype::kSInt16, {double(id)}));
        attributes.push_back(attr(xlattr::kPatternPersistence, xltype::kUByte, {double(persistence)}));
        return OperatorSample{[=](XLStream* s) { xlBeginRastPatternU16(s, m, d, w, h, dw, dh, id, persistence); },
                              op(xlop::kBeginRastPattern, attributes)};
    }});
    cases.push_back({"BeginRastPatternU32", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8();
        // Unlike the 32-bit image case, the destination is 32 bits wide as well, and there is no
        // persistence argument, so just the id is appended.
        const uint32_t w = r.u32(), h = r.u32(), dw = r.u32(), dh = r.u32();
        const int16_t id = r.s16();
        auto attributes = imageAttrs(xltype::kUInt32, xltype::kUInt32XY, m, d, w, h, dw, dh);
        attributes.push_back(attr(xlattr::kPatternDefineID, xltype::kSInt16, {double(id)}));
        return OperatorSample{[=](XLStream* s) { xlBeginRastPatternU32(s, m, d, w, h, dw, dh, id); },
                              op(xlop::kBeginRastPattern, attributes)};
    }});
    using Block16 = void (*)(XLStream*, uint16_t, uint16_t, uint8_t);
    using Block32 = void (*)(XLStream*, uint32_t, uint32_t, uint8_t);
    for (const auto& [fn, code] : {std::pair<Block16, uint8_t>{xlReadImageU16, xlop::kReadImage},
                                   {xlReadRastPatternU16, xlop::kReadRastPattern}})
        cases.push_back({"Block16." + std::to_string(code), [fn = fn, code = code](Rand& r) {
            const uint16_t start = r.u16(), height = r.u16();
            const uint8_t mode = r.u8();
            const std::vector<uint8_t> data = r.bytes(600);
            return OperatorSample{[=](XLStream* s) {
                                      // Three calls make up one complete operator: the block with
                                      // its attributes, the length of the data, then the bytes.
                                      // The length has to be written before the bytes and must
                                      // equal their number, or a reader would lose its place in
                                      // the stream.
                                      fn(s, start, height, mode);
                                      xlDataLength(s, data.size());
                                      xlRawBytes(s, data.data(), data.size());
                                  },
                                  opWithData(code,
                                             {attr(xlattr::kStartLine, xltype::kUInt16, {double(start)}),
                                              attr(xlattr::kBlockHeight, xltype::kUInt16, {double(height)}),
                                              attr(xlattr::kCompressMode, xltype::kUByte, {double(mode)})},
                                             data)};
        }});
    for (const auto& [fn, code] : {std::pair<Block32, uint8_t>{xlReadImageU32, xlop::kReadImage},
                                   {xlReadRastPatternU32, xlop::kReadRastPattern}})
        cases.push_back({"Block32." + std::to_string(code), [fn = fn, code = code](Rand& r) {
            const uint32_t start = r.u32(), height = r.u32();
            const uint8_t mode = r.u8();
            // The 32-bit forms are checked without a data block, so this closure ends after the
            // operator. Height and data size are therefore unrelated here, as nothing has to be
            // decoded.
            return OperatorSample{[=](XLStream* s) { fn(s, start, height, mode); },
                                  op(code, {attr(xlattr::kStartLine, xltype::kUInt32, {double(start)}),
                                            attr(xlattr::kBlockHeight, xltype::kUInt32, {double(height)}),
                                            attr(xlattr::kCompressMode, xltype::kUByte, {double(mode)})})};
        }});
    cases.push_back({"ReadImageU32Pad", [](Rand& r) {
        const uint32_t start = r.u32(), height = r.u32();
        // The pad multiple is a fourth attribute behind the compression mode. It is any byte,
        // including 0, and is expected to be written as given.
        const uint8_t mode = r.u8(), pad = r.u8();
        return OperatorSample{[=](XLStream* s) { xlReadImageU32Pad(s, start, height, mode, pad); },
                              op(xlop::kReadImage, {attr(xlattr::kStartLine, xltype::kUInt32, {double(start)}),
                                                    attr(xlattr::kBlockHeight, xltype::kUInt32, {double(height)}),
                                                    attr(xlattr::kCompressMode, xltype::kUByte, {double(mode)}),
                                                    attr(xlattr::kPadBytesMultiple, xltype::kUByte, {double(pad)})})};
    }});
    cases.push_back({"ScanLineRel", [](Rand& r) {
        const uint16_t first = r.u16(), second = r.u16();
        // Twice a number from 0 to 19 gives an even count of up to 38 values, so the array divides
        // into whole pairs. The writer is passed the number of pairs, not of values.
        std::vector<uint16_t> pairs(2 * r.below(20));
        const bool small = r.below(2) == 0;
        for (uint16_t& v : pairs)
            v = small ? r.u8() : r.u16();
        // The width is worked out from the values and not from the coin, since a short array drawn
        // with u16 may happen to be small throughout. With no pairs at all the test holds and the
        // byte form is expected.
        const bool bytes = std::all_of(pairs.begin(), pairs.end(), [](uint16_t v) { return v < 256; });
        // The second argument comes before the first in the data, each low byte first. With first
        // 0x0102, second 0x0304 and the pair {5, 6} the bytes are 03, 04 03, 02 01, 01 00, 00, 05
        // 06: a fixed 3, the two arguments, the pair count, the width code and the values.
        std::vector<uint8_t> data = {3, uint8_t(second), uint8_t(second >> 8), uint8_t(first),
                                     uint8_t(first >> 8), uint8_t(pairs.size() / 2),
                                     uint8_t(pairs.size() / 2 >> 8), uint8_t(bytes ? 0 : 2)};
        // In the wide form every value takes two bytes, small ones included: {5, 300} becomes 05
        // 00 2C 01 under the width code 2.
        for (const uint16_t v : pairs) {
            data.push_back(uint8_t(v));
            if (!bytes)
                data.push_back(uint8_t(v >> 8));
        }
        return OperatorSample{[=](XLStream* s) { xlScanLineRel(s, first, second, pairs.data(), pairs.size() / 2); },
                              opWithData(xlop::kScanLineRel, {}, data)};
    }});
}

void addPointDataCases(Cases& cases) {
    using Points = void (*)(XLStream*, uint16_t, uint8_t);
    // The path operators also have forms with point arguments, tested in the coordinate cases.
    // These forms give a number of points and a type instead and leave the coordinates to the data
    // that follows.
    for (const auto& [fn, code] : {std::pair<Points, uint8_t>{xlBezierPathPoints, xlop::kBezierPath},
                                   {xlBezierRelPathPoints, xlop::kBezierRelPath},
                                   {xlLinePathPoints, xlop::kLinePath},
                                   {xlLineRelPathPoints, xlop::kLineRelPath}})
        cases.push_back({"Points" + std::to_string(code), [fn = fn, code = code](Rand& r) {
            const uint16_t count = static_cast<uint16_t>(r.below(50));
            // The two types differ in the size of a point: type 1 takes 2 bytes and type 3 takes
            // 4. Ten points of type 3 therefore need 40 bytes of data.
            const uint8_t type = r.below(2) ? 1 : 3;
            // The data length must follow from count and type, so both are drawn first. A count of
            // 0 gives an empty block that is still expected as data.
            std::vector<uint8_t> data(count * (type == 1 ? 2u : 4u));
            for (uint8_t& b : data)
                b = r.u8();
            return OperatorSample{[=](XLStream* s) {
                                      // As with the image blocks, the operator, the length and the
                                      // bytes have to be written in this order to form one
                                      // operator.
                                      fn(s, count, type);
                                      xlDataLength(s, data.size());
                                      xlRawBytes(s, data.data(), data.size());
                                  },
                                  opWithData(code,
                                             {attr(xlattr::kNumberOfPoints, xltype::kUInt16, {double(count)}),
                                              attr(xlattr::kPointType, xltype::kUByte, {double(type)})},
                                             data)};
        }});
}

// The extension table as transcribed: number and kind per index.
constexpr std::array<std::pair<uint32_t, int>, 30> kVendorTable = {{
    {0x7A71301B, 5}, {0x7A71301C, 5}, {0x7A71301D, 5}, {0x7A71301E, 5}, {0x7A713001, 4},
    {0x7A713002, 4}, {0x7A713003, 4}, {0x7A713004, 4}, {0x7A713005, 4}, {0x7A713006, 4},
    {0x7A713007, 4}, {0x7A713008, 4}, {0x7A713009, 3}, {0x7A71300A, 2}, {0x7A71300B, 3},
    {0x7A71300C, 1}, {0x7A71300D, 2}, {0x7A71300E, 1}, {0x7A71300F, 1}, {0x7A713010, 3},
    {0x7A713011, 3}, {0x7A713012, 3}, {0x7A713013, 3}, {0x7A713014, 3}, {0x7A713015, 3},
    {0x7A713016, 3}, {0x7A713017, 3}, {0x7A713018, 3}, {0x7A713019, 3}, {0x7A71301A, 5}}};

void addVendorCases(Cases& cases) {
    using ByteWord = void (*)(XLStream*, uint8_t, uint16_t);
    // Both extensions take a byte and a word, and share one operator code. The number in the first
    // attribute is what tells them apart, so it serves as the name of the case too.
    for (const auto& [fn, number] : {std::pair<ByteWord, uint32_t>{xlVendorUnique1001, 0x7A711001},
                                     {xlVendorUnique1002, 0x7A711002}})
        cases.push_back({"Vendor" + std::to_string(number), [fn = fn, number = number](Rand& r) {
            const uint8_t a = r.u8();
            const uint16_t b = r.u16();
            return OperatorSample{
                [=](XLStream* s) { fn(s, a, b); },
                op(xlop::kVendorUnique, {attr(xlattr::kVUExtension, xltype::kUInt32, {double(number)}),
                                         attr(xlattr::kVUAttribute1, xltype::kUByte, {double(a)}),
                                         attr(xlattr::kVUAttribute2, xltype::kUInt16, {double(b)})})};
        }});
    cases.push_back({"Vendor2002", [](Rand& r) {
        // This extension has a single value, so the expected list stops after the first attribute.
        const uint8_t a = r.u8();
        return OperatorSample{
            [=](XLStream* s) { xlVendorUnique2002(s, a); },
            op(xlop::kVendorUnique, {attr(xlattr::kVUExtension, xltype::kUInt32, {double(0x7A712002)}),
                                     attr(xlattr::kVUAttribute1, xltype::kUByte, {double(a)})})};
    }});
    cases.push_back({"Vendor2001", [](Rand& r) {
        // The second value is a byte here, while the pair of extensions above has a uint16 in that
        // attribute. The type belongs to the extension and not to the attribute id.
        const uint8_t a = r.u8(), b = r.u8();
        return OperatorSample{
            [=](XLStream* s) { xlVendorUnique2001(s, a, b); },
            op(xlop::kVendorUnique, {attr(xlattr::kVUExtension, xltype::kUInt32, {double(0x7A712001)}),
                                     attr(xlattr::kVUAttribute1, xltype::kUByte, {double(a)}),
                                     attr(xlattr::kVUAttribute2, xltype::kUByte, {double(b)})})};
    }});
    cases.push_back({"Vendor1003", [](Rand& r) {
        const uint8_t a = r.u8();
        const uint16_t b = r.u16();
        const std::vector<uint8_t> data = r.bytes(300);
        // The attributes are expected with kVUAttribute2 before kVUAttribute1, the reverse of the
        // other extensions here. The data length appears as an attribute of its own, and it must
        // match the bytes that follow, also when there are none.
        return OperatorSample{[=](XLStream* s) { xlVendorUnique1003(s, a, b, data.data(), data.size()); },
                              opWithData(xlop::kVendorUnique,
                                         {attr(xlattr::kVUExtension, xltype::kUInt32, {double(0x7A711003)}),
                                          attr(xlattr::kVUAttribute2, xltype::kUByte, {double(a)}),
                                          attr(xlattr::kVUAttribute1, xltype::kUInt16, {double(b)}),
                                          attr(xlattr::kVUDataLength, xltype::kUInt32, {double(data.size())})},
                                         data)};
    }});
    cases.push_back({"VendorTable", [](Rand& r) {
        // One call picks one row of the table, so covering all 30 rows takes many runs of this
        // case with a moving generator.
        const size_t index = r.below(kVendorTable.size());
        XLVendorValues v;
        // All nine values are drawn whichever row was picked, and all are handed to the writer. It
        // is the kind of the row that decides which of them may appear in the output, so an extra
        // attribute shows up as a mismatch.
        v.value97 = r.u32();
        v.value96 = r.u16();
        v.value95 = r.u16();
        v.value94 = r.u16();
        v.value93 = r.u16();
        v.value98 = r.u8();
        v.value9A = r.r32();
        v.value99 = r.r32();
        v.value9B = r.u16();
        // The bindings are used while the expected list is built and are not captured; the closure
        // takes index and v instead.
        const auto [number, kind] = kVendorTable[index];
        std::vector<XLAttr> attributes = {attr(xlattr::kVUExtension, xltype::kUInt32, {double(number)})};
        // A lower kind means more attributes, as the tests build on each other. Kind 5 has the
        // extension number alone, kind 4 adds one value and kind 3 four more. Kind 2 then adds two
        // and kind 1 adds three. Index 13, for example, is 0x7A71300A with kind 2 and expects
        // eight attributes.
        if (kind < 5)
            attributes.push_back(attr(xlattr::kVUAttribute5, xltype::kUInt32, {double(v.value97)}));
        if (kind < 4)
            for (const auto& [id, value] : {std::pair<uint8_t, uint16_t>{xlattr::kVUAttribute4, v.value96},
                                            {xlattr::kVUAttribute3, v.value95},
                                            {xlattr::kVUAttribute2, v.value94},
                                            {xlattr::kVUAttribute1, v.value93}})
                attributes.push_back(attr(id, xltype::kUInt16, {double(value)}));
        if (kind < 3)
            attributes.push_back(attr(xlattr::kVUAttribute6, xltype::kUByte, {double(v.value98)}));
        // Attribute 8 is expected before attribute 7, continuing the order of the list above,
        // where 4 comes before 3, 2 and 1. Both are reals, so a swap would show in the ids.
        if (kind == 1) {
            attributes.push_back(attr(xlattr::kVUAttribute8, xltype::kReal32, {double(v.value9A)}));
            attributes.push_back(attr(xlattr::kVUAttribute7, xltype::kReal32, {double(v.value99)}));
        }
        if (kind == 2)
            attributes.push_back(attr(xlattr::kVUAttribute9, xltype::kUInt16, {double(v.value9B)}));
        return OperatorSample{[=](XLStream* s) { xlVendorUniqueExtension(s, index, v); },
                              op(xlop::kVendorUnique, attributes)};
    }});
}

// The order of the calls is the order of the cases in the table. A new group of cases takes effect
// once it is called here.
Cases buildCases() {
    Cases cases;
    addAllCoordinateCases(cases);
    addBareCases(cases);
    addAllScalarCases(cases);
    addByteArrayCases(cases);
    addSessionCases(cases);
    addPageCases(cases);
    addFontCases(cases);
    addAllTextCases(cases);
    addPaintCases(cases);
    addImageCases(cases);
    addPointDataCases(cases);
    addVendorCases(cases);
    return cases;
}

}  // namespace

const std::vector<OperatorCase>& allOperatorCases() {
    // Built on the first call and kept until the program ends, so the returned reference and the
    // cases in it stay valid. Initialization of a local static runs once even if several threads
    // arrive together. The table is const and shared by all callers; what varies between runs is
    // the Rand passed to a case.
    static const Cases cases = buildCases();
    return cases;
}
