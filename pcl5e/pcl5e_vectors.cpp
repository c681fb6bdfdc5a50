// The vector output of the PCL 5e writer: every figure, the pen and line
// attributes, the clip window and the page transform, as GL/2.
#include "framework/settings/setting_ids.h"
#include "pcl5e/pcl5e.h"

#include "framework/device/media.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/line_attributes.h"
#include "graphics/paint.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/transform_attribute.h"
#include "pcl5e/numeric_limits.h"
#include "pcl5e/pcl_buffer.h"
#include "pcl5e/pcl_number_format.h"
#include "pipeline/command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// Modes a drawing enters GL/2 with: source transparency, merge control and
// the input window; fills that cut themselves to the clip leave the window
// out.
constexpr DWORD kDrawingMask = 13;
constexpr DWORD kFillMask = 5;

constexpr int kCapabilityRectangleFill = 8;

constexpr LONG kPcl5eVectorsPen = 1;
constexpr LONG kPcl5eVectorsBrush = 2;

// Plotter units per inch (1016) times the 20000 the scale divides by.
constexpr double kScaleUnits = 20320000.0;

GPointListGraphic* asFigure(GGraphic* graphic) {
    return dynamic_cast<GPointListGraphic*>(graphic);
}

std::span<const GPoint> pointsOf(const GPointListGraphic& graphic) {
    return {graphic.pointAt(0), graphic.pointCount()};
}

}  // namespace

// ---- polygon helpers ----

void GPcl5e::closeSubpolygon() {
    if (fPolygonState & kPolygonOpen)
        sendRaw("PM1");
}

// The printer carries what is left of a fixed line type's pattern from one
// line to the next, where the engine starts every figure with a dash;
// selecting the line type again clears what is left. Inside polygon mode
// the printer keeps its own pattern for the outline.
void GPcl5e::startDashedOrInPolygon() {
    closeSubpolygon();
    if (!fDashed || (fPolygonState & kPolygonOpen))
        return;
    if (fDashesDrawn)
        sendLineType();
    fDashesDrawn = true;
}

void GPcl5e::beginPolygon(bool request) {
    if (request)
        fPolygonState |= kPolygonRequested;
    if (fPolygonState & kPolygonRequested) {
        fHeld.holdsPolygon = false;
        if (!(fPolygonState & kPolygonOpen)) {
            sendRaw("PM0");
            fPolygonState |= kPolygonOpen;
        }
        return;
    }
    const bool opaqueStroke = fPaintMode == 1 && (fPenFillKind == 0 || fPenFillKind == 2);
    setPatternTransparency(opaqueStroke ? 0 : fPatternTransparency);
    selectFill(fPenFillKind, kPcl5eVectorsPen);
}

void GPcl5e::fillAndStroke() {
    if (fPaintMode & 2) {
        selectFill(fBrushFillKind, kPcl5eVectorsBrush);
        sendNumbered("FP", fFillRule);
    }
    if (fPaintMode & 1) {
        selectFill(fPenFillKind, kPcl5eVectorsPen);
        sendRaw("EP");
    }
}

// A figure that asked for a polygon but drew nothing never opened one, so
// there is nothing to close or fill.
void GPcl5e::endPolygon(BYTE savedState) {
    if ((fPolygonState & kPolygonRequested) == (savedState & kPolygonRequested))
        return;
    if (fPolygonState & kPolygonOpen) {
        sendRaw("PM2");
        fillAndStroke();
    }
    fPolygonState = savedState;
}

// A page of lines changes the width with nearly every line, among a few
// widths, so each width's command is expanded once and then kept.
void GPcl5e::setPenWidth(LONG width) {
    if (width == fHeld.penWidth)
        return;
    enterGl2Mode(0);
    PenWidthCommand& kept = fPenWidthCommands[static_cast<size_t>(width) % fPenWidthCommands.size()];
    if (kept.width != width || kept.length == 0) {
        fEngine.setParameter('A', (width == 0 ? 1 : width) + 1);
        fEngine.setTemplate("PW%fA24/1 1000/+%F3");
        const LONG length = fEngine.expandToMemory(kept.bytes);
        kept.width = width;
        kept.length = length <= static_cast<LONG>(kept.bytes.size()) ? length : 0;
    }
    if (kept.length > 0)
        putBytes(kept.bytes.data(), kept.length);
    else
        send("PW%fA24/1 1000/+%F3", {(width == 0 ? 1 : width) + 1});
    fHeld.penWidth = width;
}

