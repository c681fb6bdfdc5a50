// The stepper that spreads extra spacing over the characters of a text run
// the way a line-drawing stepper spreads a slope over pixels: a character
// extra (character spacing) and a break extra (justification, given to the
// font's break characters), each an integer total divided over a number of
// characters with the remainder handed out one unit at a time.
#pragma once

#include "platform/win32/windows_types.h"

/// One distribution: `base` per step, plus one whenever the running `error`
/// falls to 0 or below after `decrement` is taken off it; `reload` then
/// goes back on. `remaining` counts the steps left.
struct GAdvanceRecord {
    SHORT base = 0;
    SHORT error = 1;
    SHORT decrement = 0;
    SHORT remaining = 0;
    SHORT reload = 0;
};

class GAdvanceStepper {
public:
    /// Both records empty, both flags 1.
    GAdvanceStepper() = default;
    /// Copies both records. A non-zero `constantCharacterExtra` makes the
    /// character record give its base to every character, however many.
    GAdvanceStepper(const GAdvanceRecord& characterRecord, const GAdvanceRecord& breakRecord,
                    LONG constantCharacterExtra, LONG breakTakesCharacterExtra);
    virtual ~GAdvanceStepper() = default;

    /// 1 while either record has steps left and something to give.
    virtual int isActive() const;
    virtual SHORT nextCharacterExtra();
    /// The break extra, plus the character extra when a break takes it.
    virtual SHORT nextBreakExtra();

    const GAdvanceRecord& characterRecord() const { return fCharacterRecord; }
    const GAdvanceRecord& breakRecord() const { return fBreakRecord; }

protected:
    /// The next extra of `record`; 0 once its steps are used up.
    virtual SHORT step(GAdvanceRecord& record);

private:
    GAdvanceRecord fCharacterRecord;
    GAdvanceRecord fBreakRecord;
    LONG fConstantCharacterExtra = 1;
    LONG fBreakTakesCharacterExtra = 1;
};
