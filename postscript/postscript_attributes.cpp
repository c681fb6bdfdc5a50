// The PostScript writer's drawing state: pens, brushes and their paints,
// line attributes, clipping, the raster operation and the page transform.
// Every attribute handler marks its attribute handled once it is sent. A
// part goes to the printer only when it differs from what the printer holds
// (GPSPrinterState): a page of many drawings in one pen sends the pen once.
// Values the PostScript operators would refuse with a rangecheck (a join
// of 3, a miter limit below 1, an empty or negative dash array) are sent as
// the nearest value they accept, so one odd attribute never ends the job.
#include "postscript/postscript.h"

#include "framework/core/iterator.h"
#include "framework/device/media.h"
#include "framework/services/grey_conversion.h"
#include "framework/settings/attribute.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/string_attribute.h"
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
#include "pipeline/render_device.h"
#include "postscript/ps_emitter.h"

#include <algorithm>

namespace {

constexpr WORD kPostScriptAttributesTransparentFirst = 0xA000;
constexpr WORD kPostScriptAttributesTransparentLast = 0xAFFF;
constexpr int kBrushPattern = 1;
constexpr int kPenPattern = 2;
constexpr LONG kBevelJoin = 2;
constexpr LONG kLargestMiterLimit = 32767;
const real kSmallestScale(0.0001f);
const real kLargestScale(64.0f);

LONG postScriptAttributesRegionOf(const GClip& clip) {
    return clip.region() == GClip::kExteriorRegion ? 1 : 0;
}

// A scale the printer cannot invert (zero, or no number) stays as it was.
// Scales are held within bounds where the whole coordinate range still
// fits the printer's device coordinates (beyond, arcs and paths fail
// with a limitcheck) and the matrix can still be inverted for images.
real usableScale(real factor) {
    if (!realIsFinite(factor) || factor == real())
        return real(1);
    const real magnitude = std::clamp(realAbs(factor), kSmallestScale, kLargestScale);
    return factor < real() ? -magnitude : magnitude;
}

// The line width the procedures get: a negative width is as thin as zero.
LONG widthOf(const GPen& pen) {
    return std::max<LONG>(pen.width(), 0);
}

GPSPrinterState::Paint greyPaint(BYTE grey) {
    return {GPSPrinterState::Paint::Kind::kGrey, {grey, grey, grey}};
}

GPSPrinterState::Paint rgbPaint(const GRGBTriple& rgb) {
    return {GPSPrinterState::Paint::Kind::kColour, {rgb.red(), rgb.green(), rgb.blue()}};
}

}  // namespace

// ---- what the printer holds ----

inline void GPostScript::sendLineWidth(LONG width) {
    if (GPSPrinterState::changes(fHeld.lineWidth, width))
        fEmitter->lineWidth(width);
}

void GPostScript::sendDash(std::vector<SHORT> dashes) {
    if (!GPSPrinterState::changes(fHeld.dash, dashes))
        return;
    if (dashes.empty())
        fEmitter->solidDash();
    else
        fEmitter->dash(dashes.data(), dashes.size());
}

inline void GPostScript::sendColorSpace(LONG space) {
    if (GPSPrinterState::changes(fHeld.colorSpace, space))
        fEmitter->colorSpace(space);
}

void GPostScript::sendLineJoin(LONG join) {
    if (GPSPrinterState::changes(fHeld.lineJoin, join))
        fEmitter->lineJoin(join);
}

void GPostScript::sendNullPen() {
    if (GPSPrinterState::changes(fHeld.pen, GPSPrinterState::Paint{}))
        fEmitter->nullPen();
}

void GPostScript::sendNullBrush() {
    if (GPSPrinterState::changes(fHeld.brush, GPSPrinterState::Paint{}))
        fEmitter->nullBrush();
}

// The clip's fill rule as the procedures' clip rule: 1 non-zero winding,
// 0 even-odd; an unset rule sends nothing. The rule counts when a clip is
// made: a clip made under another rule is no longer the one to keep.
void GPostScript::sendClipRule(const GClip& clip) {
    if (clip.fillRule() != 0 && clip.fillRule() != 1)
        return;
    if (GPSPrinterState::changes(fHeld.clipRule, LONG{clip.fillRule() != 0 ? 1 : 0})) {
        fEmitter->clipRule(*fHeld.clipRule);
        fHeld.clip.reset();
    }
}

void GPostScript::sendClipRectangle(const GRect& rectangle, LONG region) {
    if (GPSPrinterState::changes(fHeld.clip, GPSPrinterState::Clip{false, rectangle, region}))
        fEmitter->clipRectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, region);
}

inline BYTE GPostScript::greyOf(const GRGBTriple& rgb) const {
    const GGreyFunction convert = renderDevice() ? renderDevice()->grayConversion() : greyFixed;
    return convert(rgb.red(), rgb.green(), rgb.blue());
}

// ---- pens and brushes ----

