// The engine's colour translations between a source surface's palette and
// the device's: a table of device colours for an indexed source, or the
// rule that maps one colour word to another. The driver reads the table
// through the object and asks the engine for single entries.
#pragma once

#include "platform/gdi/drawing_objects.h"

constexpr FLONG XO_TRIVIAL = 0x0001;
constexpr FLONG XO_TABLE = 0x0002;
constexpr FLONG XO_TO_MONO = 0x0004;

/// The device colour of `iColor`: for an indexed source its table entry (0
/// at or past `cEntries`, or without a table); else the word itself. 0 for
/// a null object.
ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);

/// The object's table of `cEntries` words, or null without one.
ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo);
