// The advances of a run of text, one signed 16-bit step a character along
// each axis, in device pixels. An axis without an array advances by 0 at
// every character. Persistable, as it travels inside spooled text graphics.
//
// Ownership: each array sits in a holder that owns or borrows it, as in
// GTextString; copies own theirs.
#pragma once

#include "framework/core/persistent.h"
#include "framework/services/angle.h"
#include "graphics/array_holder.h"

class GTextEscapements : public MPersistent {
    PD_PERSISTENT_CLASS(GTextEscapements, MPersistent, 803)

public:
    GTextEscapements() = default;
    /// Takes over both holders; an empty holder stands for no array.
    GTextEscapements(GArrayHolder<SHORT> x, GArrayHolder<SHORT> y, WORD count);
    /// Advances along a baseline at `angle` turned into steps along x and y.
    /// The right angles move the values to one axis (negated where the axis
    /// points against the baseline); any other angle places the characters
    /// by their rounded running positions, so the steps add up to the
    /// rounded end point.
    GTextEscapements(const GAngle& angle, GArrayHolder<SHORT> advances);
    GTextEscapements(const GTextEscapements& other);
    GTextEscapements& operator=(const GTextEscapements&) = delete;
    ~GTextEscapements() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    WORD count() const { return fCount; }
    /// The advance of character `index`; 0 without an array or past it.
    SHORT xAdvanceAt(DWORD index) const { return at(fX, index); }
    SHORT yAdvanceAt(DWORD index) const { return at(fY, index); }
    /// The array, or null when absent or empty.
    const SHORT* xAdvances() const { return fX.fCount ? fX.fData : nullptr; }
    const SHORT* yAdvances() const { return fY.fCount ? fY.fData : nullptr; }
    /// Setting a value on an absent array first makes one of `count` zeros
    /// (setting 0 leaves it absent); the array becomes owned.
    void setXAdvanceAt(DWORD index, SHORT value) { setAt(fX, index, value); }
    void setYAdvanceAt(DWORD index, SHORT value) { setAt(fY, index, value); }

private:
    static SHORT at(const GArrayHolder<SHORT>& array, DWORD index) {
        return array.fData && index < array.fCount ? array.fData[index] : 0;
    }
    void setAt(GArrayHolder<SHORT>& array, DWORD index, SHORT value);
    /// Steps along both axes from the rounded running positions.
    void placeAlong(const GAngle& angle);

    GArrayHolder<SHORT> fX;
    GArrayHolder<SHORT> fY;
    WORD fCount = 0;
};