WORD GPostScript::handlePen(GPen* pen) {
    enterDeviceMode();
    // Most pens are solid: a solid dash held needs no array made.
    if (!(fHeld.dash && fHeld.dash->empty()))
        sendDash({});
    sendLineWidth(widthOf(*pen));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takePendingStatus();
}

// The pen's own dash offset is not sent: dashes start at each figure's
// start. An array the printer would refuse (a negative length, or nothing
// but zeros) draws solid.
WORD GPostScript::handleDashedPen(GDashedPen* pen) {
    enterDeviceMode();
    const SHORT* dashes = pen->dashes();
    const int count = dashes ? std::max(pen->dashCount(), 0) : 0;
    const bool negative = std::any_of(dashes, dashes + count, [](SHORT d) { return d < 0; });
    const bool someLength = std::any_of(dashes, dashes + count, [](SHORT d) { return d > 0; });
    if (negative || !someLength)
        sendDash({});
    else
        sendDash(std::vector<SHORT>(dashes, dashes + count));
    sendLineWidth(widthOf(*pen));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleNoPen(GNoPen* pen) {
    enterDeviceMode();
    sendNullPen();
    pen->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleBrush(GBrush* brush) {
    enterDeviceMode();
    if (GPaint* paint = brush->paint())
        paint->dispatchAsBrush(this);
    brush->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleNoBrush(GNoBrush* brush) {
    enterDeviceMode();
    sendNullBrush();
    brush->setModified(0);
    return takePendingStatus();
}

// Grey output selects the grey colour space for the pen as for the brush:
// one operand in the RGB space would leave the stack short.
void GPostScript::sendColor(GColorPaint* paint, bool pen) {
    GColor* color = paint ? paint->color() : nullptr;
    if (!color)
        return;
    const GRGBTriple rgb = rgbTripleOf(color);
    auto& held = pen ? fHeld.pen : fHeld.brush;
    if (fColorOutput == 1) {
        sendColorSpace(1);
        if (!GPSPrinterState::changes(held, rgbPaint(rgb)))
            return;
        if (pen)
            fEmitter->penRGB(rgb.red(), rgb.green(), rgb.blue());
        else
            fEmitter->brushRGB(rgb.red(), rgb.green(), rgb.blue());
    } else {
        const BYTE grey = greyOf(rgb);
        sendColorSpace(0);
        if (!GPSPrinterState::changes(held, greyPaint(grey)))
            return;
        if (pen)
            fEmitter->penGrey(grey);
        else
            fEmitter->brushGrey(grey);
    }
}

WORD GPostScript::setPenColor(GColorPaint* paint) {
    sendColor(paint, true);
    return takePendingStatus();
}

WORD GPostScript::setBrushColor(GColorPaint* paint) {
    sendColor(paint, false);
    return takePendingStatus();
}

WORD GPostScript::setPenRasterPaint(GRasterPaint* paint) {
    if (sendPattern(paint, kPenPattern)) {
        fEmitter->penPattern(kPenPattern);
        fHeld.pen.reset();
    } else {
        sendNullPen();
    }
    return takePendingStatus();
}

WORD GPostScript::setBrushRasterPaint(GRasterPaint* paint) {
    if (sendPattern(paint, kBrushPattern)) {
        fEmitter->brushPattern();
        fHeld.brush.reset();
    } else {
        sendNullBrush();
    }
    return takePendingStatus();
}

// ---- line attributes ----

WORD GPostScript::handleCap(GCap* cap) {
    static constexpr LONG kLineCaps[3] = {1, 2, 0};
    enterDeviceMode();
    if (cap->cap() >= 0 && cap->cap() < 3 && GPSPrinterState::changes(fHeld.lineCap, kLineCaps[cap->cap()]))
        fEmitter->lineCap(*fHeld.lineCap);
    cap->setModified(0);
    return takePendingStatus();
}

// Join 3 (no join of its own) draws bevelled, the plainest join there is.
WORD GPostScript::handleJoint(GJoint* joint) {
    enterDeviceMode();
    if (joint->joint() >= 0 && joint->joint() < 3)
        sendLineJoin(joint->joint());
    else if (joint->joint() == 3)
        sendLineJoin(kBevelJoin);
    joint->setModified(0);
    return takePendingStatus();
}

// The limit goes rounded to a whole number from 1 up: a smaller one, or
// one that is not a number, is refused by the printer.
WORD GPostScript::handleMiterJoint(GMiterJoint* joint) {
    enterDeviceMode();
    const real limit = joint->miterLimit();
    LONG whole = 1;
    if (limit >= kLargestMiterLimit)
        whole = kLargestMiterLimit;
    else if (limit >= 1.0f)
        whole = realToLong(limit + 0.5f);  // exact below 2^22: halves round up
    if (GPSPrinterState::changes(fHeld.miterLimit, whole))
        fEmitter->miterLimit(whole);
    sendLineJoin(0);
    joint->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleFillMode(GFillMode* mode) {
    enterDeviceMode();
    if ((mode->fillRule() == 0 || mode->fillRule() == 1) &&
        GPSPrinterState::changes(fHeld.fillRule, LONG{mode->fillRule() == 0 ? 1 : 0}))
        fEmitter->fillRule(*fHeld.fillRule);
    mode->setModified(0);
    return takePendingStatus();
}

// ---- clipping ----

WORD GPostScript::handleClipToPage(GClipToPage* clip) {
    enterDeviceMode();
    if (GPSPrinterState::changes(fHeld.clip, GPSPrinterState::Clip{}))
        fEmitter->initClip();
    clip->setModified(0);
    return takePendingStatus();
}

// The clip's path is built as a path of its own and never painted.
WORD GPostScript::handleClipToPath(GClipToPath* clip) {
    enterDeviceMode();
    setBuildingClipPath(1);
    sendClipRule(*clip);
    if (GPathGraphic* path = clip->path())
        path->dispatchTo(this);
    else
        fEmitter->newPath();
    fEmitter->clipPath(postScriptAttributesRegionOf(*clip));
    fHeld.clip.reset();
    setBuildingClipPath(0);
    clip->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleClipToRectangle(GClipToRectangle* clip) {
    enterDeviceMode();
    sendClipRule(*clip);
    GRect rectangle;
    if (clip->rectangleCount() == 1) {
        clip->rectangleAt(0, rectangle);
        sendClipRectangle(rectangle, postScriptAttributesRegionOf(*clip));
    } else if (clip->rectangleCount() > 1) {
        fHeld.clip.reset();
        fEmitter->newPath();
        for (DWORD i = 0; i < clip->rectangleCount(); ++i) {
            clip->rectangleAt(i, rectangle);
            fEmitter->rectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, 0);
        }
        fEmitter->clipPath(postScriptAttributesRegionOf(*clip));
    }
    clip->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleClipToSingleRectangle(GClipToSingleRectangle* clip) {
    enterDeviceMode();
    sendClipRule(*clip);
    sendClipRectangle(clip->rectangle(), postScriptAttributesRegionOf(*clip));
    clip->setModified(0);
    return takePendingStatus();
}

// ---- raster operation and transform ----

WORD GPostScript::handleRasterOperation(GRasterOperation* operation) {
    if (operation->ropKind() == 1) {
        const WORD code = operation->rop();
        if (GPSPrinterState::changes(fHeld.rop, LONG{code & 0xFF}))
            fEmitter->rop(*fHeld.rop);
        if (GPSPrinterState::changes(fHeld.transparency, LONG{code >= kPostScriptAttributesTransparentFirst && code <= kPostScriptAttributesTransparentLast}))
            fEmitter->transparency(*fHeld.transparency);
    }
    operation->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleTransform(GTransformAttribute* transform) {
    if (isInPage()) {
        enterDeviceMode();
        writeTransform(*transform, true);
        fPlacement.emplace(*transform);
    }
    transform->setModified(0);
    return takePendingStatus();
}

void GPostScript::writeTransform(const GTransformAttribute& transform, bool withScale) {
    DriverPlacement placement;
    transform.offset(placement.offset);
    transform.scale(placement.scale);
    placement.rotation = transform.rotation();
    writePlacement(placement, withScale);
}

// Set whole from the default space, so that a space written twice is the
// same space to the last bit.
void GPostScript::writePlacement(const DriverPlacement& placement, bool withScale) {
    fHeld.forgetClip();
    fEmitter->pageTransform(fPageState != nullptr);
    fEmitter->translate(placement.offset.x, placement.offset.y);
    fEmitter->rotate(-real(placement.rotation));
    if (withScale)
        fEmitter->scale(usableScale(placement.scale.x), usableScale(placement.scale.y));
    fInDriverSpace = true;
}

void GPostScript::writeDriverSpace() {
    writePlacement(driverPlacement(), true);
}

// Inside a form's file the default space is the one the file starts in,
// wherever the form is placed.
void GPostScript::writeDefaultSpace() {
    fHeld.forgetClip();
    if (fPageState)
        fEmitter->formSpace();
    else
        fEmitter->defaultSpace();
    fInDriverSpace = false;
}

GPostScript::DriverPlacement GPostScript::driverPlacement() const {
    DriverPlacement placement;
    if (fPlacement) {
        fPlacement->offset(placement.offset);
        fPlacement->scale(placement.scale);
        placement.rotation = fPlacement->rotation();
    } else {
        const GShortPair origin = fCurrentMedia->printableOrigin();
        placement.offset = {origin.x, origin.y};
    }
    return placement;
}

// ---- attributes with nothing to send ----

WORD GPostScript::handleColorMap(GColorMap* map) {
    enterDeviceMode();
    map->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleHalftone(GHalftone* halftone) {
    enterDeviceMode();
    halftone->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleStringAttribute(GStringAttribute* attribute) {
    attribute->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleRangeAttribute(GRangeAttribute* attribute) {
    attribute->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleEnumAttribute(GEnumAttribute* enumeration) {
    auto choices = enumeration->createIterator();
    while (choices->advance())
        if (GAttribute* choice = asAttribute(choices->current()))
            choice->setModified(0);
    enumeration->setModified(0);
    return takePendingStatus();
}
