// The PCL XL writer's drawing state: pens, brushes and their paints, line
// attributes, clipping, the raster operation, the page transform and the
// printer's colour controls. Every attribute handler clears the attribute's
// modified flag once it is handled; what it asks of the printer is sent
// only where the printer holds something else (pclxl/lynxel_held_state.h).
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

uint8_t regionOf(const GClip& clip) {
    return clip.region() == GClip::kExteriorRegion ? 1 : 0;
}

uint16_t nonNegative(LONG value) {
    return static_cast<uint16_t>(std::clamp<LONG>(value, 0, 0xFFFF));
}

GLynxelHeldState::LineDash dashesOf(const GDashedPen& pen) {
    const int count = pen.dashes() ? pen.dashCount() : 0;
    GLynxelHeldState::LineDash dash{false, std::vector<uint16_t>(static_cast<size_t>(std::max(count, 0))),
                                    nonNegative(pen.dashOffset())};
    for (size_t i = 0; i < dash.dashes.size(); ++i)
        dash.dashes[i] = nonNegative(pen.dashes()[i]);
    return dash;
}

void sendVendorByte(XLStream* s, uint32_t extension, uint8_t value) {
    xlOperatorWithAll(s, XLOperator::VendorUnique, xlAttribute(XLAttribute::VUExtension, extension),
                      xlAttribute(XLAttribute::VUAttribute1, value));
}

}  // namespace

inline GGreyFunction GLynxel::greyConversion() const {
    return renderDevice() ? renderDevice()->grayConversion() : greyFixed;
}

// ---- pens and brushes ----

// A width that fits a byte goes as one: most lines of a page are thin.
void GLynxel::sendPenWidth(uint16_t width) {
    if (!fHeld.penWidth.takes(width))
        return;
    if (width <= 0xFF)
        xlOperatorWith(fStream, XLAttribute::PenWidth, static_cast<uint8_t>(width), XLOperator::SetPenWidth);
    else
        xlSetPenWidthU16(fStream, width);
}

