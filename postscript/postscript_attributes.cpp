// The PostScript writer's drawing state: pens, brushes and their paints,
// line attributes, clipping, the raster operation and the page transform.
// Every attribute handler marks its attribute handled once it is sent.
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

constexpr WORD kTransparentFirst = 0xA000;
constexpr WORD kTransparentLast = 0xAFFF;
constexpr int kBrushPattern = 1;
constexpr int kPenPattern = 2;
constexpr LONG kBevelJoin = 2;
constexpr LONG kLargestMiterLimit = 32767;
const real kSmallestScale(0.0001f);
const real kLargestScale(64.0f);

// The clip's fill rule as the procedures' clip rule: 1 non-zero winding,
// 0 even-odd; an unset rule sends nothing.
void sendClipRule(GPSEmitter& emitter, const GClip& clip) {
    if (clip.fillRule() == 0 || clip.fillRule() == 1)
        emitter.clipRule(clip.fillRule() != 0 ? 1 : 0);
}

LONG regionOf(const GClip& clip) {
    return clip.region() == 1 ? 1 : 0;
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

}  // namespace

BYTE GPostScript::greyOf(GColorPaint* paint, bool& hasColor) const {
    GColor* color = paint ? paint->color() : nullptr;
    hasColor = color != nullptr;
    if (!color)
        return 0;
    const GRGBColor rgb = color->toRGBColor();
    const GGreyFunction convert = renderDevice() ? renderDevice()->grayConversion() : greyFixed;
    return convert(rgb.red(), rgb.green(), rgb.blue());
}

// ---- pens and brushes ----

WORD GPostScript::handlePen(GPen* pen) {
    setOutputMode(kDeviceMode);
    fEmitter->solidDash();
    fEmitter->lineWidth(widthOf(*pen));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takePendingStatus();
}

