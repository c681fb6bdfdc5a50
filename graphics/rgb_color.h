// A colour of four bytes: red, green, blue and alpha. Two colours are equal
// when their bytes are, whatever their object ids.
//
// The channel arithmetic works modulo 256 and leaves alpha at 255. Division
// is unsigned; a zero divisor leaves its channel as it was.
#pragma once

#include "graphics/color.h"

struct GRGBTriple {
    BYTE fRed = 0;
    BYTE fGreen = 0;
    BYTE fBlue = 0;

    BYTE red() const { return fRed; }
    BYTE green() const { return fGreen; }
    BYTE blue() const { return fBlue; }

    bool operator==(const GRGBTriple& other) const = default;
};

class GRGBColor : public GColor {
    PD_PERSISTENT_CLASS(GRGBColor, GColor, 53)

public:
    /// Black with alpha 0.
    GRGBColor() = default;
    GRGBColor(BYTE red, BYTE green, BYTE blue, BYTE alpha) : fRed(red), fGreen(green), fBlue(blue), fAlpha(alpha) {}
    GRGBColor(const GRGBTriple& triple, BYTE alpha) : GRGBColor(triple.fRed, triple.fGreen, triple.fBlue, alpha) {}
    GRGBColor(const GRGBColor& other) = default;
    GRGBColor& operator=(const GRGBColor& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    void setAlpha(BYTE alpha) override { fAlpha = alpha; }
    BYTE alpha() const override { return fAlpha; }
    GRGBColor toRGBColor() const override { return *this; }

    BYTE red() const { return fRed; }
    BYTE green() const { return fGreen; }
    BYTE blue() const { return fBlue; }
    void setRed(BYTE red) { fRed = red; }
    void setGreen(BYTE green) { fGreen = green; }
    void setBlue(BYTE blue) { fBlue = blue; }
    void set(BYTE red, BYTE green, BYTE blue, BYTE alpha);
    void getRGBA(BYTE& red, BYTE& green, BYTE& blue, BYTE& alpha) const;
    /// (256 - red, 256 - green, 256 - blue), modulo 256.
    GRGBTriple negated() const;

    GRGBColor& operator+=(const GRGBColor& other);
    GRGBColor& operator-=(const GRGBColor& other);
    GRGBColor& operator*=(const GRGBColor& other);
    GRGBColor& operator/=(const GRGBColor& other);
    GRGBColor& operator+=(int value);
    GRGBColor& operator-=(int value);
    GRGBColor& operator*=(int value);
    /// Divides by the low byte of `value`.
    GRGBColor& operator/=(int value);

private:
    /// Applies `op` to each channel with the matching channel of `other`,
    /// then sets alpha to 255.
    template <class Op>
    GRGBColor& combine(const GRGBColor& other, Op op);

    BYTE fRed = 0;
    BYTE fGreen = 0;
    BYTE fBlue = 0;
    BYTE fAlpha = 0;
};

/// The red, green and blue of `color`, black for none. An RGB colour is
/// read in place: the writers ask this of every pen and brush, and a copy
/// of the colour is a whole persistent object.
inline GRGBTriple rgbTripleOf(const GColor* color) {
    if (!color)
        return {};
    if (color->isA() == GRGBColor::kClassNumber) {
        const auto* rgb = static_cast<const GRGBColor*>(color);
        return {rgb->red(), rgb->green(), rgb->blue()};
    }
    const GRGBColor rgb = color->toRGBColor();
    return {rgb.red(), rgb.green(), rgb.blue()};
}

GRGBColor operator+(const GRGBColor& a, const GRGBColor& b);
GRGBColor operator-(const GRGBColor& a, const GRGBColor& b);
GRGBColor operator*(const GRGBColor& a, const GRGBColor& b);
GRGBColor operator/(const GRGBColor& a, const GRGBColor& b);
GRGBColor operator+(const GRGBColor& a, int b);
GRGBColor operator-(const GRGBColor& a, int b);
GRGBColor operator*(const GRGBColor& a, int b);
GRGBColor operator/(const GRGBColor& a, int b);
/// The integer on every channel, combined with the colour.
GRGBColor operator+(int a, const GRGBColor& b);
GRGBColor operator-(int a, const GRGBColor& b);
GRGBColor operator*(int a, const GRGBColor& b);
GRGBColor operator/(int a, const GRGBColor& b);
