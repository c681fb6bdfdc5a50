// kernel32's scaling of one number by a fraction without intermediate
// overflow.
#pragma once

#include "platform/win32/windows_types.h"

/// `number` x `numerator` / `denominator`, rounded half away from zero;
/// -1 when the denominator is 0 or the result does not fit 32 bits.
LONG MulDiv(LONG number, LONG numerator, LONG denominator);
