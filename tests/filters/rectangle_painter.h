// Paints solid rectangle commands the way the printer fills them, for
// comparing what the reducing filter sends with what it was given. A
// rectangle covers left <= x < right, top <= y < bottom, cut to its clip
// (the page, the inside of one rectangle, or its outside for the exterior
// region); each channel of each pixel takes the ternary raster operation of
// the brush colour (pattern), no source (0) and the page (destination).
// Anything but a rectangle graphic paints nothing.
#pragma once

#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"

#include <array>
#include <string>
#include <vector>

class RectanglePainter {
public:
    using Pixel = std::array<BYTE, 3>;

    /// A white page covering x in [originX, originX + width), y likewise.
    RectanglePainter(int originX, int originY, int width, int height)
        : fOriginX(originX), fOriginY(originY), fWidth(width), fHeight(height),
          fPixels(static_cast<size_t>(width * height), Pixel{255, 255, 255}) {}

    void paint(GCommand* command) {
        if (!command || command->isA() != GRectangleGraphic::kClassNumber)
            return;
        const auto* bundle = static_cast<const GGraphicBundle*>(command->peekAttributes());
        const auto* brush = static_cast<const GBrush*>(bundle->brush());
        const auto* paint = static_cast<const GColorPaint*>(brush->paint());
        const GRGBColor colour = paint->color()->toRGBColor();
        const auto rop = static_cast<BYTE>(static_cast<const GRasterOperation*>(bundle->rasterOperation())->rop());
        const GRect area = static_cast<GRectangleGraphic*>(command)->boundingBox();
        const auto* clip = static_cast<const GClip*>(bundle->clip());
        for (int y = fOriginY; y < fOriginY + fHeight; ++y) {
            for (int x = fOriginX; x < fOriginX + fWidth; ++x) {
                if (inside(area, x, y) && clipLets(clip, x, y))
                    apply(at(x, y), colour, rop);
            }
        }
    }

    const std::vector<Pixel>& pixels() const { return fPixels; }

    /// The first pixel where two pages differ, or empty.
    std::string firstDifference(const RectanglePainter& other) const {
        for (int y = 0; y < fHeight; ++y) {
            for (int x = 0; x < fWidth; ++x) {
                const size_t i = static_cast<size_t>(y * fWidth + x);
                if (fPixels[i] != other.fPixels[i])
                    return "pixel (" + std::to_string(x + fOriginX) + ", " + std::to_string(y + fOriginY) + ")";
            }
        }
        return {};
    }

private:
    static bool inside(const GRect& r, int x, int y) {
        const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
        const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
        return x >= left && x < right && y >= top && y < bottom;
    }

    static bool clipLets(const GClip* clip, int x, int y) {
        if (!clip || clip->isKindOf(GClipToPage::kClassNumber))
            return true;
        const GRect& r = static_cast<const GClipToSingleRectangle*>(clip)->rectangle();
        return inside(r, x, y) != (clip->region() == 1);
    }

    static BYTE ternary(BYTE rop, BYTE pattern, BYTE destination) {
        BYTE result = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int p = (pattern >> bit) & 1, d = (destination >> bit) & 1;
            result |= static_cast<BYTE>(((rop >> (p << 2 | d)) & 1) << bit);
        }
        return result;
    }

    static void apply(Pixel& pixel, const GRGBColor& colour, BYTE rop) {
        pixel[0] = ternary(rop, colour.red(), pixel[0]);
        pixel[1] = ternary(rop, colour.green(), pixel[1]);
        pixel[2] = ternary(rop, colour.blue(), pixel[2]);
    }

    Pixel& at(int x, int y) { return fPixels[static_cast<size_t>((y - fOriginY) * fWidth + (x - fOriginX))]; }

    int fOriginX, fOriginY, fWidth, fHeight;
    std::vector<Pixel> fPixels;
};