void GPcl5e::setRotation(LONG rotation) {
    if (rotation == fRotationSent)
        return;
    enterGl2Mode(0);
    send("RO%fA%A0", {rotation});
    fRotationSent = rotation;
}

// ---- the page transform ----

namespace {

GScaleFactors nonZero(GScaleFactors scale) {
    if (scale.x == 0.0f || !realIsFinite(scale.x))
        scale.x = 1.0f;
    if (scale.y == 0.0f || !realIsFinite(scale.y))
        scale.y = 1.0f;
    return scale;
}

}  // namespace

GScaleFactors GPcl5e::pageScale() {
    GScaleFactors scale;
    GPoint offset;
    LONG rotation = 0;
    transformInForce(scale, offset, rotation);
    return nonZero(scale);
}

// A drawing's bundle takes the place of the one before it in the working
// set, so a page transform carried by an earlier command is gone from the
// set while the printer still holds it: what was sent stays in force.
void GPcl5e::transformInForce(GScaleFactors& scale, GPoint& offset, LONG& rotation) {
    if (fPageTransformSent) {
        scale = fPageScale;
        offset = fPageOffset;
        rotation = fPageRotation;
    } else if (GTransformAttribute* transform = transformIn(attributesFor(setting::drawingState))) {
        transform->scale(scale);
        transform->offset(offset);
        rotation = transform->rotation();
    }
}

// In the 90 and 270 degree cases only the printable origin's x takes part,
// in both coordinates, as the printer places a turned page.
void GPcl5e::pageTransform(GScaleFactors& scale, GPoint& offset, LONG& rotation) {
    scale = GScaleFactors{};
    offset = GPoint{};
    rotation = 0;
    transformInForce(scale, offset, rotation);
    scale = nonZero(scale);
    if (!fWorkingMedia)
        return;
    const GShortPair origin = fWorkingMedia->printableOrigin();
    const GShortPair printable = fWorkingMedia->printableSize();
    const GShortPair size = fWorkingMedia->size();
    const LONG x = offset.x;
    const LONG y = offset.y;
    LONG nx = x;
    LONG ny = y;
    switch (rotation) {
    case 90: nx = size.y - y + origin.x + 1; ny = x - origin.x; break;
    case 180: nx = 2 * origin.x - x + printable.x; ny = printable.y - origin.y - y; break;
    case 270: nx = origin.x + y; ny = origin.x - x + printable.x; break;
    default: break;
    }
    offset = GPoint{clampToShort(nx), clampToShort(ny)};
}

WORD GPcl5e::handleTransform(GTransformAttribute* transform) {
    if (!isInPage())
        return takePendingError();
    GScaleFactors scale;
    GPoint offset;
    transform->scale(scale);
    transform->offset(offset);
    scale = nonZero(scale);
    const LONG rotation = transform->rotation();
    fPageTransformSent = true;
    fPageScale = scale;
    fPageOffset = offset;
    fPageRotation = rotation;

    enterPclMode(0, false);
    send("#1B&a%fA%A0P", {rotation});
    fPageScalingSent = 1;
    enterGl2Mode(0);
    const double xResolution = usableResolution(fXResolution);
    const double yResolution = usableResolution(fYResolution);
    const double sx = realToFloat(scale.x);
    const double sy = realToFloat(scale.y);
    const LONG a = truncateToLong(static_cast<float>(sx / xResolution * kScaleUnits));
    const LONG b = truncateToLong(static_cast<float>(sy / yResolution * kScaleUnits));
    GShortPair origin, printable;
    if (fWorkingMedia) {
        origin = fWorkingMedia->printableOrigin();
        printable = fWorkingMedia->printableSize();
    }
    auto anchor = [](double length, double factor) { return truncateToLong(length / factor); };
    switch (rotation) {
    case 0:
        fScaleAnchor[0] = anchor(origin.x - offset.x, sx);
        fScaleAnchor[1] = anchor(origin.y - offset.y, sy);
        break;
    case 90:
        fScaleAnchor[0] = anchor(offset.y - origin.y - printable.y, sy);
        fScaleAnchor[1] = anchor(origin.x - offset.x, sx);
        break;
    case 180:
        fScaleAnchor[0] = anchor(offset.x - origin.x - printable.x, sx);
        fScaleAnchor[1] = anchor(offset.y - origin.y - printable.y, sy);
        break;
    case 270:
        fScaleAnchor[0] = anchor(origin.y - offset.y, sy);
        fScaleAnchor[1] = anchor(offset.x - origin.x - printable.x, sx);
        break;
    default: break;
    }
    send("SC%fE%A0,%fA 20000/%F7,%fF%A0,-%fB 20000/%F7,2", {a, b, 0, 0, fScaleAnchor[0], fScaleAnchor[1]});
    setRotation(rotation);
    send("IR0,100,0,100");
    transform->setModified(0);
    return takePendingError();
}

