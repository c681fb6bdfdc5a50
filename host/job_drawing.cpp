/*
 * Turns each JobDrawing into engine objects (paths, brushes, strings, bitmaps) and passes them to
 * the entry points in DrawingCalls. With a band, draw() leaves out what cannot touch it, moves the
 * rest by the band's origin and goes on to drawMoved(); without one it goes there directly. A clip
 * drawing puts down no ink but changes the clip object used by the drawings after it, so drawings
 * have to be played in their order. Other objects are made for one call and freed after it, except
 * the black brush, which lives as long as the drawer.
 */
#include "host/job_drawing.h"

#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/string_objects.h"
#include "platform/gdi/translate_objects.h"
#include "platform/gdi/surfaces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr MIX kCopyPen = 0x0D0D;
constexpr ROP4 kSourceCopy = 0xCCCC;
constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;
/// The four curves of an ellipse meet its box's sides; each control point
/// lies this fraction of a half-axis from the curve's end (4/3 (sqrt 2 - 1)).
constexpr double kCircleControl = 0.5522847498;

struct PathDeleter {
    void operator()(PATHOBJ* path) const { EngDeletePath(path); }
};
using Path = std::unique_ptr<PATHOBJ, PathDeleter>;

struct BrushDeleter {
    void operator()(BRUSHOBJ* brush) const { EngDeleteBrush(brush); }
};
using Brush = std::unique_ptr<BRUSHOBJ, BrushDeleter>;

struct StringDeleter {
    void operator()(STROBJ* string) const { deleteStringObject(string); }
};

// Path points are fixed point with sixteen units to the pixel: x 3 becomes 48.
POINTFIX fix(LONG x, LONG y) {
    return POINTFIX{x * 16, y * 16};
}

// The cast cuts towards zero, so a position keeps whole sixteenths only: 10.53 gives 168.48,
// stored as 168, which is 10.5.
POINTFIX fix(double x, double y) {
    return POINTFIX{static_cast<FIX>(x * 16), static_cast<FIX>(y * 16)};
}

// Three lines lead from the first corner round to the last, and closing the figure draws the
// fourth side. On failure the half-made path is freed and null returned.
Path rectanglePath(const JobRect& box) {
    Path path(EngCreatePath());
    POINTFIX corners[] = {fix(box.x1, box.y0), fix(box.x1, box.y1), fix(box.x0, box.y1)};
    if (!path || !PATHOBJ_bMoveTo(path.get(), fix(box.x0, box.y0)) || !PATHOBJ_bPolyLineTo(path.get(), corners, 3) ||
        !PATHOBJ_bCloseFigure(path.get()))
        return nullptr;
    return path;
}

// Starts at the middle of the right side and goes round in four curves of two control points and
// an end each. For the box 0,0 to 100,50 the start is (100, 25), and the first curve has controls
// near (100, 38.8) and (77.6, 50) and ends at (50, 50). The last curve ends where the path began.
Path ellipsePath(const JobRect& box) {
    const double cx = (box.x0 + box.x1) / 2.0, cy = (box.y0 + box.y1) / 2.0;
    const double rx = (box.x1 - box.x0) / 2.0, ry = (box.y1 - box.y0) / 2.0;
    const double kx = rx * kCircleControl, ky = ry * kCircleControl;
    POINTFIX curves[] = {
        fix(cx + rx, cy + ky), fix(cx + kx, cy + ry), fix(cx, cy + ry),
        fix(cx - kx, cy + ry), fix(cx - rx, cy + ky), fix(cx - rx, cy),
        fix(cx - rx, cy - ky), fix(cx - kx, cy - ry), fix(cx, cy - ry),
        fix(cx + kx, cy - ry), fix(cx + rx, cy - ky), fix(cx + rx, cy),
    };
    Path path(EngCreatePath());
    if (!path || !PATHOBJ_bMoveTo(path.get(), fix(cx + rx, cy)) || !PATHOBJ_bPolyBezierTo(path.get(), curves, 12) ||
        !PATHOBJ_bCloseFigure(path.get()))
        return nullptr;
    // The points alone only say four Bezier curves; the flag tells the driver that together they
    // are an ellipse.
    path->fl |= PO_ELLIPSE;
    return path;
}

