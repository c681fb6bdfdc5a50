// Three ways to turn a red, green and blue triple into one grey byte. The
// weighted and the table-driven conversions read process-wide state that a
// device sets when it selects its conversion, before it renders.
#pragma once

#include "platform/win32/windows_types.h"

#include <span>

/// The fixed luminance weights 76, 151 and 28, rounded up.
BYTE greyFixed(BYTE red, BYTE green, BYTE blue);
/// (R x red weight + G x green weight + B x blue weight) >> shift.
BYTE greyWeighted(BYTE red, BYTE green, BYTE blue);
/// Mixes a toned grey and the plain table sum by how coloured the triple is.
BYTE greyFromTables(BYTE red, BYTE green, BYTE blue);

/// Shift, red weight, green weight, blue weight, in that order.
void setGreyWeights(std::span<const BYTE, 4> shiftAndWeights);
/// The red, green, blue, tone and blend tables, 256 bytes each.
void loadGreyTables(std::span<const BYTE, 1280> tables);
