/*
 * Turns character codes and optional spacing arrays into a Text or TextPath operator on the
 * stream. Each exported function only chooses the operator, the code width (by overload) and the
 * spacing attribute; the three templates fix the order: text data, then spacing, then the operator
 * that closes the attribute list. Every array is written before the id that names it. Nothing is
 * kept here between calls and no result is returned, so a failure shows only in the stream.
 */
#include "pclxl/xl_text_operators.h"

#include <algorithm>

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

void textData(XLStream* s, const uint8_t* xlTextOperatorsText, size_t count) {
    xlUByteArray(s, xlTextOperatorsText, count);
    xlId(s, A::TextData);
}

void textData(XLStream* s, const uint16_t* xlTextOperatorsText, size_t count) {
    xlUInt16Array(s, xlTextOperatorsText, count);
    xlId(s, A::TextData);
}

void wideSpacing(XLStream* s, A id, const int16_t* spacing, size_t count) {
    xlSInt16Array(s, spacing, count);
    xlId(s, id);
}

void loneSpacing(XLStream* s, A id, const int16_t* spacing, size_t count) {
    // An empty array passes the test and goes out as bytes. {0, 255} also goes as bytes, while
    // {12, 256} and {-1, 4} go wide, since the array has one tag and so one element width for all
    // its values.
    const bool bytes =
        std::all_of(spacing, spacing + count, [](int16_t v) { return v >= 0 && v <= 255; });
    if (!bytes)
        return wideSpacing(s, id, spacing, count);
    // The values stay 16-bit in memory and are narrowed by the writer, which checks the range
    // itself and would kill the stream on a value outside 0-255; the test above keeps that from
    // happening.
    xlUByteArrayFromWide(s, spacing, count);
    xlId(s, id);
}

template <class Code>
void xlTextOperatorsText(XLStream* s, Op op, const Code* codes, size_t count) {
    textData(s, codes, count);
    xlOperator(s, op);
}

template <class Code>
void textOneSpacing(XLStream* s, Op op, const Code* codes, A id, const int16_t* spacing,
                    size_t count) {
    textData(s, codes, count);
    loneSpacing(s, id, spacing, count);
    xlOperator(s, op);
}

// Unlike a lone array, neither spacing array is tested for byte range, so {10, 20} still takes two
// bytes per value here. Both arrays must hold count values, and x goes before y.
template <class Code>
void textBothSpacings(XLStream* s, Op op, const Code* codes, const int16_t* xSpacing,
                      const int16_t* ySpacing, size_t count) {
    textData(s, codes, count);
    wideSpacing(s, A::XSpacingData, xSpacing, count);
    wideSpacing(s, A::YSpacingData, ySpacing, count);
    xlOperator(s, op);
}

}  // namespace

void xlText(XLStream* s, const uint8_t* t, size_t n) { xlTextOperatorsText(s, Op::Text, t, n); }
void xlTextX(XLStream* s, const uint8_t* t, const int16_t* x, size_t n) {
    textOneSpacing(s, Op::Text, t, A::XSpacingData, x, n);
}
void xlTextY(XLStream* s, const uint8_t* t, const int16_t* y, size_t n) {
    textOneSpacing(s, Op::Text, t, A::YSpacingData, y, n);
}
void xlTextXY(XLStream* s, const uint8_t* t, const int16_t* x, const int16_t* y, size_t n) {
    textBothSpacings(s, Op::Text, t, x, y, n);
}
void xlTextWide(XLStream* s, const uint16_t* t, size_t n) { xlTextOperatorsText(s, Op::Text, t, n); }
void xlTextWideX(XLStream* s, const uint16_t* t, const int16_t* x, size_t n) {
    textOneSpacing(s, Op::Text, t, A::XSpacingData, x, n);
}
void xlTextWideY(XLStream* s, const uint16_t* t, const int16_t* y, size_t n) {
    textOneSpacing(s, Op::Text, t, A::YSpacingData, y, n);
}
void xlTextWideXY(XLStream* s, const uint16_t* t, const int16_t* x, const int16_t* y, size_t n) {
    textBothSpacings(s, Op::Text, t, x, y, n);
}

void xlTextPath(XLStream* s, const uint8_t* t, size_t n) { xlTextOperatorsText(s, Op::TextPath, t, n); }
void xlTextPathX(XLStream* s, const uint8_t* t, const int16_t* x, size_t n) {
    textOneSpacing(s, Op::TextPath, t, A::XSpacingData, x, n);
}
void xlTextPathY(XLStream* s, const uint8_t* t, const int16_t* y, size_t n) {
    textOneSpacing(s, Op::TextPath, t, A::YSpacingData, y, n);
}
void xlTextPathXY(XLStream* s, const uint8_t* t, const int16_t* x, const int16_t* y, size_t n) {
    textBothSpacings(s, Op::TextPath, t, x, y, n);
}
void xlTextPathWide(XLStream* s, const uint16_t* t, size_t n) { xlTextOperatorsText(s, Op::TextPath, t, n); }
void xlTextPathWideX(XLStream* s, const uint16_t* t, const int16_t* x, size_t n) {
    textOneSpacing(s, Op::TextPath, t, A::XSpacingData, x, n);
}
void xlTextPathWideY(XLStream* s, const uint16_t* t, const int16_t* y, size_t n) {
    textOneSpacing(s, Op::TextPath, t, A::YSpacingData, y, n);
}
void xlTextPathWideXY(XLStream* s, const uint16_t* t, const int16_t* x, const int16_t* y,
                      size_t n) {
    textBothSpacings(s, Op::TextPath, t, x, y, n);
}