// A step holds at most one curve's three points, so they are worked out in
// place rather than in a list of their own.
Path scriptPath(const std::vector<JobPathStep>& steps) {
    Path path(EngCreatePath());
    if (!path)
        return nullptr;
    // Kept from step to step, so just the first `count` entries belong to the current one; the
    // rest may be left over from an earlier step.
    std::array<POINTFIX, 3> points{};
    for (const JobPathStep& step : steps) {
        ULONG count = 0;
        for (size_t i = 0; i + 1 < step.coordinates.size() && count < points.size(); i += 2)
            points[count++] = fix(step.coordinates[i], step.coordinates[i + 1]);
        BOOL done = FALSE;
        switch (step.kind) {
        // A move without a coordinate pair has to fail here, since points[0] would otherwise be an
        // earlier step's point.
        case JobPathStep::Kind::kMoveTo: done = count > 0 && PATHOBJ_bMoveTo(path.get(), points[0]); break;
        case JobPathStep::Kind::kLineTo: done = PATHOBJ_bPolyLineTo(path.get(), points.data(), count); break;
        case JobPathStep::Kind::kCurveTo: done = PATHOBJ_bPolyBezierTo(path.get(), points.data(), count); break;
        case JobPathStep::Kind::kClose: done = PATHOBJ_bCloseFigure(path.get()); break;
        }
        // A close after a close has nothing to close; the engine refuses it
        // and the path stays as it was.
        if (!done && step.kind != JobPathStep::Kind::kClose)
            return nullptr;
    }
    return path;
}

/// The brush of a fill, with the pattern surface it is realised from.
class FillBrush {
public:
    // A brush that cannot be made leaves get() null; callers test that before drawing.
    FillBrush(const JobFill& fill, const BrushRealizer& realizer) {
        switch (fill.kind) {
        case JobFill::Kind::kGrey: {
            // Per cent to a byte, rounded down: 50 gives 127, or 0x7F7F7F. The three channels are
            // equal, so the order of red and blue does not matter.
            const ULONG level = static_cast<ULONG>(fill.grey * 255 / 100);
            fBrush.reset(EngCreateSolidBrush(level << 16 | level << 8 | level));
            break;
        }
        case JobFill::Kind::kHatch:
            fBrush.reset(EngCreateHatchBrush(realizer, fill.hatch, kBlack, kWhite));
            break;
        case JobFill::Kind::kPattern: makePattern(fill, realizer); break;
        }
    }
    ~FillBrush() {
        // The pattern brush refers to the locked surface, so it goes first, then the lock, then
        // the bitmap. The explicit reset is needed because members are destroyed only after this
        // body has run.
        fBrush.reset();
        if (fPattern)
            EngUnlockSurface(fPattern);
        if (fBitmap)
            EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    FillBrush(const FillBrush&) = delete;
    FillBrush& operator=(const FillBrush&) = delete;

    BRUSHOBJ* get() const { return fBrush.get(); }

private:
    // An 8 x 8 one-bit image, rows top-down in 32-bit words; its 0 bits
    // take the foreground.
    void makePattern(const JobFill& fill, const BrushRealizer& realizer) {
        fBitmap = EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
        fPattern = fBitmap ? EngLockSurface(reinterpret_cast<HSURF>(fBitmap)) : nullptr;
        // The brush stays null, and the destructor still deletes the bitmap if only the lock
        // failed.
        if (!fPattern)
            return;
        auto* bits = static_cast<BYTE*>(fPattern->pvScan0);
        // One byte holds a row's eight pixels, and lDelta leads to the next row: with four-byte
        // rows, row 3 is written at offset 12.
        for (size_t row = 0; row < fill.rows.size(); ++row)
            bits[static_cast<std::ptrdiff_t>(row) * fPattern->lDelta] = fill.rows[row];
        fBrush.reset(EngCreatePatternBrush(realizer, fPattern, kBlack, kWhite));
    }

    Brush fBrush;
    HBITMAP fBitmap = nullptr;
    SURFOBJ* fPattern = nullptr;
};

/// The line attributes of a width and dashes, with the style values they
/// point to: width 1 is cosmetic (dashes in style units), any other
/// geometric (dashes in pixels). Nearly every line of a page is solid, so
/// only dashes go out of line.
struct LineStyle {
    LINEATTRS attributes{};
    std::vector<FLOAT_LONG> style;

