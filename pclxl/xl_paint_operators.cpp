/*
 * Writes the PCL XL operators that decide how later drawing is coloured and combined with the
 * page. A call with one attribute goes straight through xlOperatorWith; longer lists are built by
 * the helpers in the unnamed namespace. Some helpers finish with an operator and others leave
 * their attributes pending, so check which kind one is before reusing it: an extra operator would
 * go out without attributes, and a missing one would leave the list to whatever operator comes
 * next. No state is kept here between calls.
 */
#include "pclxl/xl_paint_operators.h"

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

// What tells a brush source from a pen source.
struct Source {
    // Operator that ends the attribute list; the shared helpers below read only this field of a
    // Source.
    Op op;
    // Attribute that carries the zero byte of the null variant; only the two ...Null functions
    // read it.
    A nullId;
};

// Operator and null id must belong to the same target, because nothing compares them: a mixed pair
// would compile and send the wrong attribute.
constexpr Source kXlPaintOperatorsBrush{Op::SetBrushSource, A::NullBrush};
constexpr Source kXlPaintOperatorsPen{Op::SetPenSource, A::NullPen};

// Both dimensions are 16-bit and travel as one point, width first and height second, ahead of the
// pattern id.
void patternSize(XLStream* s, Source source, uint16_t width, uint16_t height, int16_t id) {
    xlOperatorWithAll(s, source.op, xlAttribute(A::NewDestinationSize, XLPoint<uint16_t>{width, height}),
                      xlAttribute(A::PatternSelectID, id));
}

// Value first, then its id, then the operator: the id labels the value just written, so swapping
// the first two calls would break the attribute. The array must hold three floats, as the language
// does not enforce the bound in the parameter.
void rgb(XLStream* s, Source source, const float values[3]) {
    xlReal32Array(s, values, 3);
    xlId(s, A::RGBColor);
    xlOperator(s, source.op);
}

// Byte counterpart of rgb; xlAttrBytes takes the id itself, so no separate xlId call follows.
void rgbBytes(XLStream* s, Source source, const uint8_t values[3]) {
    xlAttrBytes(s, A::RGBColor, values, 3);
    xlOperator(s, source.op);
}

// count is the length of values in bytes, whatever depth says about the bits in a component.
void primary(XLStream* s, Source source, uint8_t depth, const uint8_t* values, size_t count) {
    xlAttr(s, A::PrimaryDepth, depth);
    xlAttrBytes(s, A::PrimaryArray, values, count);
    xlOperator(s, source.op);
}

// Unlike rgb, leaves the operator to the caller, so that several float arrays can join one
// attribute list.
void reals(XLStream* s, A id, const float* values, size_t count) {
    xlReal32Array(s, values, count);
    xlId(s, id);
}

// Writes no operator, because the halftone, neutral axis and adaptive halftoning functions each
// end the same three attributes with a different one.
void objects(XLStream* s, uint8_t text, uint8_t vector, uint8_t raster) {
    xlAttr(s, A::TextObjects, text);
    xlAttr(s, A::VectorObjects, vector);
    xlAttr(s, A::RasterObjects, raster);
}

// Writes no operator, because a dither origin may still have to join the list. The matrix cells
// themselves are not sent here.
void ditherMatrix(XLStream* s, uint16_t width, uint16_t height, uint8_t depth, uint8_t type) {
    xlAttr(s, A::DitherMatrixSize, XLPoint<uint16_t>{width, height});
    xlAttr(s, A::DitherMatrixDepth, depth);
    xlAttr(s, A::DitherMatrixDataType, type);
}

// Ends the list as well as adding to it: a caller that wrote its own SetHalftoneMethod afterwards
// would send the operator twice.
void ditherOrigin(XLStream* s, uint16_t x, uint16_t y) {
    xlAttr(s, A::DitherOrigin, XLPoint<uint16_t>{x, y});
    xlOperator(s, Op::SetHalftoneMethod);
}

}  // namespace

