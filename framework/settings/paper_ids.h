// The media ids the device description and the DEVMODE give paper that is
// none of the printer's own sizes, one name each: forms and custom sizes take
// the ids from firstCustom up; the media pool keeps its largest and smallest
// paper under the two ids after them.
#pragma once

#include "platform/win32/windows_types.h"

namespace paperid {

/// the custom size of a job, and the first of the user-defined and named forms
inline constexpr SHORT firstCustom = 0x4000;
/// the last id a user-defined or named form takes
inline constexpr SHORT lastCustom = 0x43E7;
/// the pool's largest paper: a custom size takes its margins and registers against it
inline constexpr SHORT largest = 0x43E8;
/// the pool's smallest paper
inline constexpr SHORT smallest = 0x43E9;

}  // namespace paperid
