/*
 * Writes the PCL XL operators that change the graphics state: clipping, cursor, line style, pen
 * and page transform. Operators with scalar attributes go through xlOperatorWith or
 * xlOperatorWithAll, which check for room once and store attributes and operator byte together
 * when they fit. Variants of one operator share its attribute id and operator byte, and differ
 * only in the value's C++ type, which picks the tag. Dash arrays have a run-time length, so they
 * are written ahead of that single step.
 */
#include "pclxl/xl_graphics_state_operators.h"

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

// T carries the box's wire type through to the tag, so the four public variants share this body.
// With int16_t the operator takes 16 bytes: 11 for the box attribute, 4 for the region and 1 for
// the operator.
template <class T>
void clipRectangle(XLStream* s, const XLBox<T>& box, uint8_t clipRegion) {
    xlOperatorWithAll(s, Op::SetClipRectangle, xlAttribute(A::BoundingBox, box),
                      xlAttribute(A::ClipRegion, clipRegion));
}

// Leaves the attribute without its operator, so the caller must write SetLineDash next, with or
// without further attributes.
void lineDash(XLStream* s, const uint16_t* dashes, size_t count) {
    xlUInt16Array(s, dashes, count);
    xlId(s, A::LineDashStyle);
}

}  // namespace

// Push and pop nest like a stack, so each pop needs an earlier push to return to.
void xlPushGS(XLStream* s) { xlOperator(s, Op::PushGS); }
void xlPopGS(XLStream* s) { xlOperator(s, Op::PopGS); }

void xlSetClipReplace(XLStream* s, uint8_t region) {
    xlOperatorWith(s, A::ClipRegion, region, Op::SetClipReplace);
}
void xlSetClipIntersect(XLStream* s, uint8_t region) {
    xlOperatorWith(s, A::ClipRegion, region, Op::SetClipIntersect);
}
void xlSetClipRectangleS16(XLStream* s, XLBox<int16_t> b, uint8_t r) { clipRectangle(s, b, r); }
void xlSetClipRectangleU16(XLStream* s, XLBox<uint16_t> b, uint8_t r) { clipRectangle(s, b, r); }
void xlSetClipRectangleS32(XLStream* s, XLBox<int32_t> b, uint8_t r) { clipRectangle(s, b, r); }
void xlSetClipRectangleR32(XLStream* s, XLBox<real> b, uint8_t r) { clipRectangle(s, b, r); }
void xlSetClipToPage(XLStream* s) { xlOperator(s, Op::SetClipToPage); }
void xlSetClipMode(XLStream* s, uint8_t mode) {
    xlOperatorWith(s, A::ClipMode, mode, Op::SetClipMode);
}
void xlSetPathToClip(XLStream* s) { xlOperator(s, Op::SetPathToClip); }

void xlSetCursorS16(XLStream* s, XLPoint<int16_t> p) { xlOperatorWith(s, A::Point, p, Op::SetCursor); }
void xlSetCursorU16(XLStream* s, XLPoint<uint16_t> p) { xlOperatorWith(s, A::Point, p, Op::SetCursor); }
void xlSetCursorS32(XLStream* s, XLPoint<int32_t> p) { xlOperatorWith(s, A::Point, p, Op::SetCursor); }
void xlSetCursorR32(XLStream* s, XLPoint<real> p) { xlOperatorWith(s, A::Point, p, Op::SetCursor); }
// The relative variants send the same Point attribute as SetCursor; the operator byte alone makes
// the point an offset from the current cursor.
void xlSetCursorRelS16(XLStream* s, XLPoint<int16_t> p) {
    xlOperatorWith(s, A::Point, p, Op::SetCursorRel);
}
// Unsigned offsets can only move the cursor towards larger coordinates; a move back needs a signed
// or real variant.
void xlSetCursorRelU16(XLStream* s, XLPoint<uint16_t> p) {
    xlOperatorWith(s, A::Point, p, Op::SetCursorRel);
}
void xlSetCursorRelS32(XLStream* s, XLPoint<int32_t> p) {
    xlOperatorWith(s, A::Point, p, Op::SetCursorRel);
}
void xlSetCursorRelR32(XLStream* s, XLPoint<real> p) {
    xlOperatorWith(s, A::Point, p, Op::SetCursorRel);
}