WORD GLynxel::handlePen(GPen* pen) {
    const GLynxelHeldState::LineDash* dash = fHeld.lineDash.held();
    if (!(dash && dash->isSolid()) && fHeld.lineDash.takes(GLynxelHeldState::LineDash{}))
        xlSetLineDashSolid(fStream);
    sendPenWidth(nonNegative(pen->width()));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleDashedPen(GDashedPen* pen) {
    GLynxelHeldState::LineDash dash = dashesOf(*pen);
    if (fHeld.lineDash.takes(dash))
        xlSetLineDashOffset(fStream, dash.dashes.data(), dash.dashes.size(), dash.offset);
    sendPenWidth(nonNegative(pen->width()));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleNoPen(GNoPen* pen) {
    fPenKind = 3;
    if (fHeld.pen.takes(GLynxelHeldState::Source{}))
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
    if (fHeld.brush.takes(GLynxelHeldState::Source{}))
        xlSetBrushSourceNull(fStream);
    brush->setModified(0);
    return takeStatus();
}

// Colour output sends the colour as RGB bytes; grey output the grey level
// the render device's conversion gives it. A colour space sent anew may
// leave the printer with other sources than those held, so both go again
// when next asked for.
void GLynxel::sendColor(GColorPaint* paint, bool pen) {
    const GRGBTriple rgb = rgbTripleOf(paint ? paint->color() : nullptr);
    GLynxelHeldState::Source source;
    if (fColorOutput)
        source = {GLynxelHeldState::Source::kRGB, {rgb.red(), rgb.green(), rgb.blue()}};
    else
        source = {GLynxelHeldState::Source::kGrey, {greyConversion()(rgb.red(), rgb.green(), rgb.blue()), 0, 0}};
    if (fHeld.colorSpace.takes(source.kind)) {
        xlSetColorSpace(fStream, source.kind);
        fHeld.brush.forget();
        fHeld.pen.forget();
    }
    if (!(pen ? fHeld.pen : fHeld.brush).takes(source))
        return;
    if (source.kind == GLynxelHeldState::Source::kRGB) {
        if (pen)
            xlSetPenSourceRGBByte(fStream, source.value.data());
        else
            xlSetBrushSourceRGBByte(fStream, source.value.data());
    } else if (pen) {
        xlSetPenSourceGrayByte(fStream, source.value[0]);
    } else {
        xlSetBrushSourceGrayByte(fStream, source.value[0]);
    }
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

// Every raster pattern is defined again as pattern 1 just before it is
// used; its definition sets a colour space of its own.
void GLynxel::sendRasterPaint(GRasterPaint* paint, bool pen) {
    (pen ? fPenKind : fBrushKind) = paint->patternKindFlag() ? 1 : 2;
    const bool defined = writeRasterPattern(paint, kPatternId);
    fHeld.colorSpace.forget();
    (pen ? fHeld.pen : fHeld.brush).forget();
    if (defined && pen)
        xlSetPenSourcePattern(fStream, kPatternId);
    else if (defined)
        xlSetBrushSourcePattern(fStream, kPatternId);
    else if (pen)
        xlSetPenSourceNull(fStream);
    else
        xlSetBrushSourceNull(fStream);
}

WORD GLynxel::setPenRasterPaint(GRasterPaint* paint) {
    sendRasterPaint(paint, true);
    return 0;
}

WORD GLynxel::setBrushRasterPaint(GRasterPaint* paint) {
    sendRasterPaint(paint, false);
    return 0;
}

void GLynxel::applyAttributes(DWORD attributeId) {
    GPdl::applyAttributes(attributeId);
    if (attributeId == setting::drawingState && usesPatternSource()) {
        fHeld.forgetPatternSources();
        resendDrawingParts();
    }
}

// ---- line attributes ----

WORD GLynxel::handleCap(GCap* cap) {
    static constexpr uint8_t kCapStyles[3] = {1, 2, 0};
    if (cap->cap() >= 0 && cap->cap() < 3 && fHeld.lineCap.takes(kCapStyles[cap->cap()]))
        xlSetLineCap(fStream, kCapStyles[cap->cap()]);
    cap->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleJoint(GJoint* joint) {
    if (joint->joint() >= 0 && joint->joint() < 4 && fHeld.lineJoin.takes(static_cast<uint8_t>(joint->joint())))
        xlSetLineJoin(fStream, static_cast<uint8_t>(joint->joint()));
    joint->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleMiterJoint(GMiterJoint* joint) {
    const real limit = joint->miterLimit();
    const LONG whole = limit > 0 && limit < 65536.0f ? realToLong(limit) : (limit >= 65536.0f ? 0xFFFF : 0);
    if (fHeld.miterLimit.takes(static_cast<uint16_t>(whole)))
        xlSetMiterLimitU16(fStream, static_cast<uint16_t>(whole));
    if (fHeld.lineJoin.takes(0))
        xlSetLineJoin(fStream, 0);
    joint->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleFillMode(GFillMode* mode) {
    if ((mode->fillRule() == 0 || mode->fillRule() == 1) && fHeld.fillMode.takes(mode->fillRule() == 0 ? 1 : 0))
        xlSetFillMode(fStream, mode->fillRule() == 0 ? 1 : 0);
    mode->setModified(0);
    return takeStatus();
}

// ---- clipping ----

// The clip's fill rule as the printer's ClipMode: even-odd (1) for rule 0,
// non-zero winding (0) for rule 1; an unset rule sends nothing.
void GLynxel::sendClipMode(const GClip& clip) {
    if (clip.fillRule() != 0 && clip.fillRule() != 1)
        return;
    const uint8_t mode = clip.fillRule() == 0 ? 1 : 0;
    if (fHeld.clipMode.takes(mode))
        xlSetClipMode(fStream, mode);
}

void GLynxel::sendClipRectangle(const GRect& box, uint8_t region) {
    if (fHeld.clip.takes(GLynxelHeldState::Clip{false, {box.left, box.top, box.right, box.bottom}, region}))
        xlSetClipRectangleS16(fStream, boxOf(box), region);
}

WORD GLynxel::handleClipToPage(GClipToPage* clip) {
    if (fHeld.clip.takes(GLynxelHeldState::Clip{}))
        xlSetClipToPage(fStream);
    clip->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleClipToSingleRectangle(GClipToSingleRectangle* clip) {
    sendClipMode(*clip);
    sendClipRectangle(clip->rectangle(), regionOf(*clip));
    clip->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleClipToRectangle(GClipToRectangle* clip) {
    sendClipMode(*clip);
    GRect rectangle;
    if (clip->rectangleCount() == 1) {
        sendClipRectangle(clip->rectangleAt(0, rectangle), regionOf(*clip));
    } else if (clip->rectangleCount() > 1) {
        xlNewPath(fStream);
        for (DWORD i = 0; i < clip->rectangleCount(); ++i)
            xlRectanglePathS16(fStream, boxOf(clip->rectangleAt(i, rectangle)));
        xlSetClipReplace(fStream, regionOf(*clip));
        fHeld.clip.forget();
    }
    clip->setModified(0);
    return takeStatus();
}

// The clip's path is written as a path of its own, never painted.
WORD GLynxel::handleClipToPath(GClipToPath* clip) {
    setBuildingClipPath(1);
    sendClipMode(*clip);
    if (GPathGraphic* path = clip->path())
        path->dispatchTo(this);
    xlSetClipReplace(fStream, regionOf(*clip));
    fHeld.clip.forget();
    setBuildingClipPath(0);
    clip->setModified(0);
    return takeStatus();
}

// ---- raster operation, transform and colour controls ----

void GLynxel::sendTxModes(uint8_t mode) {
    if (fHeld.paintTxMode.takes(mode))
        xlSetPaintTxMode(fStream, mode);
    if (fHeld.sourceTxMode.takes(mode))
        xlSetSourceTxMode(fStream, mode);
}

void GLynxel::sendRop(uint8_t rop) {
    if (fHeld.rop.takes(rop))
        xlSetROP(fStream, rop);
}

WORD GLynxel::handleRasterOperation(GRasterOperation* operation) {
    if (operation->ropKind() == 0) {
        sendRop(static_cast<uint8_t>(operation->rop() & 0xFF));
    } else if (operation->ropKind() == 1) {
        fTransparentRop = operation->rop() >= kTransparentFirst && operation->rop() <= kTransparentLast;
        sendTxModes(static_cast<uint8_t>(fTransparentRop));
        sendRop(static_cast<uint8_t>(operation->rop() & 0xFF));
    }
    operation->setModified(0);
    return takeStatus();
}

// Outside a page the transform stays modified, and goes with the first
// drawing command of the next page. The state the printer holds was set in
// the space before it, and goes again.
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
    forgetHeldState();
    transform->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleColorMap(GColorMap* map) {
    map->setModified(0);
    if (const uint8_t value = mappedChoice(fColorMapChoice, *map); fHeld.colorMap.takes(value))
        sendVendorByte(fStream, kColorMapExtension, value);
    return takeStatus();
}

WORD GLynxel::handleHalftone(GHalftone* halftone) {
    halftone->setModified(0);
    if (const uint8_t value = mappedChoice(fHalftoneChoice, *halftone); fHeld.halftone.takes(value))
        sendVendorByte(fStream, kHalftoneExtension, value);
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
