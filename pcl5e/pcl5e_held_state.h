// What the printer holds of the drawing state, as far as the PCL 5e writer
// knows: each part as the writer sent it last, or not known (-1, false),
// when the writer sends the part it needs. A part the printer holds is not
// sent again, so a page of many figures in one pen names the pen once.
//
// What resets what, in one place:
// - the whole record goes, through the writer base's `forgetHeldState`
//   (which also has the chain hand every drawing part on again), at a page
//   start and after application data, which may have changed anything in
//   either language; the writer leaves GL/2 first, so that the next figure
//   sets GL/2 up afresh;
// - the GL/2 set-up selects pen 1 and the set-up's fill anchor, removes
//   the input window and sends no width (`setUpGl2`);
// - leaving GL/2 takes the screen, the fill's value, the caps and the
//   joints, since a pattern may be defined again outside GL/2
//   (`forgetGl2Fills`), and a miter limit the joints;
// - a palette other than 2 takes the pen, a new palette set-up the palette
//   and the image palette (`forgetPalettes`);
// - a new paint, pattern or palette choice takes the fill of both
//   languages (`forgetFills`).
// The mode the printer is in, the logical operation owed to each mode
// (`fInGl2`, the pending masks), the transparencies the printer holds
// (`fHeldTransparency`, set back by the job's reset; application data
// leaves them unknown and the logical operation owed, through
// `forgetRasterOperation`, while a page start keeps both), and the page's
// scaling and rotation, which go with the page transform at each page
// start, are the writer's own.
#pragma once

#include "graphics/geometry.h"
#include "raster/palette_table.h"

#include <array>
#include <vector>

struct GPcl5eHeldState {
    // GL/2.
    int gl2SetUp = 0;  // the set-up went since GL/2 was last entered afresh
    LONG penWidth = -1;
    BYTE pen = 1;  // 0 while a raster fill is the pen, 255 not known
    LONG screenType = -1;
    LONG screenValue = -1;
    WORD fillType = 0;
    LONG fillValue = -1;
    LONG cap = -1;
    LONG joint = -1;
    // Whether the fill anchor is the page's corner (a hatch's) rather than
    // the set-up's.
    bool fillAnchoredAtPage = false;
    LONG clipMode = 0;
    std::array<LONG, 4> window{};  // the rectangle of the last input window
    // The last polygon drawn outside a path, which the printer's polygon
    // buffer still holds; kept as points so remembering allocates only when
    // a polygon outgrows every earlier one.
    std::vector<GPoint> polygon;
    bool holdsPolygon = false;
    // Both languages.
    int fillSentPcl = 0;
    int fillSentGl2 = 0;
    BYTE palette = 10;  // the palette in force; 10 is none
    GPaletteTable paletteRecord;
    BYTE paletteRecordId = 0;  // the palette the record was last sent for
    SHORT rasterPresentation = -1;  // 0 once "ESC*r0F" went out

    void forget() {
        std::vector<GPoint> kept = std::move(polygon);
        *this = GPcl5eHeldState{};
        polygon = std::move(kept);
    }
    void setUpGl2() {
        pen = 1;
        penWidth = -1;
        forgetGl2Fills();
        fillAnchoredAtPage = false;
        clipMode = 0;
        gl2SetUp = 1;
    }
    void forgetGl2Fills() {
        screenType = screenValue = -1;
        fillValue = -1;
        cap = joint = -1;
    }
    void forgetPalettes() {
        palette = 10;
        paletteRecord = GPaletteTable();
        paletteRecordId = 0;
    }
    void forgetFills() { fillSentPcl = fillSentGl2 = 0; }
};