// The real and byte forms share the GrayLevel id and differ only in the type of the value passed
// on.
void xlSetBrushSourceGray(XLStream* s, real v) { xlOperatorWith(s, A::GrayLevel, v, kXlPaintOperatorsBrush.op); }
void xlSetBrushSourceGrayByte(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::GrayLevel, v, kXlPaintOperatorsBrush.op);
}
// The braces make the value a uint8_t; a bare 0 would be an int and change the type handed to
// xlOperatorWith.
void xlSetBrushSourceNull(XLStream* s) { xlOperatorWith(s, kXlPaintOperatorsBrush.nullId, uint8_t{0}, kXlPaintOperatorsBrush.op); }
void xlSetBrushSourcePattern(XLStream* s, int16_t id) {
    xlOperatorWith(s, A::PatternSelectID, id, kXlPaintOperatorsBrush.op);
}
void xlSetBrushSourcePatternSize(XLStream* s, uint16_t w, uint16_t h, int16_t id) {
    patternSize(s, kXlPaintOperatorsBrush, w, h, id);
}
void xlSetBrushSourceRGB(XLStream* s, const float v[3]) { rgb(s, kXlPaintOperatorsBrush, v); }
void xlSetBrushSourceRGBByte(XLStream* s, const uint8_t v[3]) { rgbBytes(s, kXlPaintOperatorsBrush, v); }
void xlSetBrushSourcePrimary(XLStream* s, uint8_t depth, const uint8_t* v, size_t count) {
    primary(s, kXlPaintOperatorsBrush, depth, v, count);
}

void xlSetPenSourceGray(XLStream* s, real v) { xlOperatorWith(s, A::GrayLevel, v, kXlPaintOperatorsPen.op); }
void xlSetPenSourceGrayByte(XLStream* s, uint8_t v) { xlOperatorWith(s, A::GrayLevel, v, kXlPaintOperatorsPen.op); }
void xlSetPenSourceNull(XLStream* s) { xlOperatorWith(s, kXlPaintOperatorsPen.nullId, uint8_t{0}, kXlPaintOperatorsPen.op); }
void xlSetPenSourcePattern(XLStream* s, int16_t id) {
    xlOperatorWith(s, A::PatternSelectID, id, kXlPaintOperatorsPen.op);
}
void xlSetPenSourcePatternSize(XLStream* s, uint16_t w, uint16_t h, int16_t id) {
    patternSize(s, kXlPaintOperatorsPen, w, h, id);
}
void xlSetPenSourceRGB(XLStream* s, const float v[3]) { rgb(s, kXlPaintOperatorsPen, v); }
void xlSetPenSourceRGBByte(XLStream* s, const uint8_t v[3]) { rgbBytes(s, kXlPaintOperatorsPen, v); }
void xlSetPenSourcePrimary(XLStream* s, uint8_t depth, const uint8_t* v, size_t count) {
    primary(s, kXlPaintOperatorsPen, depth, v, count);
}

void xlSetColorSpace(XLStream* s, uint8_t colorSpace) {
    xlOperatorWith(s, A::ColorSpace, colorSpace, Op::SetColorSpace);
}

void xlSetColorSpacePalette(XLStream* s, uint8_t colorSpace, uint8_t paletteDepth,
                            const uint8_t* palette, size_t paletteLength) {
    xlAttr(s, A::ColorSpace, colorSpace);
    xlAttr(s, A::PaletteDepth, paletteDepth);
    // The length counts bytes: 256 entries of three 8-bit components would make 768.
    xlAttrBytes(s, A::PaletteData, palette, paletteLength);
    xlOperator(s, Op::SetColorSpace);
}

