#pragma once

// Writers for drawing tests: one with a page open whose text the test takes
// piece by piece, and a one-inch page at 600 dpi drawn in device pixels
// that Ghostscript renders.

#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/pen.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "raster/palette_table.h"
#include "tests/postscript/postscript_fixture.h"
#include "tests/support/grey_page.h"

#include <string>
#include <vector>

inline constexpr SHORT kSide = 600;  // one inch at 600 dpi

inline GColorPaint* colourPaint(BYTE red, BYTE green, BYTE blue) {
    return new GColorPaint(new GRGBColor(red, green, blue, 255));
}

inline GPaletteTable* paletteOf(const std::vector<GRGBColor>& entries) {
    std::vector<const GColor*> colours;
    for (const GRGBColor& entry : entries)
        colours.push_back(&entry);
    return new GPaletteTable(colours);
}

/// Index i is grey level i.
inline GPaletteTable* greyPalette() {
    std::vector<GRGBColor> entries;
    for (int i = 0; i < 256; ++i)
        entries.emplace_back(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 255);
    return paletteOf(entries);
}

/// A writer with a job and a page open, and the text so far taken.
class PagedWriter {
public:
    explicit PagedWriter(GState* document = nullptr, GState* page = nullptr) {
        fRig.startJob(nullptr, document);
        EXPECT_EQ(fRig.startPage(page), 0);
        take();
    }

    /// What the writer wrote since the last take.
    std::string take() {
        fRig.fWriter->emitter().flush();
        std::string text = fRig.bytes().substr(fTaken);
        fTaken = fRig.bytes().size();
        return text;
    }

    GPostScript& writer() { return *fRig.fWriter; }

    PostScriptRig fRig;
    size_t fTaken = 0;
};

/// A one-inch page at 600 dpi, drawn in device pixels with a black brush
/// and no pen until a test says otherwise.
class PixelJob {
public:
    explicit PixelJob(GState* document = nullptr) {
        fRig.startJob(nullptr, document);
        auto* page = settingsOf(setting::pageState, {});
        page->add(new GMedia("Square", {kSide, kSide}, {kSide, kSide}, {0, 0}, 0, 1, 600, 600, 259, 0, "", ""));
        EXPECT_EQ(fRig.startPage(page), 0);
        GTransformAttribute identity(0, GPoint{}, GScaleFactors{1.0f, 1.0f});
        EXPECT_EQ(writer().handleTransform(&identity), 0);
        brush(0);
        GNoPen pen;
        EXPECT_EQ(writer().handleNoPen(&pen), 0);
    }

    GPostScript& writer() { return *fRig.fWriter; }

    void brush(BYTE grey) {
        GBrush brush(colourPaint(grey, grey, grey), 0);
        EXPECT_EQ(writer().handleBrush(&brush), 0);
    }
    void rectangle(const GRect& box) {
        GRectangleGraphic g(box, nullptr, 0);
        EXPECT_EQ(writer().handleRectangleGraphic(&g), 0);
    }
    void polygon(std::vector<GPoint> points) {
        GPolygonGraphic g(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), true), nullptr, 0);
        EXPECT_EQ(writer().handlePolygonGraphic(&g), 0);
    }

    GreyPage render() {
        EXPECT_EQ(fRig.endPage(), 0);
        EXPECT_EQ(fRig.endDocument(), 0);
        std::string fault;
        GreyPage page = renderGreyPage(fRig.bytes(), 600, fault);
        EXPECT_EQ(fault, "");
        EXPECT_EQ(page.width, kSide);
        EXPECT_EQ(page.height, kSide);
        return page;
    }

    PostScriptRig fRig;
};