    LineStyle(LONG width, const std::vector<LONG>& dashes, JobDrawing::Join join, JobDrawing::Cap cap) {
        // Width 0 counts as geometric too. elWidth is a union, read as a float for geometric lines
        // and as an integer for cosmetic ones, so the flag and the member written must agree.
        const bool geometric = width != 1;
        attributes.fl = geometric ? LA_GEOMETRIC : 0;
        attributes.iJoin = static_cast<ULONG>(join);
        attributes.iEndCap = static_cast<ULONG>(cap);
        if (geometric)
            attributes.elWidth.e = static_cast<FLOATL>(width);
        else
            attributes.elWidth.l = width;
        attributes.eMiterLimit = 10.0f;
        if (!dashes.empty())
            setDashes(dashes, geometric);
    }

    [[gnu::noinline]] void setDashes(const std::vector<LONG>& dashes, bool geometric) {
        for (LONG dash : dashes) {
            // The same union as the width: a dash of 10 is stored as 10.0f for a geometric line
            // and as the integer 10 for a cosmetic one.
            FLOAT_LONG value{};
            if (geometric)
                value.e = static_cast<FLOATL>(dash);
            else
                value.l = dash;
            style.push_back(value);
        }
        attributes.fl |= LA_STYLED;
        attributes.cstyle = static_cast<ULONG>(style.size());
        // Taken after the last push_back, since growing the vector moves its values. The pointer
        // also ties the attributes to this object, which has to outlive the call that uses them.
        attributes.pstyle = style.data();
    }
};

FLONG fillOptions(JobDrawing::Rule rule) {
    return rule == JobDrawing::Rule::kWinding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
}

// Half the 32-bit range on either side, so that even the width, 1073741823 + 1073741824 =
// 2147483647, fits a LONG.
constexpr RECTL kEverywhere{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};

// Takes the corners in any order: (50, 10) and (20, 40) with margin 1 give 19, 9, 51, 41.
RECTL widened(LONG x0, LONG y0, LONG x1, LONG y1, LONG margin) {
    return RECTL{std::min(x0, x1) - margin, std::min(y0, y1) - margin, std::max(x0, x1) + margin,
                 std::max(y0, y1) + margin};
}

/// Where on the page a drawing may put ink; everywhere for those the engine
/// cannot bound before the call (a paint fills its clip, text its glyphs).
RECTL boundsOf(const JobDrawing& drawing) {
    const JobRect& box = drawing.box;
    const LONG stroke = std::max<LONG>(drawing.width, 1);
    switch (drawing.kind) {
    case JobDrawing::Kind::kRect:
    case JobDrawing::Kind::kEllipse:
    case JobDrawing::Kind::kImage: return widened(box.x0, box.y0, box.x1, box.y1, 1);
    // The margin is the full line width plus one, where half the width would cover the sides. This
    // leaves room for a square cap on a slanting line, which reaches about 0.71 of the width.
    case JobDrawing::Kind::kLine: return widened(box.x0, box.y0, box.x1, box.y1, stroke + 1);
    case JobDrawing::Kind::kPath: {
        // Starts inside out, so the first point sets all four sides. Control points are counted
        // like end points: a Bezier curve never leaves the hull of its points, so the box may be
        // too large for it but not too small.
        RECTL bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const JobPathStep& step : drawing.steps) {
            for (size_t i = 0; i + 1 < step.coordinates.size(); i += 2) {
                bounds = RECTL{std::min(bounds.left, step.coordinates[i]), std::min(bounds.top, step.coordinates[i + 1]),
                               std::max(bounds.right, step.coordinates[i]),
                               std::max(bounds.bottom, step.coordinates[i + 1])};
            }
        }
        // Still inside out means that no step had a point, and the bounds are then empty.
        return bounds.left > bounds.right ? RECTL{} : widened(bounds.left, bounds.top, bounds.right, bounds.bottom, stroke + 1);
    }
    default: return kEverywhere;
    }
}

