/*
 * Converts paper sizes between four length units through one table of whole-number ratios, and
 * builds on that a size object that can be stored and compared. Dots are reached by way of 1/10000
 * inch, while a size given in dots comes in by way of 1/100 inch. The unit and the two lengths
 * belong together: replacing one without the other changes the physical paper.
 */
#include "framework/device/custom_media_size.h"

#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <limits>

namespace {

constexpr DWORD kCustomMediaSizeVersion = 1;
constexpr LONG kUnitCount = 4;

// Each conversion is `value * multiplier / divisor`. An inch is 25.4 mm, so
// the exact factors between inches and millimetres carry 127 and 50.
struct Ratio {
    std::uint64_t multiplier;
    std::uint64_t divisor;
};

// The row is the unit converted from, the column the unit converted to, both in the order of the
// unit constants. 210 mm in 1/10000 inch uses row 1, column 2: 210 * 50000 / 127 is 82677.17, so
// 82677.
constexpr Ratio kRatios[kUnitCount][kUnitCount] = {
    {{1, 1}, {12700, 50000}, {100, 1}, {12700, 50}},
    {{50000, 12700}, {1, 1}, {50000, 127}, {1000, 1}},
    {{1, 100}, {127, 50000}, {1, 1}, {127, 50}},
    {{50, 12700}, {1, 1000}, {50, 127}, {1, 1}},
};

DWORD saturated(std::uint64_t value) {
    return static_cast<DWORD>(std::min<std::uint64_t>(value, std::numeric_limits<DWORD>::max()));
}

// Nearest whole number, halves up. Taken in 64 bits, so the product cannot
// wrap for any 32-bit length.
DWORD divideRounded(std::uint64_t dividend, std::uint64_t divisor) {
    const std::uint64_t quotient = dividend / divisor;
    const std::uint64_t remainder = dividend % divisor;
    // Comparing twice the remainder avoids fractions: 500 micrometres to millimetres leaves
    // remainder 500 of 1000, and 1000 >= 1000 rounds up to 1.
    return saturated(quotient + (2 * remainder >= divisor ? 1 : 0));
}

DWORD convert(DWORD value, const Ratio& ratio) {
    return divideRounded(value * ratio.multiplier, ratio.divisor);
}

bool isUnit(LONG unit) {
    return unit >= 0 && unit < kUnitCount;
}

DWORD dotsOf(DWORD tenThousandths, WORD resolution) {
    // Cuts off instead of rounding: 82677 at 600 dpi is 4960.62, so 4960 dots.
    return saturated(std::uint64_t{tenThousandths} * resolution / 10000);
}

DWORD hundredthsOf(DWORD dots, WORD resolution) {
    // Also truncated, so 4960 dots at 600 dpi give 826, not 827. The test for 0 prevents a
    // division by zero.
    return resolution == 0 ? 0 : saturated(std::uint64_t{dots} * 100 / resolution);
}

}  // namespace

GULongPair convertMediaSize(LONG from, LONG to, GULongPair size) {
    if (from == to || !isUnit(from) || !isUnit(to))
        return size;
    const Ratio& ratio = kRatios[from][to];
    return {convert(size.width, ratio), convert(size.height, ratio)};
}

GULongPair mediaSizeInDots(LONG unit, GULongPair size, WORD xResolution, WORD yResolution) {
    const GULongPair inTenThousandths = convertMediaSize(unit, kUnitTenThousandthsOfInch, size);
    return {dotsOf(inTenThousandths.width, xResolution), dotsOf(inTenThousandths.height, yResolution)};
}

GCustomMediaSize::GCustomMediaSize(SHORT code, const RWCString& name, LONG unit, DWORD width, DWORD height,
                                   const DWORD& objectId)
    : GAttribute(objectId), fCode(code), fName(name), fUnit(unit), fSize{width, height} {}

GCustomMediaSize::GCustomMediaSize(SHORT code, const RWCString& name, WORD xResolution, WORD yResolution,
                                   LONG unit, DWORD widthInDots, DWORD heightInDots, const DWORD& objectId)
    : GCustomMediaSize(code, name, kUnitHundredthsOfInch, hundredthsOf(widthInDots, xResolution),
                       hundredthsOf(heightInDots, yResolution), objectId) {
    // The delegated constructor has stored the lengths as 1/100 inch, so this is a true conversion
    // into the requested unit.
    setUnit(unit);
}

void GCustomMediaSize::setUnitAndSizePair(LONG unit, GULongPair size) {
    fUnit = unit;
    fSize = size;
}

void GCustomMediaSize::setUnit(LONG unit) {
    // The size comes first because sizeInUnit reads the old fUnit; with the two lines swapped
    // nothing would be converted.
    fSize = sizeInUnit(unit);
    fUnit = unit;
}

GULongPair GCustomMediaSize::sizeInDots(WORD xResolution, WORD yResolution) const {
    return mediaSizeInDots(fUnit, fSize, xResolution, yResolution);
}

std::uint32_t GCustomMediaSize::binaryStoreSize() const {
    // The terms follow saveGuts: version, code, name, unit, width, height. A field added there
    // needs its bytes here.
    return GAttribute::binaryStoreSize() + 4 + 2 + fName.binaryStoreSize() + 4 + 4 + 4;
}

void GCustomMediaSize::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kCustomMediaSizeVersion << fCode << fName << fUnit << fSize.width << fSize.height;
}

void GCustomMediaSize::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (!restoreVersion(in, kCustomMediaSizeVersion))
        return;
    SHORT code = 0;
    RWCString name;
    LONG unit = 0;
    GULongPair size;
    in >> code >> name >> unit >> size.width >> size.height;
    // The values were read into locals, so a failed read leaves the code, name, unit and size as
    // they were.
    if (in.bad())
        return;
    fCode = code;
    fName = name;
    setUnitAndSizePair(unit, size);
}

bool GCustomMediaSize::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& custom = static_cast<const GCustomMediaSize&>(*other);
    if (fCode != custom.fCode || fName != custom.fName)
        return false;
    if (fUnit == custom.fUnit)
        return fSize == custom.fSize;
    // Micrometres put both on one scale: 100 hundredths of an inch and 10000 ten-thousandths both
    // become 25400 and compare equal.
    return sizeInUnit(kUnitMicrometres) == custom.sizeInUnit(kUnitMicrometres);
}
