#pragma once

// The pages of a PCL XL stream as a monochrome PCL XL printer prints them,
// written from the language's public description alone and sharing no code
// with the writers it judges. Each page is painted at the session's units
// (UnitsPerMeasure, one device pixel a unit) on its whole paper (a
// MediaSize by enumeration or name, or a CustomMediaSize; in landscape as
// wide as the paper is long; a reversed orientation painted as the page is
// read, the same as the one the right way up), the page's corner the
// default origin, clipped to the printable area 1/6 inch in from each edge:
//
//   page transform   SetPageDefaultCTM, SetPageOrigin, SetPageRotation and
//                    SetPageScale, each after the ones before it
//   text             SetFont of a downloaded font, SetCharAngle,
//                    SetCharScale, SetCharShear, SetCursor(Rel), Text with
//                    XSpacingData and YSpacingData (without them a TrueType
//                    character advances by its own width)
//   bitmap fonts     class 0 characters at their left and top offsets, one
//                    pixel a unit of the font's resolution
//   TrueType fonts   class 0, 1 and 2 characters (class 0 takes its
//                    metrics from the font header's GT segment); the
//                    em is CharSize units, unitsPerEm from the GT segment's
//                    head table; a glyph's left side bearing puts its
//                    leftmost point that far right of the origin;
//                    components are found by glyph index among every
//                    character the font holds (codes 0xFFFF included)
//   paths, images    PaintPath filled with the brush and stroked with
//                    the pen (SetPenWidth, SetLineCap, SetLineJoin,
//                    SetMiterLimit, SetLineDash, all scaled by the page
//                    transform), images of grey or palette levels
//                    through the page transform
//   paint            brush and pen grey level or RGB colour (as its
//                    luminance), or a raster pattern tiled at its
//                    destination size from its pattern origin,
//                    ROP3 over grey levels, source and paint transparency,
//                    SetClipRectangle, SetClipToPage, PushGS and PopGS
//   clip by path     SetClipReplace and SetClipIntersect, the path's
//                    interior or exterior by the SetClipMode rule
//
// A code a downloaded font does not hold prints its font's default: the
// missing glyph (index 0) of a TrueType font, the character 0xFFFF of a
// bitmap font. What the painter does not understand (a printer-resident
// font, a bold value, scan lines, a pattern on a turned page, an exterior
// clip rectangle, ...) is refused with a fault naming the operator, rather
// than guessed.

#include "tests/pclxl/xl_reader.h"
#include "tests/support/grey_page.h"

#include <string>
#include <vector>

struct XLPaintedPages {
    std::vector<GreyPage> pages;
    /// Each Text code a bitmap font does not hold, which prints the font's
    /// 0xFFFF character: "page P: code C of FONT".
    std::vector<std::string> bitmapDefaults;
    /// Empty when every operator was understood; else what was not, and
    /// the pages painted so far are left out.
    std::string fault;
};

/// Paints every page of `ops`.
XLPaintedPages paintXLPages(const std::vector<XLOp>& ops);
