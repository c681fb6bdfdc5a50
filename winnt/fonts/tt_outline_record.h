// The outline record of a glyph, built from the engine's path of it, for
// the PostScript writer's outline downloads. All fields little-endian:
//
//   header   int16 em height; int16 xLeft, xRight, yTop, yBottom: the
//            path's bounds in design units, y growing upward
//   polygon  uint32 length including this header; uint32 type 0; the start
//            point; then the figure's records:
//   line     uint16 1; uint16 n; n points
//   curve    uint16 0x82; uint16 3; two control points and the end point
//
// A point is two 16.16 fixed values (x, y) with a zero fraction.
#pragma once

#include "platform/win32/windows_types.h"

#include <vector>

struct FONTOBJ;

/// Builds the glyph's record into `record`; false when the engine gives no
/// path or an empty one (a space).
bool buildOutlineRecord(FONTOBJ* font, DWORD glyph, SHORT emHeight, std::vector<BYTE>& record);
