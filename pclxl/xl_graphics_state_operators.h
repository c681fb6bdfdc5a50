#pragma once

// Operator functions for the graphics state: the state stack, clipping, the
// cursor, lines, the page transform and the pen width. The suffixes S16,
// U16, S32 and R32 name the wire type of a variant's points and boxes
// (sint16, uint16, sint32, real32); boxes are left, top, right, bottom.

#include <cstddef>
#include <cstdint>

#include "pclxl/xl_geometry.h"

struct XLStream;

void xlPushGS(XLStream* s);
void xlPopGS(XLStream* s);

void xlSetClipReplace(XLStream* s, uint8_t clipRegion);
void xlSetClipIntersect(XLStream* s, uint8_t clipRegion);
void xlSetClipRectangleS16(XLStream* s, XLBox<int16_t> box, uint8_t clipRegion);
void xlSetClipRectangleU16(XLStream* s, XLBox<uint16_t> box, uint8_t clipRegion);
void xlSetClipRectangleS32(XLStream* s, XLBox<int32_t> box, uint8_t clipRegion);
void xlSetClipRectangleR32(XLStream* s, XLBox<real> box, uint8_t clipRegion);
void xlSetClipToPage(XLStream* s);
void xlSetClipMode(XLStream* s, uint8_t clipMode);
void xlSetPathToClip(XLStream* s);

void xlSetCursorS16(XLStream* s, XLPoint<int16_t> point);
void xlSetCursorU16(XLStream* s, XLPoint<uint16_t> point);
void xlSetCursorS32(XLStream* s, XLPoint<int32_t> point);
void xlSetCursorR32(XLStream* s, XLPoint<real> point);
void xlSetCursorRelS16(XLStream* s, XLPoint<int16_t> point);
void xlSetCursorRelU16(XLStream* s, XLPoint<uint16_t> point);
void xlSetCursorRelS32(XLStream* s, XLPoint<int32_t> point);
void xlSetCursorRelR32(XLStream* s, XLPoint<real> point);

void xlSetFillMode(XLStream* s, uint8_t fillMode);
void xlSetLineDash(XLStream* s, const uint16_t* dashes, size_t count);
void xlSetLineDashOffset(XLStream* s, const uint16_t* dashes, size_t count, uint16_t dashOffset);
/// SolidLine 0.
void xlSetLineDashSolid(XLStream* s);
void xlSetLineCap(XLStream* s, uint8_t lineCapStyle);
void xlSetLineJoin(XLStream* s, uint8_t lineJoinStyle);
void xlSetMiterLimitU16(XLStream* s, uint16_t miterLength);
void xlSetMiterLimitR32(XLStream* s, real miterLength);
void xlSetPenWidthU16(XLStream* s, uint16_t penWidth);
void xlSetPenWidthR32(XLStream* s, real penWidth);

void xlSetPageDefaultCTM(XLStream* s);
void xlSetPageOriginS16(XLStream* s, XLPoint<int16_t> origin);
void xlSetPageOriginU16(XLStream* s, XLPoint<uint16_t> origin);
void xlSetPageOriginS32(XLStream* s, XLPoint<int32_t> origin);
void xlSetPageOriginR32(XLStream* s, XLPoint<real> origin);
void xlSetPageRotationS16(XLStream* s, int16_t pageAngle);
void xlSetPageRotationR32(XLStream* s, real pageAngle);
void xlSetPageScale(XLStream* s, real x, real y);