void xlSetFillMode(XLStream* s, uint8_t mode) {
    xlOperatorWith(s, A::FillMode, mode, Op::SetFillMode);
}

void xlSetLineDash(XLStream* s, const uint16_t* dashes, size_t count) {
    lineDash(s, dashes, count);
    xlOperator(s, Op::SetLineDash);
}

void xlSetLineDashOffset(XLStream* s, const uint16_t* dashes, size_t count, uint16_t dashOffset) {
    lineDash(s, dashes, count);
    // The offset must follow the dash array and precede the operator byte, since both attributes
    // belong to the same SetLineDash.
    xlOperatorWith(s, A::DashOffset, dashOffset, Op::SetLineDash);
}

void xlSetLineDashSolid(XLStream* s) {
    // The braces keep the value a uint8_t; a plain 0 would be an int and would not get the
    // one-byte tag.
    xlOperatorWith(s, A::SolidLine, uint8_t{0}, Op::SetLineDash);
}

void xlSetLineCap(XLStream* s, uint8_t style) {
    xlOperatorWith(s, A::LineCapStyle, style, Op::SetLineCap);
}
void xlSetLineJoin(XLStream* s, uint8_t style) {
    xlOperatorWith(s, A::LineJoinStyle, style, Op::SetLineJoin);
}
// Takes whole numbers only, in two bytes; a fractional limit needs the R32 variant, which spends
// four.
void xlSetMiterLimitU16(XLStream* s, uint16_t v) {
    xlOperatorWith(s, A::MiterLength, v, Op::SetMiterLimit);
}
void xlSetMiterLimitR32(XLStream* s, real v) {
    xlOperatorWith(s, A::MiterLength, v, Op::SetMiterLimit);
}
void xlSetPenWidthU16(XLStream* s, uint16_t v) {
    xlOperatorWith(s, A::PenWidth, v, Op::SetPenWidth);
}
void xlSetPenWidthR32(XLStream* s, real v) { xlOperatorWith(s, A::PenWidth, v, Op::SetPenWidth); }

void xlSetPageDefaultCTM(XLStream* s) { xlOperator(s, Op::SetPageDefaultCTM); }
void xlSetPageOriginS16(XLStream* s, XLPoint<int16_t> p) {
    xlOperatorWith(s, A::PageOrigin, p, Op::SetPageOrigin);
}
void xlSetPageOriginU16(XLStream* s, XLPoint<uint16_t> p) {
    xlOperatorWith(s, A::PageOrigin, p, Op::SetPageOrigin);
}
void xlSetPageOriginS32(XLStream* s, XLPoint<int32_t> p) {
    xlOperatorWith(s, A::PageOrigin, p, Op::SetPageOrigin);
}
void xlSetPageOriginR32(XLStream* s, XLPoint<real> p) {
    xlOperatorWith(s, A::PageOrigin, p, Op::SetPageOrigin);
}
void xlSetPageRotationS16(XLStream* s, int16_t angle) {
    xlOperatorWith(s, A::PageAngle, angle, Op::SetPageRotation);
}
void xlSetPageRotationR32(XLStream* s, real angle) {
    xlOperatorWith(s, A::PageAngle, angle, Op::SetPageRotation);
}
// Both factors travel as one PageScale attribute under the real32 XY tag, x first.
void xlSetPageScale(XLStream* s, real x, real y) {
    xlOperatorWith(s, A::PageScale, XLPoint<real>{x, y}, Op::SetPageScale);
}
