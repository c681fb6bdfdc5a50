// The engine's palettes: a driver describes the colours of its device with
// one (an indexed table, or bit fields of red, green and blue) and deletes
// it when the PDEV goes. The engine keeps a copy of the entries.
#pragma once

#include "platform/gdi/ddi_types.h"

#include <vector>

constexpr ULONG PAL_INDEXED = 0x1;
constexpr ULONG PAL_BITFIELDS = 0x2;
constexpr ULONG PAL_RGB = 0x4;
constexpr ULONG PAL_BGR = 0x8;

/// A new palette, or 0 for an unknown mode or an indexed one whose entries
/// are missing or too many.
HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue);

/// FALSE for a handle that names no palette.
BOOL EngDeletePalette(HPALETTE hpal);

/// What the engine kept of a palette: its mode and entries (none unless
/// indexed). Mode 0 for a handle that names no palette.
struct PaletteContents {
    ULONG mode = 0;
    std::vector<ULONG> colors;
};
PaletteContents enginePaletteContents(HPALETTE hpal);