// ---- pens and lines ----

WORD GPcl5e::handlePen(GPen* pen) {
    if (fDashed) {
        enterGl2Mode(0);
        send("LT");
        fDashed = 0;
    }
    fPaintMode |= 1;
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    setPenWidth(realToLong(real(pen->width()) * fPageScale.x));
    pen->setModified(0);
    return takePendingError();
}

// Dashes of no length at all would give the printer a pattern of length 0,
// which it refuses; such a pen draws solid.
WORD GPcl5e::handleDashedPen(GDashedPen* pen) {
    fPaintMode |= 1;
    pen->setModified(0);
    if (GPaint* paint = pen->paint())
        paint->dispatchAsPen(this);
    setPenWidth(realToLong(real(pen->width()) * fPageScale.x));
    enterGl2Mode(0);
    sendDashes(pen);
    return takePendingError();
}

void GPcl5e::sendDashes(const GDashedPen* pen) {
    LONG sum = 0;
    const int count = pen->dashes() ? pen->dashCount() : 0;
    for (int i = 0; i < count; ++i)
        sum += std::max<LONG>(pen->dashes()[i], 0);
    if (sum == 0) {
        if (fDashed)
            send("LT");
        fDashed = 0;
        return;
    }
    send("UL1");
    for (int i = 0; i < count; ++i)
        send(",%fA%A0", {std::max<LONG>(pen->dashes()[i], 0)});
    // The pattern's length is in millimetres on the paper, so it follows
    // the page's scale as the pen's width does; a length of 0 the printer
    // would ignore.
    fDashLength = std::max<LONG>(realToLong(real(sum) * fPageScale.x * 254), 1);
    sendLineType();
    fDashed = 1;
    fDashesDrawn = false;
}

void GPcl5e::sendLineType() {
    send("LT1,%fA10B*/%F4,1", {fDashLength, usableResolution((LONG{fXResolution} + fYResolution) / 2)});
}