void xlSetColorSpaceColorimetric(XLStream* s, uint8_t colorimetricColorSpace,
                                 const float xyChromaticities[6],
                                 const float whiteReferencePoint[2], const float crgbMinMax[6],
                                 const float gammaGain[6]) {
    xlAttr(s, A::ColorimetricColorSpace, colorimetricColorSpace);
    // Four float arrays, 6 + 2 + 6 + 6 = 20 values, each closed by its own id before the next one
    // starts; the single operator at the end then takes them together with the colour space.
    reals(s, A::XYChromaticities, xyChromaticities, 6);
    reals(s, A::WhiteReferencePoint, whiteReferencePoint, 2);
    reals(s, A::CRGBMinMax, crgbMinMax, 6);
    reals(s, A::GammaGain, gammaGain, 6);
    xlOperator(s, Op::SetColorSpace);
}

void xlSetHalftoneMethodDevice(XLStream* s, uint8_t deviceMatrix) {
    xlOperatorWith(s, A::DeviceMatrix, deviceMatrix, Op::SetHalftoneMethod);
}

void xlSetHalftoneMethodDither(XLStream* s, uint16_t width, uint16_t height, uint8_t depth,
                               uint8_t dataType) {
    ditherMatrix(s, width, height, depth, dataType);
    xlOperator(s, Op::SetHalftoneMethod);
}

void xlSetHalftoneMethodDitherOrigin(XLStream* s, uint16_t width, uint16_t height, uint8_t depth,
                                     uint8_t dataType, uint16_t originX, uint16_t originY) {
    ditherMatrix(s, width, height, depth, dataType);
    // ditherOrigin supplies the operator, so none follows here, in contrast to
    // xlSetHalftoneMethodDither.
    ditherOrigin(s, originX, originY);
}

void xlSetHalftoneMethodObjects(XLStream* s, uint8_t text, uint8_t vector, uint8_t raster) {
    objects(s, text, vector, raster);
    xlOperator(s, Op::SetHalftoneMethod);
}

void xlSetHalftoneMethodObjectsOrigin(XLStream* s, uint8_t text, uint8_t vector, uint8_t raster,
                                      uint16_t originX, uint16_t originY) {
    objects(s, text, vector, raster);
    ditherOrigin(s, originX, originY);
}

void xlSetNeutralAxis(XLStream* s, uint8_t text, uint8_t vector, uint8_t raster) {
    objects(s, text, vector, raster);
    xlOperator(s, Op::SetNeutralAxis);
}
// The single-type forms send one attribute and leave the other two out of the list, instead of
// sending them with a filler value.
void xlSetNeutralAxisText(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::TextObjects, v, Op::SetNeutralAxis);
}
void xlSetNeutralAxisVector(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::VectorObjects, v, Op::SetNeutralAxis);
}
void xlSetNeutralAxisRaster(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::RasterObjects, v, Op::SetNeutralAxis);
}
void xlSetNeutralAxisAll(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::AllObjectTypes, v, Op::SetNeutralAxis);
}

void xlSetColorTreatment(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::ColorTreatment, v, Op::SetColorTreatment);
}
// Uses the same AllObjectTypes id as xlSetNeutralAxisAll; the operator decides what the value
// applies to.
void xlSetColorTrapping(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::AllObjectTypes, v, Op::SetColorTrapping);
}
void xlSetAdaptiveHalftoning(XLStream* s, uint8_t text, uint8_t vector, uint8_t raster) {
    objects(s, text, vector, raster);
    xlOperator(s, Op::SetAdaptiveHalftoning);
}
void xlSetROP(XLStream* s, uint8_t rop3) { xlOperatorWith(s, A::ROP3, rop3, Op::SetROP); }
void xlSetPaintTxMode(XLStream* s, uint8_t v) { xlOperatorWith(s, A::TxMode, v, Op::SetPaintTxMode); }
// Same TxMode id as xlSetPaintTxMode, so only the operator separates the source mode from the
// paint mode.
void xlSetSourceTxMode(XLStream* s, uint8_t v) {
    xlOperatorWith(s, A::TxMode, v, Op::SetSourceTxMode);
}
