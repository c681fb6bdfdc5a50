/*
 * Writes the PCL XL operators for font download, font selection and character attributes.
 * Attributes go out first, in the order of the calls, and the operator byte closes them, so the
 * calls inside a function must keep their order. The pieces are written one after another, each
 * with its own check for room.
 */
#include "pclxl/xl_font_operators.h"

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

// The name goes through xlAttrBytes because its length is known only at run time, while xlAttr
// needs a size fixed by the value's type.
void xlBeginFontHeader(XLStream* s, const uint8_t* fontName, size_t nameLength,
                       uint8_t fontFormat) {
    xlAttrBytes(s, A::FontName, fontName, nameLength);
    xlAttr(s, A::FontFormat, fontFormat);
    xlOperator(s, Op::BeginFontHeader);
}

// The uint16_t parameter limits the length one call can announce to 65535.
void xlReadFontHeader(XLStream* s, uint16_t fontHeaderLength) {
    xlAttr(s, A::FontHeaderLength, fontHeaderLength);
    xlOperator(s, Op::ReadFontHeader);
}

void xlEndFontHeader(XLStream* s) { xlOperator(s, Op::EndFontHeader); }

void xlBeginChar(XLStream* s, const uint8_t* fontName, size_t nameLength) {
    xlAttrBytes(s, A::FontName, fontName, nameLength);
    xlOperator(s, Op::BeginChar);
}

// The size is 32 bits wide, unlike the font header's length: 300 goes as C2 2C 01 00 00, then F8
// and the attribute id.
void xlReadChar(XLStream* s, uint16_t charCode, uint32_t charDataSize) {
    xlAttr(s, A::CharCode, charCode);
    xlAttr(s, A::CharDataSize, charDataSize);
    xlOperator(s, Op::ReadChar);
}

void xlEndChar(XLStream* s) { xlOperator(s, Op::EndChar); }

void xlRemoveFont(XLStream* s, const uint8_t* fontName, size_t nameLength) {
    xlAttrBytes(s, A::FontName, fontName, nameLength);
    xlOperator(s, Op::RemoveFont);
}

void xlSetFont(XLStream* s, const uint8_t* fontName, size_t nameLength, real charSize,
               uint16_t symbolSet) {
    xlAttrBytes(s, A::FontName, fontName, nameLength);
    xlAttr(s, A::CharSize, charSize);
    xlAttr(s, A::SymbolSet, symbolSet);
    xlOperator(s, Op::SetFont);
}

void xlSetCharAttributes(XLStream* s, uint8_t writingMode) {
    xlAttr(s, A::WritingMode, writingMode);
    xlOperator(s, Op::SetCharAttributes);
}

void xlSetCharAngleS16(XLStream* s, int16_t charAngle) {
    xlAttr(s, A::CharAngle, charAngle);
    xlOperator(s, Op::SetCharAngle);
}

// Same attribute and operator as the S16 variant; only the value's tag differs, C5 instead of C3.
void xlSetCharAngleR32(XLStream* s, real charAngle) {
    xlAttr(s, A::CharAngle, charAngle);
    xlOperator(s, Op::SetCharAngle);
}

void xlSetCharScale(XLStream* s, real x, real y) {
    // The pair forms one attribute under a single XY tag; two xlAttr calls would send CharScale
    // twice.
    xlAttr(s, A::CharScale, XLPoint<real>{x, y});
    xlOperator(s, Op::SetCharScale);
}

void xlSetCharShearS16(XLStream* s, int16_t x, int16_t y) {
    xlAttr(s, A::CharShear, XLPoint<int16_t>{x, y});
    xlOperator(s, Op::SetCharShear);
}

void xlSetCharShearR32(XLStream* s, real x, real y) {
    xlAttr(s, A::CharShear, XLPoint<real>{x, y});
    xlOperator(s, Op::SetCharShear);
}

void xlSetCharBoldValue(XLStream* s, real charBoldValue) {
    xlAttr(s, A::CharBoldValue, charBoldValue);
    xlOperator(s, Op::SetCharBoldValue);
}

void xlSetCharSubMode(XLStream* s, const uint8_t* modes, size_t count) {
    xlAttrBytes(s, A::CharSubModeArray, modes, count);
    xlOperator(s, Op::SetCharSubMode);
}
