// The PCL XL writer's drawing state: pens, brushes and their paints, line
// attributes, clipping, the raster operation, the page transform and the
// printer's colour controls. Every attribute handler clears the attribute's
// modified flag once it is sent.
#include "pclxl/lynxel.h"

#include "framework/core/counted_ptr.h"
#include "framework/services/grey_conversion.h"
#include "framework/settings/configuration.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color.h"
#include "graphics/color_paint.h"
#include "graphics/fill_mode.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "graphics/rendering_value_attribute.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "pclxl/xl_attribute_writers.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pclxl/xl_paint_operators.h"
#include "pclxl/xl_path_operators.h"
#include "pipeline/render_device.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kColorMapExtension = 0x7A711001;
constexpr uint32_t kHalftoneExtension = 0x7A711002;
// Raster operations whose code lies here ask for transparent paint and
// source.
constexpr WORD kTransparentFirst = 0xA000;
constexpr WORD kTransparentLast = 0xAFFF;
constexpr int16_t kPatternId = 1;

XLBox<int16_t> boxOf(const GRect& box) {
    return {box.left, box.top, box.right, box.bottom};
}

// The clip's fill rule as the printer's ClipMode: even-odd (1) for rule 0,
// non-zero winding (0) for rule 1; an unset rule sends nothing.
void sendClipMode(XLStream* s, const GClip& clip) {
    if (clip.fillRule() == 0)
        xlSetClipMode(s, 1);
    else if (clip.fillRule() == 1)
        xlSetClipMode(s, 0);
}

uint8_t regionOf(const GClip& clip) {
    return clip.region() == 1 ? 1 : 0;
}

uint16_t nonNegative(LONG value) {
    return static_cast<uint16_t>(std::clamp<LONG>(value, 0, 0xFFFF));
}

void sendVendorByte(XLStream* s, uint32_t extension, uint8_t value) {
    xlOperatorWithAll(s, XLOperator::VendorUnique, xlAttribute(XLAttribute::VUExtension, extension),
                      xlAttribute(XLAttribute::VUAttribute1, value));
}

}  // namespace

GGreyFunction GLynxel::greyConversion() const {
    return renderDevice() ? renderDevice()->grayConversion() : greyFixed;
}

// ---- pens and brushes ----