// Right and bottom edges are exclusive: rectangles covering 0 to 100 and 100 to 200 touch but do
// not meet.
bool meets(const RECTL& a, const RECTL& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/// The drawing as the engine plays it in the band: every page coordinate
/// moved by the band's origin.
JobDrawing placedInBand(const JobDrawing& drawing, const JobBand& band) {
    // With a band origin of (0, 1000), page point (30, 1200) becomes (30, 200). Box, path steps
    // and clip region all have to move, or they would no longer fit each other.
    const auto x = [&band](LONG value) { return value - band.origin.x; };
    const auto y = [&band](LONG value) { return value - band.origin.y; };
    const auto rect = [&](const JobRect& r) { return JobRect{x(r.x0), y(r.y0), x(r.x1), y(r.y1)}; };
    JobDrawing placed = drawing;
    placed.box = rect(drawing.box);
    for (JobPathStep& step : placed.steps) {
        for (size_t i = 0; i + 1 < step.coordinates.size(); i += 2) {
            step.coordinates[i] = x(step.coordinates[i]);
            step.coordinates[i + 1] = y(step.coordinates[i + 1]);
        }
    }
    for (JobRect& r : placed.region)
        r = rect(r);
    return placed;
}

}  // namespace

JobPageDrawer::JobPageDrawer(const DrawingCalls& calls, SURFOBJ* surface, HostFonts* fonts,
                             std::optional<JobBand> band)
    : fCalls(calls), fSurface(surface), fFonts(fonts), fBand(band), fClip(EngCreateClip()),
      fBlack(EngCreateSolidBrush(kBlack)) {
    // The negated origin keeps patterns aligned to the page: for a band at y 1000 the brush starts
    // at -1000, so a hatch runs on across bands instead of starting anew in each.
    if (fBand)
        fBrushOrigin = POINTL{-fBand->origin.x, -fBand->origin.y};
    // A drawing with an empty region means no clip, which gives the first drawing a clip object
    // that is already set up.
    setClip(JobDrawing{});
}

JobPageDrawer::~JobPageDrawer() {
    EngDeleteBrush(fBlack);
    EngDeleteClip(fClip);
}

// Both rectangles are in page coordinates, so the bounds have to be taken before the drawing is
// moved into the band.
bool JobPageDrawer::meetsBand(const RECTL& bounds) const {
    if (!fBand)
        return true;
    const RECTL band{fBand->origin.x, fBand->origin.y, fBand->origin.x + fBand->size.cx,
                     fBand->origin.y + fBand->size.cy};
    return meets(bounds, band);
}

BOOL JobPageDrawer::draw(const JobDrawing& drawing) {
    if (!fBand)
        return drawMoved(drawing);
    // A clip is set even when it lies outside the band, because it decides what later drawings may
    // touch.
    if (drawing.kind == JobDrawing::Kind::kClip) {
        setClip(placedInBand(drawing, *fBand));
        return TRUE;
    }
    // Nothing to draw in this band is success, not failure.
    if (fClipEmpty || !meetsBand(boundsOf(drawing)))
        return TRUE;
    return drawMoved(placedInBand(drawing, *fBand));
}

BOOL JobPageDrawer::drawMoved(const JobDrawing& drawing) {
    switch (drawing.kind) {
    case JobDrawing::Kind::kRect:
    case JobDrawing::Kind::kEllipse: {
        const bool rect = drawing.kind == JobDrawing::Kind::kRect;
        const Path path = rect ? rectanglePath(drawing.box) : ellipsePath(drawing.box);
        // A single outline that does not cross itself fills alike under either rule, so the
        // drawing's own rule is not asked for.
        return path && drawing.fill ? fill(path.get(), *drawing.fill, FP_ALTERNATEMODE) : FALSE;
    }
    case JobDrawing::Kind::kLine: return line(drawing);
    case JobDrawing::Kind::kPath: return path(drawing);
    case JobDrawing::Kind::kClip: setClip(drawing); return TRUE;
    case JobDrawing::Kind::kPaint: return drawing.fill ? paint(*drawing.fill) : FALSE;
    case JobDrawing::Kind::kImage: return drawing.image ? image(drawing) : FALSE;
    case JobDrawing::Kind::kText: return drawing.text ? text(drawing) : FALSE;
    }
    return FALSE;
}

