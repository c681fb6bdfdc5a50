/*
 * Each function declared here writes one operator together with its whole attribute list, so a
 * call never has to be completed by another one from this header. The name tells which attributes
 * are sent, and the arguments reach the stream as given. Modes and enumerations are plain uint8_t,
 * so the compiler can't catch one passed in place of another. Array arguments are bare pointers
 * whose lengths the caller must honour.
 */
#pragma once

// Operator functions for what paints: brush and pen sources, colour space,
// halftoning, colour treatment, raster operation and transparency modes.

#include <cstddef>
#include <cstdint>

#include "framework/core/real.h"

// A forward declaration is enough, since the stream is only passed by pointer.
struct XLStream;

// SetBrushSource and SetPenSource share their eight variants; the null
// variant sends NullBrush or NullPen 0.
void xlSetBrushSourceGray(XLStream* s, real grayLevel);
void xlSetBrushSourceGrayByte(XLStream* s, uint8_t grayLevel);
void xlSetBrushSourceNull(XLStream* s);
void xlSetBrushSourcePattern(XLStream* s, int16_t patternSelectId);
void xlSetBrushSourcePatternSize(XLStream* s, uint16_t width, uint16_t height,
                                 int16_t patternSelectId);
// The [3] is only a hint to the reader: the parameter is a pointer, and three floats are read from
// it.
void xlSetBrushSourceRGB(XLStream* s, const float rgb[3]);
void xlSetBrushSourceRGBByte(XLStream* s, const uint8_t rgb[3]);
// count is the number of bytes at primaries, not the number of bits or colours.
void xlSetBrushSourcePrimary(XLStream* s, uint8_t primaryDepth, const uint8_t* primaries,
                             size_t count);

void xlSetPenSourceGray(XLStream* s, real grayLevel);
void xlSetPenSourceGrayByte(XLStream* s, uint8_t grayLevel);
void xlSetPenSourceNull(XLStream* s);
void xlSetPenSourcePattern(XLStream* s, int16_t patternSelectId);
void xlSetPenSourcePatternSize(XLStream* s, uint16_t width, uint16_t height,
                               int16_t patternSelectId);
void xlSetPenSourceRGB(XLStream* s, const float rgb[3]);
void xlSetPenSourceRGBByte(XLStream* s, const uint8_t rgb[3]);
void xlSetPenSourcePrimary(XLStream* s, uint8_t primaryDepth, const uint8_t* primaries,
                           size_t count);

void xlSetColorSpace(XLStream* s, uint8_t colorSpace);
// paletteLength is the size of palette in bytes.
void xlSetColorSpacePalette(XLStream* s, uint8_t colorSpace, uint8_t paletteDepth,
                            const uint8_t* palette, size_t paletteLength);
// The arrays must hold 6, 2, 6 and 6 floats in this order; four pointers of one type are easy to
// swap without a compiler message.
void xlSetColorSpaceColorimetric(XLStream* s, uint8_t colorimetricColorSpace,
                                 const float xyChromaticities[6],
                                 const float whiteReferencePoint[2], const float crgbMinMax[6],
                                 const float gammaGain[6]);

void xlSetHalftoneMethodDevice(XLStream* s, uint8_t deviceMatrix);
void xlSetHalftoneMethodDither(XLStream* s, uint16_t width, uint16_t height, uint8_t depth,
                               uint8_t dataType);
// The origin goes into the same operator as the matrix description; it can't be added by a later
// call without starting a new SetHalftoneMethod.
void xlSetHalftoneMethodDitherOrigin(XLStream* s, uint16_t width, uint16_t height, uint8_t depth,
                                     uint8_t dataType, uint16_t originX, uint16_t originY);
void xlSetHalftoneMethodObjects(XLStream* s, uint8_t textObjects, uint8_t vectorObjects,
                                uint8_t rasterObjects);
void xlSetHalftoneMethodObjectsOrigin(XLStream* s, uint8_t textObjects, uint8_t vectorObjects,
                                      uint8_t rasterObjects, uint16_t originX, uint16_t originY);

void xlSetNeutralAxis(XLStream* s, uint8_t textObjects, uint8_t vectorObjects,
                      uint8_t rasterObjects);
// Sends the text attribute alone, whereas xlSetNeutralAxis sends text, vector and raster together.
void xlSetNeutralAxisText(XLStream* s, uint8_t textObjects);
void xlSetNeutralAxisVector(XLStream* s, uint8_t vectorObjects);
void xlSetNeutralAxisRaster(XLStream* s, uint8_t rasterObjects);
void xlSetNeutralAxisAll(XLStream* s, uint8_t allObjectTypes);

void xlSetColorTreatment(XLStream* s, uint8_t colorTreatment);
void xlSetColorTrapping(XLStream* s, uint8_t allObjectTypes);
void xlSetAdaptiveHalftoning(XLStream* s, uint8_t textObjects, uint8_t vectorObjects,
                             uint8_t rasterObjects);
void xlSetROP(XLStream* s, uint8_t rop3);
void xlSetPaintTxMode(XLStream* s, uint8_t txMode);
void xlSetSourceTxMode(XLStream* s, uint8_t txMode);
