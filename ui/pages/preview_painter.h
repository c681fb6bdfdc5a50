// Paints the preview picture's sheet: the mapping of the picture's logical
// units onto the control, the white sheet, each page's simulated content
// (text lines, the colour bars and emblem of the first page, envelope
// address lines), borders, page numbers and the watermark. Every colour
// passes the inverse and Saverix rules first.
//
// The caller owns the DC and keeps its state: these functions save and
// restore what they change, and free every object they make.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "ui/pages/preview_layout.h"

/// MM_ISOTROPIC: the layout's extent both ways onto its side in pixels,
/// logical (0, 0) at the centre of `control` (device units).
void setPreviewMapping(HDC dc, const GPreviewLayout& layout, const RECT& control);
/// The sheet and its pages, clipped to the sheet, on a DC whose mapping
/// is set.
void paintPreviewSheet(HDC dc, const GPreviewLayout& layout, const GPreviewValues& values);
/// A rectangle of logical units in device units.
RECT previewToDevice(HDC dc, const RECT& logical);
