// What a text run asks of the stepper that spreads extra character and
// break spacing over its characters: whether it still has spacing to give,
// and the next extra for an ordinary character or for a break character.
// The stepper that fills these from the job's spacing values derives from
// this interface.
#pragma once

#include "platform/win32/windows_types.h"

class GAdvanceStepper {
public:
    virtual ~GAdvanceStepper() = default;
    /// 1 while either distribution has steps left to give.
    virtual int isActive() const = 0;
    virtual SHORT nextCharacterExtra() = 0;
    virtual SHORT nextBreakExtra() = 0;
};
