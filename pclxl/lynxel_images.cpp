// Images of the display list and the bitmaps of raster paints. The writer
// sets the chain's terms from the job (colour or grey, halftoning, the
// compression choice) and hands each bitmap to the image writer.
#include "pclxl/lynxel.h"

#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/bitmap.h"
#include "graphics/clip.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_paint.h"
#include "graphics/transform_attribute.h"
#include "graphics/visible_image.h"
#include "pclxl/lynxel_image_writer.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pipeline/render_device.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr SHORT kLargestCoordinate = 0x7FFF;
// Hatches and patterns grow by one step per 150 dpi.
constexpr SHORT kPatternResolutionStep = 150;
// Continuous-tone test: what counts as a sharp step between neighbours, and
// how many sharp steps make an image a drawing rather than a photograph.
constexpr int kSharpStep = 224;
constexpr DWORD kSharpStepLimit = 230;
constexpr LONG kSampledRows = 16;

}  // namespace

// A pre-scaled image (a band of the scaled page) is already at the page's
// scale: the printer's page scale is undone around it, so that it covers
// its part of the scaled page once, and its clip with it. The page goes as
// far as the paper's printable area reaches through the transform the
// printer holds, the one last sent (not one a bundle may carry beside it),
// or before any, the one the page's drawings will send.
WORD GLynxel::handleRasterGraphic(GRasterGraphic* graphic) {
    GAttributeComposite* group = attributesFor(setting::drawingState);
    const bool preScaled = graphic->isPreScaled() != 0;
    const GShortPair printable = fCurrentMedia ? fCurrentMedia->printableSize() : GShortPair{};
    const GTransformAttribute* inForce = fSentPlacement ? &*fSentPlacement : nullptr;
    const GRect page = printableReach(inForce ? inForce : transformIn(group), printable, !preScaled);
    GClip* clip = clipIn(group);
    GVisibleImage visible(*graphic, clip, page);
    if (!visible.shows())
        return takeStatus();
    GScaleFactors sentScale;
    if (inForce)
        inForce->scale(sentScale);
    const bool undo = preScaled && !(sentScale == GScaleFactors{}) && sentScale.x != 0 && sentScale.y != 0;
    if (undo)
        setScaleAndClip(GScaleFactors{real(1.0f) / sentScale.x, real(1.0f) / sentScale.y}, clip);
    if (!preScaled && visible.shrinkToDots(inForce ? inForce : transformIn(group)))
        writeImageRows(graphic->bitmap(), visible.dotsCut(), visible.source(), visible.dotsDestination(), 0, 0,
                       &visible.placed());
    else
        writeImage(graphic->bitmap(), visible.cut(), visible.source(), visible.destination(), 0, 0);
    if (undo)
        setScaleAndClip(sentScale, clip);
    // The image's colour space is the printer's now.
    forgetHeldState();
    return takeStatus();
}

// The printer fixes a clip in the space in force when it is set: a band's
// clip, given in the band's own pixels like the band, is set again with
// each change of scale around the band, as is all else held.
void GLynxel::setScaleAndClip(const GScaleFactors& scale, GClip* clip) {
    xlSetPageScale(fStream, scale.x, scale.y);
    forgetHeldState();
    if (clip)
        clip->dispatchTo(this);
}

int GLynxel::writeImage(const GBitmap& bitmap, GClip* clip, const GRect& source, const GRect& destination,
                        int asPattern, int patternId) {
    return writeImageRows(bitmap, clip, source, destination, asPattern, patternId, nullptr);
}

int GLynxel::writeImageRows(const GBitmap& bitmap, GClip* clip, const GRect& source, const GRect& destination,
                            int asPattern, int patternId, const GRect* placement) {
    if (!fStream)
        return 0;
    // A stored payload that does not expand to its geometry is no image:
    // its compressed bytes must never reach the printer as pixels.
    const GBitmap image = bitmap.isCompressed() ? bitmap.expanded() : bitmap;
    if (image.isNull())
        return 0;
    GLynxelImageSettings settings;
    settings.colorOutput = fColorOutput;
    settings.dither = !fColorOutput && !fTwoBitMode && fXResolution != 1200 && fYResolution != 1200;
    settings.ditherMatrix = ditherMatrix();
    if (renderDevice() && renderDevice()->grayConversion())
        settings.greyConversion = renderDevice()->grayConversion();
    settings.compression = fCompression;
    if (fCompression != 0 && fCompression != 1 && !protocolAtLeast(2, 1))
        settings.compression = 1;
    const int continuousTone = !asPattern && settings.compression == 512 && isContinuousTone(image);
    GLynxelImageWriter writer(fStream, settings);
    GRect placed;
    if (!writer.write(image, clip, source, destination, placement, asPattern, patternId, continuousTone, placed))
        return 0;
    fCurrentPoint = GPoint{placed.left, placed.top};
    return 1;
}

// A pattern that would shrink to nothing below 150 dpi keeps its own size.
int GLynxel::writeRasterPattern(GRasterPaint* paint, int patternId) {
    GBitmap* bitmap = paint ? paint->bitmap() : nullptr;
    GRect bounds;
    if (bitmap && !bitmap->isNull())
        bitmap->bounds(bounds);
    if (!bitmap || bitmap->isNull() || bounds.hasNoArea())
        return 0;
    LONG scale = 1;
    if (paint->hatchFlag() || (fScalePatterns && !paint->patternKindFlag()))
        scale = std::max<LONG>(fYResolution / kPatternResolutionStep, 1);
    const LONG side = std::min<LONG>(scale * std::min(bounds.right - bounds.left, bounds.bottom - bounds.top),
                                     kLargestCoordinate);
    const GRect square{0, 0, static_cast<SHORT>(side), static_cast<SHORT>(side)};
    return writeImage(*bitmap, nullptr, bounds, square, 1, patternId);
}

// A photograph changes little from pixel to pixel; a drawing or a screen
// shot has many sharp steps, which JPEG would blur.
int GLynxel::isContinuousTone(const GBitmap& bitmap) const {
    GRect bounds;
    bitmap.bounds(bounds);
    const LONG width = bounds.right - bounds.left;
    const LONG height = bounds.bottom - bounds.top;
    if (bitmap.bitsPerPixel() != 24 || width <= 40 || height <= 40 || width + height <= 100)
        return 0;
    if (fImageMode != 0)
        return 1;
    const LONG step = std::max<LONG>(height / kSampledRows, 1);
    std::vector<BYTE> row(static_cast<size_t>(width) * 3);
    DWORD sharpSteps = 0;
    for (LONG y = 0; y < height; y += step) {
        if (bitmap.getScanline(row.data(), 0, width, y, kRedGreenBlue) == 0)
            continue;
        for (size_t i = 3; i < row.size(); ++i) {
            if (std::abs(int{row[i]} - int{row[i - 3]}) >= kSharpStep && ++sharpSteps >= kSharpStepLimit)
                return 0;
        }
    }
    return 1;
}