BOOL JobPageDrawer::fill(PATHOBJ* path, const JobFill& fill, FLONG options) {
    const FillBrush brush(fill, BrushRealizer{fCalls.realizeBrush, fSurface});
    if (!brush.get() || !fClip)
        return FALSE;
    return fCalls.fillPath(fSurface, path, fClip, brush.get(), brushOrigin(), kCopyPen, options);
}

BOOL JobPageDrawer::line(const JobDrawing& drawing) {
    Path path(EngCreatePath());
    POINTFIX end = fix(drawing.box.x1, drawing.box.y1);
    if (!path || !fBlack || !fClip || !PATHOBJ_bMoveTo(path.get(), fix(drawing.box.x0, drawing.box.y0)) ||
        !PATHOBJ_bPolyLineTo(path.get(), &end, 1))
        return FALSE;
    // Has to stay alive through the call, as the attributes point to its dash values.
    LineStyle style(drawing.width, drawing.dashes, drawing.join, drawing.cap);
    return fCalls.strokePath(fSurface, path.get(), fClip, nullptr, fBlack, brushOrigin(), &style.attributes,
                             kCopyPen);
}

BOOL JobPageDrawer::path(const JobDrawing& drawing) {
    const Path path = scriptPath(drawing.steps);
    if (!path || !fBlack || !fClip)
        return FALSE;
    // Dashes are left out: a path's outline is solid whatever the drawing says.
    LineStyle style(drawing.width, {}, drawing.join, drawing.cap);
    if (!drawing.fill)
        return fCalls.strokePath(fSurface, path.get(), fClip, nullptr, fBlack, brushOrigin(), &style.attributes,
                                 kCopyPen);
    const FLONG options = fillOptions(drawing.rule);
    // Width 0 drops the outline only when there is a fill; without one the path has been stroked
    // above.
    if (drawing.width == 0)
        return fill(path.get(), *drawing.fill, options);
    const FillBrush brush(*drawing.fill, BrushRealizer{fCalls.realizeBrush, fSurface});
    if (!brush.get())
        return FALSE;
    return fCalls.strokeAndFillPath(fSurface, path.get(), fClip, nullptr, fBlack, &style.attributes,
                                    brush.get(), brushOrigin(), kCopyPen, options);
}

BOOL JobPageDrawer::paint(const JobFill& fill) {
    const FillBrush brush(fill, BrushRealizer{fCalls.realizeBrush, fSurface});
    if (!brush.get() || !fClip)
        return FALSE;
    return fCalls.paint(fSurface, fClip, brush.get(), brushOrigin(), kCopyPen);
}

BOOL JobPageDrawer::text(const JobDrawing& drawing) {
    FONTOBJ* font = fFonts ? fFonts->fontFor(*drawing.text) : nullptr;
    StringRealization layout;
    layout.text = drawing.text->text;
    layout.origin = POINTL{drawing.box.x0, drawing.box.y0};
    // Only text at angle 0 is marked horizontal, since the flag promises the driver a level
    // baseline.
    layout.accel = SO_FLAG_DEFAULT_PLACEMENT | (drawing.text->angle == 0 ? SO_HORIZONTAL : 0);
    const std::unique_ptr<STROBJ, StringDeleter> string(font ? realizeStringObject(font, layout) : nullptr);
    if (!string || !fBlack || !fClip)
        return FALSE;
    // boundsOf() cannot bound text, so the test waits until the string is laid out and its
    // rectangle known. Both rectangles are seen from the band here, as the drawing has been moved
    // already.
    if (fBand && !meets(string->rclBkGround, fBand->drawn()))
        return TRUE;
    return fCalls.textOut(fSurface, string.get(), font, fClip, nullptr, nullptr, fBlack, nullptr,
                          &layout.origin, kCopyPen);
}

