// The parts of a drawing command's bundle that come from the engine's
// drawing objects: the brush and its paint (a colour, a hatch, a pattern, or
// the dither of a forced colour), the pen with its dashes, the joint and
// cap of the line, and the clip (the page, rectangles, or a path).
//
// Every maker answers a new part the caller owns (in practice the bundle it
// joins), or null when the call gives no such part or memory ran out; a
// missing part is simply left out of the bundle.
#pragma once

#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"

#include <vector>

/// Style units of a cosmetic line in an inch, as the device's GDIINFO
/// gives its style step to the engine.
constexpr LONG kStyleUnitsPerInch = 25;

class GBrush;
class GCap;
class GClip;
class GClipToPath;
class GJoint;
class GPaint;
class GPen;

/// What the makers need of the device: its page resolution, its forced
/// colour and text settings, whether its writer takes complex clips, and
/// the clip path the application set (borrowed, or null).
struct GDrawingContext {
    WORD xResolution = 0;
    WORD yResolution = 0;
    int colourForced = 0;
    /// Red in bits 0-7, green 8-15, blue 16-23.
    DWORD forcedColour = 0;
    int textForcedBlack = 0;
    int writerTakesComplexClips = 0;
    const GClip* applicationClip = nullptr;
    /// While text drawn in bands goes to the page as commands: the top of
    /// the current band on the page and its rows (0 otherwise). A complex
    /// clip, which the engine hands in band coordinates, is cut to the
    /// band's rows and moved down to them.
    LONG bandTop = 0;
    LONG bandRows = 0;
};

/// A solid colour's paint, or the paint of the brush's realisation (made by
/// the driver on first use); null without either.
GPaint* fillPaint(BRUSHOBJ* brush);
/// As `fillPaint`; with text forced black every solid colour but white is
/// black.
GPaint* textPaint(const GDrawingContext& context, BRUSHOBJ* brush);

/// The dither of the forced colour while one is forced; else a brush of the
/// fill paint; else `GNoBrush`. The origin and mix are not used.
GBrush* makeFillBrush(const GDrawingContext& context, BRUSHOBJ* brush, POINTL* origin, MIX mix);
GBrush* makeTextBrush(const GDrawingContext& context, BRUSHOBJ* brush);

/// `GNoPen` without a paint; a plain pen for an unstyled line; else a dashed
/// pen as the line's kind asks.
GPen* makePen(const GDrawingContext& context, BRUSHOBJ* brush, POINTL* origin, MIX mix, LINEATTRS* lineAttrs,
              XFORMOBJ* transform);
/// Dashes of the float style values, capped at 0x7FFF, and the float width.
GPen* makeGeometricDashedPen(const LINEATTRS& lineAttrs, GPaint* paint);
/// One dash of 1 and the integer width.
GPen* makeAlternatePen(const LINEATTRS& lineAttrs, GPaint* paint);
/// The device pixels of a cosmetic line's style unit at the context's
/// resolution.
LONG styleUnit(const GDrawingContext& context);
/// Dashes of the style values in style units, width 1.
GPen* makeCosmeticDashedPen(const GDrawingContext& context, const LINEATTRS& lineAttrs, GPaint* paint);

GJoint* makeJoint(const LINEATTRS* lineAttrs);
GCap* makeCap(const LINEATTRS* lineAttrs);

/// The application's clip path while one is set; else the clip of the
/// engine's clip object.
GClip* makeClip(const GDrawingContext& context, CLIPOBJ* clip);
/// The rectangles of the clip's region that matter for the call, in the
/// engine's order.
std::vector<RECTL> clipRectangles(CLIPOBJ* clip);
/// The clip's rectangles, or, when `limited` and there are more than 100,
/// its outline path.
GClip* clipFromRectangles(CLIPOBJ* clip, bool limited);
/// The clip's rectangles cut to the band's rows and moved onto the page
/// (`bandTop`, `bandRows` of the context).
GClip* clipFromBandRectangles(const GDrawingContext& context, CLIPOBJ* clip);
/// The clip's outline path; null when the region has none.
GClip* clipFromPath(CLIPOBJ* clip);
