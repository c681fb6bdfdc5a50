#pragma once

// Operator functions for font download, font selection and character
// attributes. ReadFontHeader and ReadChar write only the operator: the
// caller follows each with the data length and the data.

#include <cstddef>
#include <cstdint>

#include "framework/core/real.h"

struct XLStream;

void xlBeginFontHeader(XLStream* s, const uint8_t* fontName, size_t nameLength,
                       uint8_t fontFormat);
void xlReadFontHeader(XLStream* s, uint16_t fontHeaderLength);
void xlEndFontHeader(XLStream* s);
void xlBeginChar(XLStream* s, const uint8_t* fontName, size_t nameLength);
void xlReadChar(XLStream* s, uint16_t charCode, uint32_t charDataSize);
void xlEndChar(XLStream* s);
void xlRemoveFont(XLStream* s, const uint8_t* fontName, size_t nameLength);

void xlSetFont(XLStream* s, const uint8_t* fontName, size_t nameLength, real charSize,
               uint16_t symbolSet);
void xlSetCharAttributes(XLStream* s, uint8_t writingMode);
void xlSetCharAngleS16(XLStream* s, int16_t charAngle);
void xlSetCharAngleR32(XLStream* s, real charAngle);
void xlSetCharScale(XLStream* s, real x, real y);
void xlSetCharShearS16(XLStream* s, int16_t x, int16_t y);
void xlSetCharShearR32(XLStream* s, real x, real y);
void xlSetCharBoldValue(XLStream* s, real charBoldValue);
/// The whole array goes with its true count (at most 65535 modes).
void xlSetCharSubMode(XLStream* s, const uint8_t* modes, size_t count);