WORD GPcl5e::handleNoPen(GNoPen* pen) {
    fPaintMode &= ~DWORD{1};
    pen->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleBrush(GBrush* brush) {
    fPaintMode |= 2;
    if (GPaint* paint = brush->paint())
        paint->dispatchAsBrush(this);
    brush->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleNoBrush(GNoBrush* brush) {
    fPaintMode &= ~DWORD{2};
    brush->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleFillMode(GFillMode* mode) {
    if (mode->fillRule() == 0 || mode->fillRule() == 1)
        fFillRule = static_cast<BYTE>(mode->fillRule());
    mode->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleCap(GCap* cap) {
    static constexpr LONG kCaps[] = {4, 2, 1};  // round, square, butt
    if (cap->cap() >= 0 && cap->cap() < 3 && kCaps[cap->cap()] != fHeld.cap) {
        enterGl2Mode(0);
        send("LA1,%fA%A0", {kCaps[cap->cap()]});
        fHeld.cap = kCaps[cap->cap()];
    }
    cap->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleJoint(GJoint* joint) {
    static constexpr LONG kJoints[] = {1, 4, 5, 6};  // miter, round, bevel, default
    if (joint->joint() >= 0 && joint->joint() < 4 && kJoints[joint->joint()] != fHeld.joint) {
        enterGl2Mode(0);
        send("LA2,%fA%A0", {kJoints[joint->joint()]});
        fHeld.joint = kJoints[joint->joint()];
    }
    joint->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleMiterJoint(GMiterJoint* joint) {
    enterGl2Mode(0);
    send("LA2,1,3,%fA%A0", {realToLong(joint->miterLimit())});
    fHeld.joint = -1;  // the limit is not remembered, so a later joint goes out again
    joint->setModified(0);
    return takePendingError();
}

// ---- clipping ----

WORD GPcl5e::handleClipToPage(GClipToPage* clip) {
    fClipMode = 0;
    fPendingGl2 |= kPendingInputWindow;
    clip->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleClipToRectangle(GClipToRectangle* clip) {
    fClipRectangles.clear();
    if (clip->rectangleCount() < 2) {
        GRect rectangle;
        clip->rectangleAt(0, rectangle);
        fClipMode = 1;
        fClipRect[0] = rectangle.left;
        fClipRect[1] = rectangle.top;
        fClipRect[2] = rectangle.right;
        fClipRect[3] = rectangle.bottom;
    } else {
        fClipMode = 2;
        for (DWORD i = 0; i < clip->rectangleCount(); ++i) {
            GRect rectangle;
            fClipRectangles.push_back(clip->rectangleAt(i, rectangle));
        }
    }
    fPendingGl2 |= kPendingInputWindow;
    clip->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleClipToSingleRectangle(GClipToSingleRectangle* clip) {
    const GRect& rectangle = clip->rectangle();
    fClipMode = 1;
    fClipRect[0] = rectangle.left;
    fClipRect[1] = rectangle.top;
    fClipRect[2] = rectangle.right;
    fClipRect[3] = rectangle.bottom;
    fPendingGl2 |= kPendingInputWindow;
    clip->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleClipToPath(GClipToPath* clip) {
    clip->setModified(0);
    return takePendingError();
}

// Edge to edge: a window reaching into the right margin is widened to the
// printable width plus the left margin, where the printer's page ends.
LONG GPcl5e::inputWindowRight() const {
    const LONG right = fClipRect[2];
    if (!fEdgeToEdge || !fWorkingMedia)
        return right;
    const LONG printableWidth = fWorkingMedia->printableSize().x;
    const LONG originX = fWorkingMedia->printableOrigin().x;
    const LONG pageWidth = fWorkingMedia->size().x;
    if (printableWidth <= right && right <= printableWidth + originX && pageWidth - originX >= printableWidth + originX)
        return printableWidth + originX;
    return right;
}

// ---- arcs and ellipses ----

size_t GPcl5e::arcPoints(GGraphic* graphic) {
    GPointListGraphic* figure = asFigure(graphic);
    if (!figure)
        return 0;
    return ellipseArcPoints(figure->boundingBox(), *figure->startPoint(), *figure->endPoint(),
                            figure->arcDirection(), fArcPoints);
}

void GPcl5e::sendMove(const char* text, LONG x, LONG y) {
    send(text, {x, y});
}

namespace {

// Writes the offset of `point` from `pen`, which moves there; answers the
// position behind.
// Inlined into sendOffsets, with encodeOffsets and pclPutEncodedShort: 0.22 M (0.9 %) of the PCL 5e vectors page.
__attribute__((always_inline)) inline BYTE* encodeOffset(BYTE* out, const GPoint& point, GArcPoint& pen, bool sevenBit) {
    const LONG dx = point.x - pen.x;
    const LONG dy = point.y - pen.y;
    pen = {point.x, point.y};
    if (!sevenBit && pclIsShortEncoded(dx) && pclIsShortEncoded(dy))
        return pclPutEncodedShort(dy, pclPutEncodedShort(dx, out));
    return pclPutEncodedWhole(dy, sevenBit, pclPutEncodedWhole(dx, sevenBit, out));
}

__attribute__((always_inline)) inline BYTE* encodeOffsets(BYTE* out, std::span<const GPoint> points, GArcPoint& from, bool sevenBit) {
    GArcPoint pen = from;
    for (const GPoint& point : points)
        out = encodeOffset(out, point, pen, sevenBit);
    from = pen;
    return out;
}

// One copy of a length known where the text is a constant: a store or two.
BYTE* copyText(BYTE* out, std::string_view text) {
    if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

// Encoded numbers go straight to the buffer, a figure in one write: a page
// of figures sends tens of thousands, all in the one format the template
// engine would parse anew for each. The engine's expression works in single
// precision, so each number is handed over as it would be. The figure is
// `head`, the offsets of `lead` (when given) and of `points`, each from the
// point before and the first from `from`, which ends at the last, and
// `tail`.
// Inlined: 0.61 M (2.5 %) of the PCL 5e vectors page.
__attribute__((always_inline)) inline void GPcl5e::sendOffsets(std::string_view head, const GPoint* lead,
                                                               std::span<const GPoint> points, std::string_view tail,
                                                               GArcPoint& from) {
    const bool sevenBit = fEngine.sevenBit() != FALSE;
    const size_t most = head.size() + tail.size() + (points.size() + 1) * 2 * kPclMaxEncodedBytes;
    if (most > static_cast<size_t>(kBufferSize) || !pclBufferHasRoom(fBuffer, static_cast<LONG>(most))) {
        sendOffsetsInPieces(head, lead, points, tail, from);
        return;
    }
    BYTE* start = fBuffer->writePosition;
    BYTE* at = copyText(start, head);
    if (lead)
        at = encodeOffset(at, *lead, from, sevenBit);
    at = copyText(encodeOffsets(at, points, from, sevenBit), tail);
    pclBufferCommit(fBuffer, static_cast<LONG>(at - start));
}

// Near the buffer's end, or for a figure larger than it, the bytes go
// through a piece of scratch room at a time.
void GPcl5e::sendOffsetsInPieces(std::string_view head, const GPoint* lead, std::span<const GPoint> points,
                                 std::string_view tail, GArcPoint& from) {
    const bool sevenBit = fEngine.sevenBit() != FALSE;
    constexpr size_t kPointsAPiece = 64;
    std::array<BYTE, (kPointsAPiece + 1) * 2 * kPclMaxEncodedBytes> bytes;
    sendRaw(head);
    size_t done = 0;
    do {
        const auto piece = points.subspan(done, std::min(points.size() - done, kPointsAPiece));
        BYTE* at = lead && done == 0 ? encodeOffset(bytes.data(), *lead, from, sevenBit) : bytes.data();
        at = encodeOffsets(at, piece, from, sevenBit);
        putBytes(bytes.data(), static_cast<LONG>(at - bytes.data()));
        done += piece.size();
    } while (done < points.size());
    sendRaw(tail);
}

// A pen-up move to an absolute position, as an encoded polyline of its own.
void GPcl5e::sendMoveTo(const GPoint& point) {
    GArcPoint origin;
    sendOffsets("PE=<", &point, {}, ";", origin);
}

// Points [first, count) as "x,y," with the last one unterminated.
void GPcl5e::sendPoints(size_t first, size_t count) {
    for (size_t i = first; i < count; ++i)
        send(i + 1 < count ? "%fA%A0,%fB%A0," : "%fA%A0,%fB%A0", {fArcPoints[i].x, fArcPoints[i].y});
}

BYTE GPcl5e::beginArcRun(size_t count, bool fillable) {
    startFigure();
    sendMove("PU%fA%A0,%fB%A0", fArcPoints[0].x, fArcPoints[0].y);
    const BYTE saved = fPolygonState;
    beginPolygon(fillable);
    send("PDBZ");
    sendPoints(1, count);
    return saved;
}

WORD GPcl5e::drawArc(GGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    const size_t count = arcPoints(graphic);
    if (count == 0)
        return takePendingError();
    const BYTE saved = beginArcRun(count, false);
    endPolygon(saved);
    fPenPosition = fArcPoints[count - 1];
    return takePendingError();
}

WORD GPcl5e::drawChord(GGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    const size_t count = arcPoints(graphic);
    if (count == 0)
        return takePendingError();
    const BYTE saved = beginArcRun(count, true);
    sendMove("PD%fA%A0,%fB%A0", fArcPoints[0].x, fArcPoints[0].y);
    endPolygon(saved);
    fPenPosition = fArcPoints[0];
    return takePendingError();
}

WORD GPcl5e::handleEllipseGraphic(GEllipseGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    const GRect box = graphic->boundingBox();
    const GPoint top{static_cast<SHORT>((LONG{box.left} + box.right) / 2), box.top};
    const size_t count = ellipseArcPoints(box, top, top, graphic->arcDirection(), fArcPoints);
    const BYTE saved = beginArcRun(count, true);
    endPolygon(saved);
    fPenPosition = fArcPoints[count - 1];
    return takePendingError();
}

WORD GPcl5e::drawPie(GGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    GPointListGraphic* figure = asFigure(graphic);
    const size_t count = arcPoints(graphic);
    if (count == 0)
        return takePendingError();
    const GRect box = figure->boundingBox();
    const GArcPoint centre{(LONG{box.left} + box.right) / 2, (LONG{box.top} + box.bottom) / 2};
    startFigure();
    sendMove("PU%fA%A0,%fB%A0", centre.x, centre.y);
    const BYTE saved = fPolygonState;
    beginPolygon(true);
    sendMove("PD%fA%A0,%fB%A0PD", fArcPoints[0].x, fArcPoints[0].y);
    send("BZ");
    sendPoints(1, count);
    sendMove("PD%fA%A0,%fB%A0", centre.x, centre.y);
    endPolygon(saved);
    fPenPosition = centre;
    return takePendingError();
}

WORD GPcl5e::drawRoundRectangle(GGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    GPointListGraphic* figure = asFigure(graphic);
    if (!figure)
        return takePendingError();
    const GRect box = figure->boundingBox();
    const GPoint corner = *figure->cornerSize();
    const LONG e = corner.x / 2;
    const LONG f = corner.y / 2;
    startFigure();
    send("PU%fAE+%A0,%fB%A0", {box.left, box.top, box.right, box.bottom, e, f});
    const BYTE saved = fPolygonState;
    beginPolygon(true);
    if (corner.x == corner.y)
        send("PD%fCE-%A0,%fB%A0AA%fCE-%A0,%fBF+%A0,90PD%fC%A0,%fDF-%A0AA%fCE-%A0,%fDF-%A0,90PD%fAE+%A0,%fD%A0"
             "AA%fAE+%A0,%fDF-%A0,90PD%fA%A0,%fBF+%A0AA%fAE+%A0,%fBF+%A0,90PD%fCE-%A0,%fB%A0",
             {box.left, box.top, box.right, box.bottom, e, f});
    else
        send("PD%fCE-%A0,%fB%A0BZ%fCE0.46*-%A0,%fB%A0,%fC%A0,%fBF0.46*+%A0,%fC%A0,%fBF+%A0PD%fC%A0,%fDF-%A0"
             "BZ%fC%A0,%fDF0.46*-%A0,%fCE0.46*-%A0,%fD%A0,%fCE-%A0,%fD%A0PD%fAE+%A0,%fD%A0BZ%fAE0.46*+%A0,"
             "%fD%A0,%fA%A0,%fDF0.46*-%A0,%fA%A0,%fDF-%A0PD%fA%A0,%fBF+%A0BZ%fA%A0,%fBF0.46*+%A0,"
             "%fAE0.46*+%A0,%fB%A0,%fAE+%A0,%fB%A0PD%fCE-%A0,%fB%A0",
             {box.left, box.top, box.right, box.bottom, e, f});
    endPolygon(saved);
    fPenPosition = {box.left, box.top};
    return takePendingError();
}

// ---- paths, curves and lines ----

WORD GPcl5e::handlePathGraphic(GPathGraphic* path) {
    enterGl2Mode(kDrawingMask);
    const BYTE saved = fPolygonState;
    if ((fPaintMode & 2) || path->isClosed())
        fPolygonState |= kPolygonRequested;
    ++fPathDepth;
    path->forEachPart([this](GGraphic* part) { part->dispatchTo(this); });
    --fPathDepth;
    endPolygon(saved);
    return takePendingError();
}

WORD GPcl5e::handlePolyBezierGraphic(GPolyBezierGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    if (graphic->pointCount() == 0)
        return takePendingError();
    const GPoint start = *graphic->startPoint();
    startFigure();
    sendMove("PU%fA%A0,%fB%A0", start.x, start.y);
    const BYTE saved = fPolygonState;
    beginPolygon(graphic->inPolygon() != 0);
    fPenPosition = {start.x, start.y};
    ++fPathDepth;
    bezierTo(*graphic);
    --fPathDepth;
    endPolygon(saved);
    return takePendingError();
}

WORD GPcl5e::handlePolyBezierToGraphic(GPolyBezierToGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    bezierTo(*graphic);
    return takePendingError();
}

void GPcl5e::bezierTo(const GPointListGraphic& graphic) {
    const DWORD count = graphic.bezierCount() * 3;
    if (count == 0)
        return;
    const BYTE saved = fPolygonState;
    beginPolygon(false);
    send("PDBZ");
    for (DWORD i = 0; i < count; ++i) {
        const GPoint* point = graphic.pointAt(i);
        send(i + 1 < count ? "%fA%A0,%fB%A0," : "%fA%A0,%fB%A0", {point->x, point->y});
    }
    endPolygon(saved);
    const GPoint* last = graphic.pointAt(count - 1);
    fPenPosition = {last->x, last->y};
}

WORD GPcl5e::handlePolyLineGraphic(GPolyLineGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    const GPoint start = *graphic->startPoint();
    startFigure();
    if (!(fPolygonState & kPolygonRequested) && graphic->pointCount() > 0) {
        // A stroke takes its pen before the move, so the move and the lines
        // go as one encoded polyline; in a polygon the move must come first.
        beginPolygon(false);
        GArcPoint pen;
        sendOffsets("PE=<", &start, pointsOf(*graphic), ";", pen);
        fPenPosition = pen;
        return takePendingError();
    }
    sendMoveTo(start);
    fPenPosition = {start.x, start.y};
    ++fPathDepth;
    polyLineTo(*graphic);
    --fPathDepth;
    return takePendingError();
}

WORD GPcl5e::handlePolyLineToGraphic(GPolyLineToGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    polyLineTo(*graphic);
    return takePendingError();
}

// Each point goes as its offset from the one before, which the encoded form
// keeps short.
void GPcl5e::polyLineTo(const GPointListGraphic& graphic) {
    const DWORD count = graphic.pointCount();
    if (count == 0)
        return;
    const BYTE saved = fPolygonState;
    beginPolygon(false);
    sendOffsets("PE", nullptr, pointsOf(graphic), ";", fPenPosition);
    endPolygon(saved);
}

bool GPcl5e::isRememberedPolygon(const GPolygonGraphic& polygon) const {
    if (!fHeld.holdsPolygon || (fPolygonState & kPolygonRequested) ||
        fHeld.polygon.size() != polygon.pointCount())
        return false;
    for (DWORD i = 0; i < polygon.pointCount(); ++i) {
        if (!(*polygon.pointAt(i) == fHeld.polygon[i]))
            return false;
    }
    return true;
}

void GPcl5e::rememberPolygon(const GPolygonGraphic& polygon) {
    fHeld.polygon.assign(polygon.pointAt(0), polygon.pointAt(0) + polygon.pointCount());
    fHeld.holdsPolygon = true;
}

WORD GPcl5e::handlePolygonGraphic(GPolygonGraphic* polygon) {
    enterGl2Mode(kDrawingMask);
    if (isRememberedPolygon(*polygon)) {
        fillAndStroke();
        return takePendingError();
    }
    const DWORD count = polygon->pointCount();
    if (count == 0)
        return takePendingError();
    const bool outsidePath = !(fPolygonState & kPolygonRequested);
    const GPoint first = *polygon->pointAt(0);
    startFigure();
    sendMoveTo(first);
    fPenPosition = {first.x, first.y};
    const BYTE saved = fPolygonState;
    beginPolygon(true);
    sendOffsets("PE", nullptr, pointsOf(*polygon), {}, fPenPosition);
    // The way back closes the outline; the pen stays at the last point.
    GArcPoint last = fPenPosition;
    sendOffsets({}, &first, {}, ";", last);
    endPolygon(saved);
    if (outsidePath)
        rememberPolygon(*polygon);
    return takePendingError();
}

// ---- rectangles ----

WORD GPcl5e::handleRectangleGraphic(GRectangleGraphic* graphic) {
    enterGl2Mode(kDrawingMask);
    if (fClipMode == 2 && fClipRectangles.size() > 1) {
        for (const GRect& rectangle : fClipRectangles) {
            drawRectangle(rectangle);
            if (writeError())
                break;
        }
    } else {
        drawRectangle(graphic->boundingBox());
    }
    return takePendingError();
}

void GPcl5e::drawRectangle(const GRect& rectangle) {
    fPenPosition = {rectangle.left, rectangle.top};
    if (rectangle.left == rectangle.right || rectangle.top == rectangle.bottom)
        return;
    if (isInPath() || (fPaintMode & 1)) {
        startFigure();
        sendMoveTo(GPoint{rectangle.left, rectangle.top});
        const BYTE saved = fPolygonState;
        beginPolygon(true);
        send("PE%fC%G0%f0%G0%f0%G0%fD%G0%f0C-%G0%f0%G0%f0%G0%f0D-%G0;",
             {0, 0, LONG{rectangle.right} - rectangle.left, LONG{rectangle.bottom} - rectangle.top});
        endPolygon(saved);
    } else if (fPaintMode == 2) {
        fillRectangle(rectangle);
    }
}

// A filled rectangle is cut to the clip here, so the input window is taken
// away for it and sent again with the next drawing that needs it.
void GPcl5e::fillRectangle(GRect rectangle) {
    if (fClipMode == 1) {
        rectangle = rectangle.intersection(GRect{fClipRect[0], fClipRect[1], fClipRect[2], fClipRect[3]});
        if (rectangle.isEmpty())
            return;
    }
    enterGl2Mode(kFillMask);
    selectFill(fBrushFillKind, kPcl5eVectorsBrush);
    const bool removeWindow = fHeld.clipMode == 1;
    if (removeWindow) {
        if (fClipMode == 1)
            fPendingGl2 |= kPendingInputWindow;
        else
            fPendingGl2 &= ~kPendingInputWindow;
        fHeld.clipMode = 0;
    }
    const std::initializer_list<LONG> values = {rectangle.left, rectangle.top,
                                                LONG{rectangle.right} - rectangle.left,
                                                LONG{rectangle.bottom} - rectangle.top};
    if (hasCapability(kCapabilityRectangleFill)) {
        send(removeWindow ? "IWPU%fA%A0,%fB%A0RQ%fC%A0,%fD%A0" : "PU%fA%A0,%fB%A0RQ%fC%A0,%fD%A0", values);
        return;
    }
    fHeld.holdsPolygon = false;
    send(removeWindow ? "IWPU%fA%A0,%fB%A0RR%fC%A0,%fD%F1" : "PU%fA%A0,%fB%A0RR%fC%A0,%fD%F1", values);
}

// ---- scanlines ----

WORD GPcl5e::beginScanlines(GGraphic*) {
    fScanlineBlock = 1;
    enterGl2Mode(kFillMask);
    selectFill(fBrushFillKind, kPcl5eVectorsBrush);
    return takePendingError();
}

// A scanline graphic holds its row in the first point's y and one run per
// further point, from x to y.
WORD GPcl5e::writeScanline(GGraphic* graphic) {
    GPointListGraphic* line = asFigure(graphic);
    if (!line || line->pointCount() == 0)
        return takePendingError();
    const LONG y = line->pointAt(0)->y;
    if (fClipMode == 1 && (y < fClipRect[1] || y > fClipRect[3]))
        return takePendingError();
    enterGl2Mode(0);
    setPatternTransparency(fBrushFillKind == 0 || fBrushFillKind == 2 ? 0 : fPatternTransparency);
    if (fHeld.clipMode == 1) {
        send("IW");
        if (fClipMode == 1)
            fPendingGl2 |= kPendingInputWindow;
        fHeld.clipMode = 0;
    }
    // The run height in plotter units follows the page's y scale; a scale
    // too small to give a whole hundredth keeps the smallest height.
    const LONG height = std::max<LONG>(realToLong(fPageScale.y * real(100)), 1);
    for (DWORD i = 1; i < line->pointCount(); ++i) {
        LONG start = line->pointAt(i)->x;
        LONG end = line->pointAt(i)->y;
        if (fClipMode == 1) {
            if (end < fClipRect[0] || start > fClipRect[2])
                continue;
            start = std::max<LONG>(start, fClipRect[0]);
            end = std::min<LONG>(end, fClipRect[2]);
        }
        send("PU%fA%A0,%fB%A0RR%fC%A0,%f190D/%F1", {start, y, end - start, height});
    }
    return takePendingError();
}

WORD GPcl5e::endScanlines(GGraphic*) {
    fScanlineBlock = 0;
    return takePendingError();
}
