#pragma once

// Text and TextPath in their eight variants each: the character codes as
// bytes or as 16-bit codes, alone or with x, y or both spacing arrays (one
// spacing value per character, count values each).
//
// A lone spacing array goes as a ubyte_array when every value lies in
// 0-255, which is half the size, otherwise as a sint16_array; with both
// arrays both go as sint16_array.

#include <cstddef>
#include <cstdint>

struct XLStream;

void xlText(XLStream* s, const uint8_t* text, size_t count);
void xlTextX(XLStream* s, const uint8_t* text, const int16_t* xSpacing, size_t count);
void xlTextY(XLStream* s, const uint8_t* text, const int16_t* ySpacing, size_t count);
void xlTextXY(XLStream* s, const uint8_t* text, const int16_t* xSpacing, const int16_t* ySpacing,
              size_t count);
void xlTextWide(XLStream* s, const uint16_t* text, size_t count);
void xlTextWideX(XLStream* s, const uint16_t* text, const int16_t* xSpacing, size_t count);
void xlTextWideY(XLStream* s, const uint16_t* text, const int16_t* ySpacing, size_t count);
void xlTextWideXY(XLStream* s, const uint16_t* text, const int16_t* xSpacing,
                  const int16_t* ySpacing, size_t count);

void xlTextPath(XLStream* s, const uint8_t* text, size_t count);
void xlTextPathX(XLStream* s, const uint8_t* text, const int16_t* xSpacing, size_t count);
void xlTextPathY(XLStream* s, const uint8_t* text, const int16_t* ySpacing, size_t count);
void xlTextPathXY(XLStream* s, const uint8_t* text, const int16_t* xSpacing,
                  const int16_t* ySpacing, size_t count);
void xlTextPathWide(XLStream* s, const uint16_t* text, size_t count);
void xlTextPathWideX(XLStream* s, const uint16_t* text, const int16_t* xSpacing, size_t count);
void xlTextPathWideY(XLStream* s, const uint16_t* text, const int16_t* ySpacing, size_t count);
void xlTextPathWideXY(XLStream* s, const uint16_t* text, const int16_t* xSpacing,
                      const int16_t* ySpacing, size_t count);