WORD GLynxel::handlePen(GPen* pen) {
    xlSetLineDashSolid(fStream);
    xlSetPenWidthU16(fStream, nonNegative(pen->width()));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleDashedPen(GDashedPen* pen) {
    const int count = pen->dashes() ? pen->dashCount() : 0;
    std::vector<uint16_t> dashes(static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < dashes.size(); ++i)
        dashes[i] = nonNegative(pen->dashes()[i]);
    xlSetLineDashOffset(fStream, dashes.data(), dashes.size(), nonNegative(pen->dashOffset()));
    xlSetPenWidthU16(fStream, nonNegative(pen->width()));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleNoPen(GNoPen* pen) {
    fPenKind = 3;
    xlSetPenSourceNull(fStream);
    pen->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleBrush(GBrush* brush) {
    if (GPaint* paint = brush->paint())
        paint->dispatchAsBrush(this);
    brush->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleNoBrush(GNoBrush* brush) {
    fBrushKind = 3;
    xlSetBrushSourceNull(fStream);
    brush->setModified(0);
    return takeStatus();
}

// Colour output sends the colour as RGB bytes; grey output the grey level
// the render device's conversion gives it.
void GLynxel::sendColor(GColorPaint* paint, bool pen) {
    GColor* color = paint ? paint->color() : nullptr;
    const GRGBColor rgb = color ? color->toRGBColor() : GRGBColor(0, 0, 0, 0);
    if (fColorOutput) {
        const uint8_t bytes[3] = {rgb.red(), rgb.green(), rgb.blue()};
        xlSetColorSpace(fStream, 2);
        if (pen)
            xlSetPenSourceRGBByte(fStream, bytes);
        else
            xlSetBrushSourceRGBByte(fStream, bytes);
        return;
    }
    const BYTE grey = greyConversion()(rgb.red(), rgb.green(), rgb.blue());
    xlSetColorSpace(fStream, 1);
    if (pen)
        xlSetPenSourceGrayByte(fStream, grey);
    else
        xlSetBrushSourceGrayByte(fStream, grey);
}

WORD GLynxel::setPenColor(GColorPaint* paint) {
    fPenKind = 0;
    sendColor(paint, true);
    return 0;
}

WORD GLynxel::setBrushColor(GColorPaint* paint) {
    fBrushKind = 0;
    sendColor(paint, false);
    return 0;
}

// Every raster pattern is defined again as pattern 1 just before it is used.
WORD GLynxel::setPenRasterPaint(GRasterPaint* paint) {
    fPenKind = paint->patternKindFlag() ? 1 : 2;
    if (writeRasterPattern(paint, kPatternId))
        xlSetPenSourcePattern(fStream, kPatternId);
    else
        xlSetPenSourceNull(fStream);
    return 0;
}

WORD GLynxel::setBrushRasterPaint(GRasterPaint* paint) {
    fBrushKind = paint->patternKindFlag() ? 1 : 2;
    if (writeRasterPattern(paint, kPatternId))
        xlSetBrushSourcePattern(fStream, kPatternId);
    else
        xlSetBrushSourceNull(fStream);
    return 0;
}

// ---- line attributes ----

WORD GLynxel::handleCap(GCap* cap) {
    static constexpr uint8_t kCapStyles[3] = {1, 2, 0};
    if (cap->cap() >= 0 && cap->cap() < 3)
        xlSetLineCap(fStream, kCapStyles[cap->cap()]);
    cap->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleJoint(GJoint* joint) {
    if (joint->joint() >= 0 && joint->joint() < 4)
        xlSetLineJoin(fStream, static_cast<uint8_t>(joint->joint()));
    joint->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleMiterJoint(GMiterJoint* joint) {
    const real limit = joint->miterLimit();
    const LONG whole = limit > 0 && limit < 65536.0f ? realToLong(limit) : (limit >= 65536.0f ? 0xFFFF : 0);
    xlSetMiterLimitU16(fStream, static_cast<uint16_t>(whole));
    xlSetLineJoin(fStream, 0);
    joint->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleFillMode(GFillMode* mode) {
    if (mode->fillRule() == 0)
        xlSetFillMode(fStream, 1);
    else if (mode->fillRule() == 1)
        xlSetFillMode(fStream, 0);
    mode->setModified(0);
    return takeStatus();
}

// ---- clipping ----

WORD GLynxel::handleClipToPage(GClipToPage* clip) {
    xlSetClipToPage(fStream);
    clip->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleClipToSingleRectangle(GClipToSingleRectangle* clip) {
    sendClipMode(fStream, *clip);
    xlSetClipRectangleS16(fStream, boxOf(clip->rectangle()), regionOf(*clip));
    clip->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleClipToRectangle(GClipToRectangle* clip) {
    sendClipMode(fStream, *clip);
    GRect rectangle;
    if (clip->rectangleCount() == 1) {
        xlSetClipRectangleS16(fStream, boxOf(clip->rectangleAt(0, rectangle)), regionOf(*clip));
    } else if (clip->rectangleCount() > 1) {
        xlNewPath(fStream);
        for (DWORD i = 0; i < clip->rectangleCount(); ++i)
            xlRectanglePathS16(fStream, boxOf(clip->rectangleAt(i, rectangle)));
        xlSetClipReplace(fStream, regionOf(*clip));
    }
    clip->setModified(0);
    return takeStatus();
}

// The clip's path is written as a path of its own, never painted.
WORD GLynxel::handleClipToPath(GClipToPath* clip) {
    setBuildingClipPath(1);
    sendClipMode(fStream, *clip);
    if (GPathGraphic* path = clip->path())
        path->dispatchTo(this);
    xlSetClipReplace(fStream, regionOf(*clip));
    setBuildingClipPath(0);
    clip->setModified(0);
    return takeStatus();
}

// ---- raster operation, transform and colour controls ----

WORD GLynxel::handleRasterOperation(GRasterOperation* operation) {
    if (operation->ropKind() == 0) {
        xlSetROP(fStream, static_cast<uint8_t>(operation->rop() & 0xFF));
    } else if (operation->ropKind() == 1) {
        fTransparentRop = operation->rop() >= kTransparentFirst && operation->rop() <= kTransparentLast;
        xlSetPaintTxMode(fStream, static_cast<uint8_t>(fTransparentRop));
        xlSetSourceTxMode(fStream, static_cast<uint8_t>(fTransparentRop));
        xlSetROP(fStream, static_cast<uint8_t>(operation->rop() & 0xFF));
    }
    operation->setModified(0);
    return takeStatus();
}

// Outside a page the transform stays modified, and goes with the first
// drawing command of the next page.
WORD GLynxel::handleTransform(GTransformAttribute* transform) {
    if (!isInPage())
        return takeStatus();
    GPoint offset;
    GScaleFactors scale;
    transform->offset(offset);
    transform->scale(scale);
    xlSetPageDefaultCTM(fStream);
    xlSetPageOriginS16(fStream, {offset.x, offset.y});
    xlSetPageRotationS16(fStream, transform->rotation());
    xlSetPageScale(fStream, scale.x, scale.y);
    fSentPlacement.emplace(*transform);
    transform->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleColorMap(GColorMap* map) {
    map->setModified(0);
    sendVendorByte(fStream, kColorMapExtension, mappedChoice(fColorMapChoice, *map));
    return takeStatus();
}

WORD GLynxel::handleHalftone(GHalftone* halftone) {
    halftone->setModified(0);
    sendVendorByte(fStream, kHalftoneExtension, mappedChoice(fHalftoneChoice, *halftone));
    return takeStatus();
}

uint8_t GLynxel::mappedChoice(MappedChoice& kept, const GRenderingValueAttribute& attribute) {
    MPersistent* current = configuration();
    if (!current || kept.configuration.get() != current || kept.choice != attribute.value()) {
        kept.configuration.reset(current);
        kept.choice = attribute.value();
        kept.value = attribute.applyValue(kept.configuration);
    }
    return static_cast<uint8_t>(kept.value & 0xFF);
}
