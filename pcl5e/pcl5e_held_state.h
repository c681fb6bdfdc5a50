// What the printer holds, as far as the PCL 5e writer knows: the language
// it reads, the cursor, the drawing state, the transparencies, the colours
// and the text selection, each part as the writer sent it last, or not
// known (-1, false, an empty selection, no palette), when the writer sends
// the part it needs. A part the printer holds is not sent again, so a page
// of many figures in one pen names the pen once.
//
// What resets what, in one place:
// - the job's reset leaves the printer's defaults (`reset`);
// - application data may have changed anything in either language: the
//   whole record goes, through the writer base's `forgetHeldState` (which
//   also has the chain hand every drawing part on again); the writer
//   leaves GL/2 after the data whatever it believed, so the printer reads
//   PCL, and the next figure sets GL/2 up afresh (`forget`);
// - a page start takes the drawing state of both languages and the
//   cursor; the language (the writer leaves GL/2 before it), the
//   transparencies and the colours stay, and the writer sets the page's
//   text back itself (`startPage`);
// - the GL/2 set-up selects pen 1 and the set-up's fill anchor, removes
//   the input window and sends no width (`setUpGl2`);
// - leaving GL/2 takes the screen, the fill's value, the caps and the
//   joints, since a pattern may be defined again outside GL/2
//   (`forgetGl2Fills`), and a miter limit the joints;
// - a palette other than 2 takes the pen, a new palette set-up the palette
//   and the image palette (`forgetPalettes`);
// - a new paint, pattern or palette choice takes the fill of both
//   languages (`forgetFills`).
// The logical operation owed to each mode (the pending masks), the page's
// scaling and rotation, which go with the page transform at each page
// start, and the drawing state's own values are the writer's.
#pragma once

#include "framework/core/real.h"
#include "graphics/geometry.h"
#include "graphics/rgb_color.h"
#include "raster/palette_table.h"

#include <array>
#include <string>
#include <vector>

struct GPcl5eHeldState {
    static constexpr BYTE kNoPalette = 10;
    static constexpr LONG kUnknownTransparency = -1;
    /// The transparencies, 1 transparent as the job's reset leaves them;
    /// each language has its own pattern transparency.
    struct Transparency {
        LONG source = 1;
        LONG pattern = 1;
        LONG gl2Pattern = 1;
    };
    /// A colour the pen or the brush was given, and the palette it went
    /// to; the colour stays the drawing's when the palette is not held.
    struct LastColor {
        GRGBTriple color;
        BYTE palette = kNoPalette;
    };
    /// The font selection. Not known after application data: no
    /// selection, no font id, no text path, style simulation or label
    /// direction.
    struct Text {
        static constexpr SHORT kUnknownTextPath = 1;
        std::string selection;  // the resident selection, "No Font" for a soft font
        LONG fontId = 0;
        real height{};          // on the page: the em height at the page scale
        WORD symbolSet = 0;
        SHORT vertical = 0;
        real labelAngle{};
        bool labelAngleHeld = true;
        LONG lastFontId = -1;
        SHORT textPath = 0;
        int italicSimulation = 0;  // -1 not known
        int boldSimulation = 0;

        void forget() {
            *this = Text{};
            labelAngleHeld = false;
            textPath = kUnknownTextPath;
            italicSimulation = boldSimulation = -1;
        }
    };

    // The language: 1 while the printer reads GL/2.
    int inGl2 = 0;
    LONG cursorX = 0;
    LONG cursorY = 0;
    bool cursorXUnknown = true;
    bool cursorYUnknown = true;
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
    BYTE palette = kNoPalette;  // the palette in force
    GPaletteTable paletteRecord;
    BYTE paletteRecordId = 0;  // the palette the record was last sent for
    SHORT rasterPresentation = -1;  // 0 once "ESC*r0F" went out

    Transparency transparency;
    LastColor penColor;
    LastColor brushColor;
    Text text;

    void reset() { keepingPolygonStorage(GPcl5eHeldState{}); }
    void forget() {
        GPcl5eHeldState unknown;
        unknown.transparency = {kUnknownTransparency, kUnknownTransparency, kUnknownTransparency};
        unknown.penColor.color = penColor.color;
        unknown.brushColor.color = brushColor.color;
        unknown.text.forget();
        keepingPolygonStorage(std::move(unknown));
    }
    void startPage() {
        GPcl5eHeldState page;
        page.inGl2 = inGl2;
        page.transparency = transparency;
        page.penColor = penColor;
        page.brushColor = brushColor;
        page.text = std::move(text);
        keepingPolygonStorage(std::move(page));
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
        palette = kNoPalette;
        paletteRecord = GPaletteTable();
        paletteRecordId = 0;
    }
    void forgetFills() { fillSentPcl = fillSentGl2 = 0; }

private:
    // The polygon's storage stays, so that remembering allocates only when
    // a polygon outgrows every earlier one.
    void keepingPolygonStorage(GPcl5eHeldState next) {
        std::vector<GPoint> kept = std::move(polygon);
        *this = std::move(next);
        polygon = std::move(kept);
    }
};