// The image goes to the driver as an application's DIB would: a bottom-up
// engine bitmap over its bits with a translation table of its colours. The
// bitmap lies over the picture's own bits, not a copy of them (a page-sized
// picture is tens of megabytes): a source surface is only read.
BOOL JobPageDrawer::image(const JobDrawing& drawing) {
    if (!drawing.image->pixels())
        return FALSE;
    const HostImage& picture = *drawing.image->pixels();
    const ULONG format = picture.bitsPerPixel == 1 ? BMF_1BPP : picture.bitsPerPixel == 8 ? BMF_8BPP : BMF_24BPP;
    // The translation table points into this vector, so it has to last until the blit returns.
    std::vector<ULONG> colours = picture.colours;
    HBITMAP bitmap = EngCreateBitmap(SIZEL{picture.width, picture.height}, picture.stride(), format, 0,
                                     const_cast<BYTE*>(picture.bits.data()));
    SURFOBJ* source = bitmap ? EngLockSurface(reinterpret_cast<HSURF>(bitmap)) : nullptr;
    BOOL done = FALSE;
    if (source && fClip) {
        XLATEOBJ translate{0, XO_TABLE, static_cast<USHORT>(colours.empty() ? PAL_RGB : PAL_INDEXED),
                           static_cast<USHORT>(PAL_BGR), static_cast<ULONG>(colours.size()),
                           colours.empty() ? nullptr : colours.data()};
        RECTL target{drawing.box.x0, drawing.box.y0, drawing.box.x1, drawing.box.y1};
        RECTL whole{0, 0, picture.width, picture.height};
        POINTL origin{0, 0};
        // A picture of 200 by 100 in a box of that size is copied pixel for pixel; other sizes are
        // stretched. So is a box with swapped corners, whose width or height comes out negative
        // and never equals the picture's.
        const bool sameSize = target.right - target.left == picture.width && target.bottom - target.top == picture.height;
        // In a band the halftone pattern is aligned to the page like the brushes, so that it
        // continues from one band to the next.
        POINTL* halftoneOrigin = fBand ? brushOrigin() : &origin;
        done = sameSize ? fCalls.bitBlt(fSurface, source, nullptr, fClip, &translate, &target, &origin, nullptr, nullptr,
                                        nullptr, kSourceCopy)
                        : fCalls.stretchBlt(fSurface, source, nullptr, fClip, &translate, nullptr, halftoneOrigin,
                                            &target, &whole, nullptr, HALFTONE);
    }
    EngUnlockSurface(source);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    return done;
}

void JobPageDrawer::setClip(const JobDrawing& drawing) {
    std::vector<RECTL> rects;
    // Corners may come in any order, but a clip rectangle needs left before right and top before
    // bottom.
    for (const JobRect& r : drawing.region)
        rects.push_back(RECTL{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)});
    if (fBand) {
        clipToBand(rects, drawing.region.empty());
        // A region that misses the band leaves no rectangles, and the engine would take the empty
        // list for no clip at all. The flag keeps the two apart, and draw() skips drawings while
        // it is set.
        fClipEmpty = rects.empty();
    }
    EngSetClipRegion(fClip, rects.data(), static_cast<ULONG>(rects.size()), nullptr);
    // Without a clip the drawing may reach the whole page.
    if (fClip && rects.empty() && fSurface && !fBand)
        fClip->rclBounds = RECTL{0, 0, fSurface->sizlBitmap.cx, fSurface->sizlBitmap.cy};
}

// The region (seen from the band already) cut to the band; the band itself
// when the script sets no clip.
void JobPageDrawer::clipToBand(std::vector<RECTL>& rects, bool whole) const {
    // For an area of 0,0 to 100,50, a rectangle 80,-10 to 120,20 is cut to 80,0 to 100,20. One
    // wholly outside ends up with left not below right, or top not below bottom, and is dropped.
    const RECTL band = fBand->drawn();
    if (whole) {
        rects.assign(1, band);
        return;
    }
    std::vector<RECTL> cut;
    for (const RECTL& r : rects) {
        const RECTL moved{std::max(r.left, band.left), std::max(r.top, band.top), std::min(r.right, band.right),
                          std::min(r.bottom, band.bottom)};
        if (moved.left < moved.right && moved.top < moved.bottom)
            cut.push_back(moved);
    }
    rects = std::move(cut);
}
