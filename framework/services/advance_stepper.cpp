/*
 * Hands out extra spacing one character at a time from two independent records. Each call to
 * nextCharacterExtra or nextBreakExtra changes the running state, so the calls must follow the
 * order of the text, one for each character.
 */
#include "framework/services/advance_stepper.h"

namespace {

bool hasSomethingToGive(const GAdvanceRecord& record) {
    return record.remaining != 0 && (record.base != 0 || record.decrement != 0);
}

}  // namespace

GAdvanceStepper::GAdvanceStepper(const GAdvanceRecord& characterRecord, const GAdvanceRecord& breakRecord,
                                 LONG constantCharacterExtra, LONG breakTakesCharacterExtra)
    : fCharacterRecord(characterRecord),
      fBreakRecord(breakRecord),
      fConstantCharacterExtra(constantCharacterExtra),
      fBreakTakesCharacterExtra(breakTakesCharacterExtra) {
    // With decrement 0 the error stays at 1, above 0, so each step gives exactly the base;
    // nextCharacterExtra puts the used step back.
    if (fConstantCharacterExtra != 0) {
        fCharacterRecord.error = 1;
        fCharacterRecord.decrement = 0;
        fCharacterRecord.remaining = 1;
        fCharacterRecord.reload = 1;
    }
}

int GAdvanceStepper::isActive() const {
    return hasSomethingToGive(fCharacterRecord) || hasSomethingToGive(fBreakRecord) ? 1 : 0;
}

SHORT GAdvanceStepper::nextCharacterExtra() {
    const SHORT extra = step(fCharacterRecord);
    if (fConstantCharacterExtra != 0)
        ++fCharacterRecord.remaining;
    return extra;
}

SHORT GAdvanceStepper::nextBreakExtra() {
    // Only a flag of exactly 1 adds the character extra, and doing so also uses up a step of the
    // character record.
    const SHORT characterExtra = fBreakTakesCharacterExtra == 1 ? nextCharacterExtra() : SHORT{0};
    return static_cast<SHORT>(step(fBreakRecord) + characterExtra);
}

// A used-up record stays at 0 steps: counting on below 0 would make it
// active again, handing out spacing nobody asked for.
SHORT GAdvanceStepper::step(GAdvanceRecord& record) {
    if (record.remaining == 0)
        return 0;
    --record.remaining;
    // For 7 units over 5 characters, base 1, error 5, decrement 2 and reload 5 give 1, 1, 2, 1, 2:
    // the error falls to 3, 1, -1 (back to 4), 2 and 0 (back to 5).
    record.error = static_cast<SHORT>(record.error - record.decrement);
    if (record.error > 0)
        return record.base;
    record.error = static_cast<SHORT>(record.error + record.reload);
    return static_cast<SHORT>(record.base + 1);
}
