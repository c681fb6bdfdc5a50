/*
 * Keeps the x and y steps of a text run through rotation, copying, comparison and storage.
 * Rotation works on the arrays in place, after making them owned where values change. In a stream
 * the version and count come first, then each axis as a presence flag with its values. The class
 * releases its holders itself, in the destructor and before restored arrays replace them.
 */
#include "fonts/text_escapements.h"

#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <new>

namespace {

constexpr DWORD kTextEscapementsVersion = 1;

/// An owned copy of the array, or an empty holder when it has none.
GArrayHolder<SHORT> ownedCopy(const GArrayHolder<SHORT>& array) {
    // When memory runs out the copy is empty too, and that axis then reads as steps of 0.
    GArrayHolder<SHORT> copy;
    if (!array.fData)
        return copy;
    SHORT* values = new (std::nothrow) SHORT[array.fCount ? array.fCount : 1];
    if (!values)
        return copy;
    std::copy(array.fData, array.fData + array.fCount, values);
    copy.adopt(values, array.fCount);
    return copy;
}

// The array may be borrowed, so it is made owned before its values change.
void negate(GArrayHolder<SHORT>& array) {
    if (!array.makeOwned())
        return;
    for (DWORD i = 0; i < array.fCount; ++i)
        array.fData[i] = static_cast<SHORT>(-array.fData[i]);
}

// Two absent arrays are equal, but an absent array and one of zeros are not, although both advance
// by 0.
bool sameArray(const GArrayHolder<SHORT>& a, const GArrayHolder<SHORT>& b) {
    if (a.fData == b.fData)
        return a.fCount == b.fCount;
    return a.fData && b.fData && a.fCount == b.fCount && std::equal(a.fData, a.fData + a.fCount, b.fData);
}

// Writes exactly `count` values, since the reader knows no other length: with a count of 4, an
// array of 3 is followed by one 0.
void saveArray(RWvostream& out, const GArrayHolder<SHORT>& array, WORD count) {
    const LONG present = array.fData ? 1 : 0;
    out << present;
    for (DWORD i = 0; present && i < count; ++i)
        out << (i < array.fCount ? array.fData[i] : SHORT{0});
}

/// Reads a flag and, when it is set, `count` advances into an owned array.
/// A flag other than 0 or 1 makes the stream bad.
GArrayHolder<SHORT> restoreArray(RWvistream& in, WORD count) {
    GArrayHolder<SHORT> array;
    LONG present = 0;
    in >> present;
    // Each value takes at least 2 bytes, so 10 bytes left allow 5 values at most; a larger count
    // is refused before memory is allocated for it.
    if (in.good() && present != 0 && (present != 1 || count > in.bytesLeft() / 2))
        in.setBad();
    if (in.bad() || !present)
        return array;
    SHORT* values = new (std::nothrow) SHORT[count ? count : 1];
    if (!values) {
        in.setBad();
        return array;
    }
    for (DWORD i = 0; i < count; ++i)
        in >> values[i];
    // The array is handed over even if a read failed midway; the caller tests the stream and
    // releases it.
    array.adopt(values, count);
    return array;
}

}  // namespace

GTextEscapements::GTextEscapements(GArrayHolder<SHORT> x, GArrayHolder<SHORT> y, WORD count)
    : fX(x), fY(y), fCount(count) {}

GTextEscapements::GTextEscapements(const GAngle& angle, GArrayHolder<SHORT> advances)
    : fCount(static_cast<WORD>(std::min<DWORD>(advances.fCount, 0xFFFF))) {
    // Right angles are compared exactly and skip the rounding of placeAlong. Device y grows
    // downward, so at 90 degrees, with text running up, advances of 10 and 12 become y steps of
    // -10 and -12.
    const real degrees = angle.degrees();
    if (degrees == 0) {
        fX = advances;
    } else if (degrees == 90) {
        fY = advances;
        negate(fY);
    } else if (degrees == 180) {
        fX = advances;
        negate(fX);
    } else if (degrees == 270) {
        fY = advances;
    } else {
        fX = advances;
        placeAlong(angle);
    }
}

GTextEscapements::GTextEscapements(const GTextEscapements& other)
    : MPersistent(other), fX(ownedCopy(other.fX)), fY(ownedCopy(other.fY)), fCount(other.fCount) {}

GTextEscapements::~GTextEscapements() {
    fX.release();
    fY.release();
}

// Rounds running positions rather than single steps, so errors do not pile up. Advances 5, 5, 5 at
// 45 degrees reach x positions 4, 7 and 11, giving steps 4, 3, 4; rounding each step alone would
// give 4, 4, 4 and end at 12.
void GTextEscapements::placeAlong(const GAngle& angle) {
    if (!fX.makeOwned())
        return;
    SHORT* y = new (std::nothrow) SHORT[fX.fCount ? fX.fCount : 1];
    if (!y)
        return;
    fY.adopt(y, fX.fCount);
    const wideReal cosine = angle.cos();
    const wideReal sine = angle.sin();
    LONG sum = 0;
    LONG previousX = 0;
    LONG previousY = 0;
    for (DWORD i = 0; i < fX.fCount; ++i) {
        // The advance must be read before its x step overwrites it in the same array.
        sum += fX.fData[i];
        const auto x = static_cast<LONG>(cosine * sum + 0.5f);
        const auto yPosition = static_cast<LONG>(-(sine * sum + 0.5f));
        fX.fData[i] = static_cast<SHORT>(x - previousX);
        fY.fData[i] = static_cast<SHORT>(yPosition - previousY);
        previousX = x;
        previousY = yPosition;
    }
}

void GTextEscapements::setAt(GArrayHolder<SHORT>& array, DWORD index, SHORT value) {
    if (!array.fData) {
        if (value == 0)
            return;
        SHORT* zeros = new (std::nothrow) SHORT[fCount ? fCount : 1]();
        if (!zeros)
            return;
        array.adopt(zeros, fCount);
    }
    // An index past the array is ignored, and a borrowed array is copied before it is written.
    if (array.makeOwned() && index < array.fCount)
        array.fData[index] = value;
}

// The cast also accepts derived classes, so isA must match as well.
bool GTextEscapements::equalContents(const MPersistent* other) const {
    const auto* steps = dynamic_cast<const GTextEscapements*>(other);
    return steps && steps->isA() == isA() && MPersistent::equalContents(other) && fCount == steps->fCount &&
           sameArray(fX, steps->fX) && sameArray(fY, steps->fY);
}

// The 10 bytes are version (4), count (2) and the x flag (4); the last 4 are the y flag. Three
// characters with x steps only add 10 + 6 + 4 = 20. Must stay in step with saveGuts.
std::uint32_t GTextEscapements::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 10 + (fX.fData ? 2 * fCount : 0) + 4 + (fY.fData ? 2 * fCount : 0);
}

void GTextEscapements::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kTextEscapementsVersion << fCount;
    saveArray(out, fX, fCount);
    saveArray(out, fY, fCount);
}

void GTextEscapements::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kTextEscapementsVersion))
        return;
    WORD count = 0;
    in >> count;
    GArrayHolder<SHORT> x = restoreArray(in, count);
    GArrayHolder<SHORT> y = in.good() ? restoreArray(in, count) : GArrayHolder<SHORT>();
    // Everything is read into locals first, so a bad stream leaves the present arrays and count as
    // they were.
    if (in.bad()) {
        x.release();
        y.release();
        return;
    }
    fX.release();
    fY.release();
    fX = x;
    fY = y;
    fCount = count;
}