// The pen's own dash offset is not sent: dashes start at each figure's
// start. An array the printer would refuse (a negative length, or nothing
// but zeros) draws solid.
WORD GPostScript::handleDashedPen(GDashedPen* pen) {
    setOutputMode(kDeviceMode);
    const SHORT* dashes = pen->dashes();
    const int count = dashes ? std::max(pen->dashCount(), 0) : 0;
    const bool negative = std::any_of(dashes, dashes + count, [](SHORT d) { return d < 0; });
    const bool someLength = std::any_of(dashes, dashes + count, [](SHORT d) { return d > 0; });
    if (negative || !someLength)
        fEmitter->solidDash();
    else
        fEmitter->dash(dashes, static_cast<size_t>(count));
    fEmitter->lineWidth(widthOf(*pen));
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    pen->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleNoPen(GNoPen* pen) {
    setOutputMode(kDeviceMode);
    fEmitter->nullPen();
    pen->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleBrush(GBrush* brush) {
    setOutputMode(kDeviceMode);
    if (GPaint* paint = brush->paint())
        paint->dispatchAsBrush(this);
    brush->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleNoBrush(GNoBrush* brush) {
    setOutputMode(kDeviceMode);
    fEmitter->nullBrush();
    brush->setModified(0);
    return takePendingStatus();
}

// Grey output selects the grey colour space for the pen as for the brush:
// one operand in the RGB space would leave the stack short.
WORD GPostScript::setPenColor(GColorPaint* paint) {
    bool hasColor = false;
    const BYTE grey = greyOf(paint, hasColor);
    if (!hasColor)
        return takePendingStatus();
    if (fColorOutput == 1) {
        const GRGBColor rgb = paint->color()->toRGBColor();
        fEmitter->colorSpace(1);
        fEmitter->penRGB(rgb.red(), rgb.green(), rgb.blue());
    } else {
        fEmitter->colorSpace(0);
        fEmitter->penGrey(grey);
    }
    return takePendingStatus();
}

WORD GPostScript::setBrushColor(GColorPaint* paint) {
    bool hasColor = false;
    const BYTE grey = greyOf(paint, hasColor);
    if (!hasColor)
        return takePendingStatus();
    if (fColorOutput == 1) {
        const GRGBColor rgb = paint->color()->toRGBColor();
        fEmitter->colorSpace(1);
        fEmitter->brushRGB(rgb.red(), rgb.green(), rgb.blue());
    } else {
        fEmitter->colorSpace(0);
        fEmitter->brushGrey(grey);
    }
    return takePendingStatus();
}

WORD GPostScript::setPenRasterPaint(GRasterPaint* paint) {
    if (sendPattern(paint, kPenPattern))
        fEmitter->penPattern(kPenPattern);
    else
        fEmitter->nullPen();
    return takePendingStatus();
}

WORD GPostScript::setBrushRasterPaint(GRasterPaint* paint) {
    if (sendPattern(paint, kBrushPattern))
        fEmitter->brushPattern();
    else
        fEmitter->nullBrush();
    return takePendingStatus();
}

// ---- line attributes ----

WORD GPostScript::handleCap(GCap* cap) {
    static constexpr LONG kLineCaps[3] = {1, 2, 0};
    setOutputMode(kDeviceMode);
    if (cap->cap() >= 0 && cap->cap() < 3)
        fEmitter->lineCap(kLineCaps[cap->cap()]);
    cap->setModified(0);
    return takePendingStatus();
}

// Join 3 (no join of its own) draws bevelled, the plainest join there is.
WORD GPostScript::handleJoint(GJoint* joint) {
    setOutputMode(kDeviceMode);
    if (joint->joint() >= 0 && joint->joint() < 3)
        fEmitter->lineJoin(joint->joint());
    else if (joint->joint() == 3)
        fEmitter->lineJoin(kBevelJoin);
    joint->setModified(0);
    return takePendingStatus();
}

// The limit goes rounded to a whole number from 1 up: a smaller one, or
// one that is not a number, is refused by the printer.
WORD GPostScript::handleMiterJoint(GMiterJoint* joint) {
    setOutputMode(kDeviceMode);
    const real limit = joint->miterLimit();
    LONG whole = 1;
    if (limit >= kLargestMiterLimit)
        whole = kLargestMiterLimit;
    else if (limit >= 1.0f)
        whole = realToLong(limit + 0.5f);  // exact below 2^22: halves round up
    fEmitter->miterLimit(whole);
    fEmitter->lineJoin(0);
    joint->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleFillMode(GFillMode* mode) {
    setOutputMode(kDeviceMode);
    if (mode->fillRule() == 0)
        fEmitter->fillRule(1);
    else if (mode->fillRule() == 1)
        fEmitter->fillRule(0);
    mode->setModified(0);
    return takePendingStatus();
}

// ---- clipping ----

WORD GPostScript::handleClipToPage(GClipToPage* clip) {
    setOutputMode(kDeviceMode);
    fEmitter->initClip();
    clip->setModified(0);
    return takePendingStatus();
}

// The clip's path is built as a path of its own and never painted.
WORD GPostScript::handleClipToPath(GClipToPath* clip) {
    setOutputMode(kDeviceMode);
    setBuildingClipPath(1);
    sendClipRule(*fEmitter, *clip);
    if (GPathGraphic* path = clip->path())
        path->dispatchTo(this);
    else
        fEmitter->newPath();
    fEmitter->clipPath(regionOf(*clip));
    setBuildingClipPath(0);
    clip->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleClipToRectangle(GClipToRectangle* clip) {
    setOutputMode(kDeviceMode);
    sendClipRule(*fEmitter, *clip);
    GRect rectangle;
    if (clip->rectangleCount() == 1) {
        clip->rectangleAt(0, rectangle);
        fEmitter->clipRectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, regionOf(*clip));
    } else if (clip->rectangleCount() > 1) {
        fEmitter->newPath();
        for (DWORD i = 0; i < clip->rectangleCount(); ++i) {
            clip->rectangleAt(i, rectangle);
            fEmitter->rectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, 0);
        }
        fEmitter->clipPath(regionOf(*clip));
    }
    clip->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleClipToSingleRectangle(GClipToSingleRectangle* clip) {
    setOutputMode(kDeviceMode);
    sendClipRule(*fEmitter, *clip);
    const GRect rectangle = clip->rectangle();
    fEmitter->clipRectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, regionOf(*clip));
    clip->setModified(0);
    return takePendingStatus();
}

// ---- raster operation and transform ----

WORD GPostScript::handleRasterOperation(GRasterOperation* operation) {
    if (operation->ropKind() == 1) {
        const WORD code = operation->rop();
        fEmitter->rop(code & 0xFF);
        fEmitter->transparency(code >= kTransparentFirst && code <= kTransparentLast ? 1 : 0);
    }
    operation->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleTransform(GTransformAttribute* transform) {
    if (isInPage()) {
        setOutputMode(kDeviceMode);
        writeTransform(*transform, true);
        fPlacement.emplace(*transform);
        fInDriverSpace = true;
    }
    transform->setModified(0);
    return takePendingStatus();
}

void GPostScript::writeTransform(const GTransformAttribute& transform, bool withScale) {
    GPoint offset;
    GScaleFactors scale;
    transform.offset(offset);
    transform.scale(scale);
    fEmitter->pageTransform();
    fEmitter->translate(offset.x, offset.y);
    fEmitter->rotate(-real(transform.rotation()));
    if (withScale)
        fEmitter->scale(usableScale(scale.x), usableScale(scale.y));
}

// From the default space to the device space the page's placement (or,
// before one was written, the printable area's corner) makes; relative, so
// that inside a form's file it follows where the form is placed.
void GPostScript::enterDriverSpace() {
    const DriverPlacement placement = driverPlacement();
    fEmitter->scale(real(72) / xDpi(), real(-72) / yDpi());
    fEmitter->translate(placement.offset.x, static_cast<SHORT>(placement.offset.y - fCurrentMedia->size().y));
    if (placement.rotation != 0)
        fEmitter->rotate(-real(placement.rotation));
    if (!(placement.scale == GScaleFactors{}))
        fEmitter->scale(usableScale(placement.scale.x), usableScale(placement.scale.y));
    fInDriverSpace = true;
}

// The steps of enterDriverSpace undone, last first.
void GPostScript::leaveDriverSpace() {
    const DriverPlacement placement = driverPlacement();
    if (!(placement.scale == GScaleFactors{}))
        fEmitter->scale(real(1) / usableScale(placement.scale.x), real(1) / usableScale(placement.scale.y));
    if (placement.rotation != 0)
        fEmitter->rotate(real(placement.rotation));
    fEmitter->translate(static_cast<SHORT>(-placement.offset.x),
                        static_cast<SHORT>(fCurrentMedia->size().y - placement.offset.y));
    fEmitter->scale(xDpi() * real(1.0f / 72.0f), yDpi() * real(-1.0f / 72.0f));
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
    setOutputMode(kDeviceMode);
    map->setModified(0);
    return takePendingStatus();
}

WORD GPostScript::handleHalftone(GHalftone* halftone) {
    setOutputMode(kDeviceMode);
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
