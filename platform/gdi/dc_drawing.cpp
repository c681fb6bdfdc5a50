/*
 * Draws lines, shapes, flood fills and block transfers straight into the pixel surface of a device
 * context. A typical call takes the DC lock through withDc, records itself, turns logical
 * coordinates into surface pixels, resolves the pen or brush to a colour and hands over to a
 * helper. Lines run through strokeLine and plot, polygons through fillPolygon, rectangles through
 * fillSurfaceRect, while BitBlt and PatBlt meet in blit. The helpers take no lock themselves and
 * write to the surface without a further check once drawableRect has bounded them, so they need a
 * DC held under dcLock. SetPixel and GetPixel leave no record on the DC.
 */
#include "platform/gdi/dc_drawing.h"

#include "platform/gdi/dc_state.h"
#include "platform/gdi/system_colors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

// System colour indexes passed as brushes are below this.
constexpr std::uintptr_t kSystemColourBrushes = 32;

// Puts a space before each value, so the result can follow a call's name directly: "LineTo" with
// {3, 4} is recorded as "LineTo 3 4".
std::string numbers(std::initializer_list<LONG> values) {
    std::string text;
    for (LONG v : values)
        text += " " + std::to_string(v);
    return text;
}

// A missing object, or a handle to something other than a pen, becomes a PS_NULL pen. Callers
// therefore need no error path, because strokeLine returns at once for that style.
PenObject penOf(const DeviceContext& dc) {
    const auto object = findGdiObject(dc.state.pen);
    return object && std::holds_alternative<PenObject>(*object) ? std::get<PenObject>(*object) : PenObject{PS_NULL};
}

// An empty result means there is nothing to paint with: a hollow brush, an unknown handle or an
// object of another kind. Rectangle and Polygon then skip their fill, while FillRect, FrameRect,
// ExtFloodFill and the pattern blits fail.
std::optional<COLORREF> brushColour(HGDIOBJ brush) {
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small handle values are system colour indexes plus one, so 1 asks for index 0 and 32 for
    // index 31. Zero is left out of the range, since it would give index -1.
    if (value > 0 && value <= kSystemColourBrushes)
        return GetSysColor(static_cast<int>(value - 1));
    const auto object = findGdiObject(brush);
    if (!object || !std::holds_alternative<BrushObject>(*object) || std::get<BrushObject>(*object).hollow)
        return std::nullopt;
    return std::get<BrushObject>(*object).colour;
}

// The masks keep the unused top byte at zero, which the pixel comparisons in ExtFloodFill and
// convertSource count on. A mode without a case of its own acts as a plain copy of the colour.
DWORD mix(int rop2, DWORD destination, DWORD colour) {
    switch (rop2) {
    case R2_XORPEN: return (destination ^ colour) & 0xFFFFFF;
    case R2_NOT: return ~destination & 0xFFFFFF;
    case R2_NOP: return destination;
    default: return colour;
    }
}

void plot(DeviceContext& dc, const RECT& drawable, LONG x, LONG y, DWORD colour, int rop2) {
    if (inside(drawable, x, y))
        dc.surface->at(x, y) = mix(rop2, dc.surface->at(x, y), colour);
}

// Cuts the rectangle before looping, so a huge one costs no more than the drawable pixels. If the
// two don't meet, left reaches right or top reaches bottom and the loops do not run.
void fillSurfaceRect(DeviceContext& dc, RECT r, DWORD colour, int rop2) {
    const RECT drawable = drawableRect(dc);
    r = {std::max(r.left, drawable.left), std::max(r.top, drawable.top), std::min(r.right, drawable.right),
         std::min(r.bottom, drawable.bottom)};
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            dc.surface->at(x, y) = mix(rop2, dc.surface->at(x, y), colour);
}

// A mapping with a negative extent can swap the corners, so they are sorted after the conversion.
// Callers may rely on left <= right and top <= bottom.
RECT surfaceRect(const DeviceContext& dc, LONG left, LONG top, LONG right, LONG bottom) {
    const POINT a = logicalToSurface(dc, {left, top});
    const POINT b = logicalToSurface(dc, {right, bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Pens are drawn as squares along the line: wider ones would cost the
// square of their width per pixel, and no dialog or page here needs them.
constexpr LONG kMaxPenWidth = 64;

// x + extent without overflow: an extent past the coordinate range stops
// at its end.
LONG farCorner(LONG x, LONG extent) {
    // The sum is made in 64 bits and then cut: x = 2147483600 with an extent of 100 gives
    // 2147483647 instead of wrapping to a negative corner.
    const std::int64_t corner = std::int64_t{x} + extent;
    return static_cast<LONG>(std::clamp<std::int64_t>(corner, INT32_MIN, INT32_MAX));
}

// Cuts the segment a-b to the rectangle (Liang-Barsky); false when nothing
// of it is inside. Long lines far off the surface then cost nothing.
bool clipSegment(POINT& a, POINT& b, const RECT& r) {
    // The segment is a + t * (dx, dy) with t from 0 to 1, and t0 and t1 close in on the part
    // inside. From (-100, 5) to (100, 5) against x from 0 to 50, t0 becomes 0.5 and t1 0.75, which
    // gives (0, 5) to (50, 5). Doubles keep the differences of far apart coordinates from
    // overflowing.
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double t0 = 0, t1 = 1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {static_cast<double>(a.x) - r.left, static_cast<double>(r.right) - a.x,
                        static_cast<double>(a.y) - r.top, static_cast<double>(r.bottom) - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so dividing is impossible: it lies either wholly
        // outside the edge or is not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, which can only raise the start;
        // a positive one means it leaves, which can only lower the end.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    // Both new ends are measured from the old start, so it has to be kept before a is overwritten.
    // With t0 = 0 and t1 = 1 the ends come out unchanged, which strokeLine uses to tell whether
    // the end was cut.
    const POINT from = a;
    a = {static_cast<LONG>(std::lround(from.x + t0 * dx)), static_cast<LONG>(std::lround(from.y + t0 * dy))};
    b = {static_cast<LONG>(std::lround(from.x + t1 * dx)), static_cast<LONG>(std::lround(from.y + t1 * dy))};
    return true;
}

// Patterns count steps along the line, not its length: dots are one on and one off, dashes six on
// and two off. Other styles are drawn solid.
bool dashOn(int style, LONG step) {
    switch (style) {
    case PS_DOT: return step % 2 == 0;
    case PS_DASH: return step % 8 < 6;
    default: return true;
    }
}

// A line with the pen from a to b in surface pixels, b excluded.
void strokeLine(DeviceContext& dc, POINT a, POINT b, const PenObject& pen) {
    if (pen.style == PS_NULL)
        return;
    const RECT drawable = drawableRect(dc);
    const DWORD colour = surfaceColour(dc, pen.colour);
    const LONG width = std::min(logicalLengthToDevice(dc, pen.width, false), kMaxPenWidth);
    // A line reaching far off the drawable area is cut to it, with room for
    // the pen's width. The line's own end stays excluded; an end the cut
    // made is drawn, since the line goes on beyond it.
    const RECT reach{drawable.left - width, drawable.top - width, drawable.right + width, drawable.bottom + width};
    const POINT end = b;
    if (!clipSegment(a, b, reach))
        return;
    const bool endMoved = b.x != end.x || b.y != end.y;
    const LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // Bresenham's method with dy held negative, so one error term serves lines in all directions.
    // From (0, 0) to (3, 1), dx = 3, dy = -1 and error starts at 2; the steps plot (0, 0), (1, 0)
    // and (2, 1) and stop at (3, 1).
    LONG error = dx + dy;
    LONG step = 0;
    for (POINT p = a;; ++step) {
        const bool atEnd = p.x == b.x && p.y == b.y;
        if (atEnd && !endMoved)
            break;
        // The square of the pen is set around the point by width / 2: a width of 3 covers offsets
        // -1 to 1, a width of 4 covers -2 to 1. The cut line may still lie up to a pen's width
        // outside, so plot checks each pixel again.
        if (dashOn(pen.style, step)) {
            for (LONG oy = 0; oy < width; ++oy)
                for (LONG ox = 0; ox < width; ++ox)
                    plot(dc, drawable, p.x + ox - width / 2, p.y + oy - width / 2, colour, dc.state.rop2);
        }
        if (atEnd)
            break;
        // Both tests must use the value from before the step. One pass can then move in x and y
        // together, which makes the diagonal steps.
        const LONG twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
}

// Even-odd fill sampled at pixel centres.
void fillPolygon(DeviceContext& dc, const std::vector<POINT>& points, DWORD colour) {
    const RECT drawable = drawableRect(dc);
    // Starting from the opposite edges makes the row range empty until a point widens it, and the
    // cut below keeps far off points from adding rows.
    LONG top = drawable.bottom, bottom = drawable.top;
    for (const POINT& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, drawable.top);
    bottom = std::min(bottom, drawable.bottom);
    std::vector<double> crossings;
    for (LONG y = top; y < bottom; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const POINT& p = points[i];
            const POINT& q = points[(i + 1) % points.size()];
            // Only edges with their ends on different sides of the row's centre count. Points are
            // whole numbers and cy ends in .5, so no corner lies on the sampling line; horizontal
            // edges drop out here, and the division below never has a zero divisor.
            if ((p.y <= cy) == (q.y <= cy))
                continue;
            crossings.push_back(p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit, and a closed outline yields an even number
        // of them. Crossings at 2.3 and 5.6 fill x = 2 to 5, whose centres run from 2.5 to 5.5.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            for (LONG x = std::max<LONG>(drawable.left, static_cast<LONG>(crossings[i] + 0.5));
                 x < drawable.right && x + 0.5 < crossings[i + 1]; ++x)
                dc.surface->at(x, y) = mix(dc.state.rop2, dc.surface->at(x, y), colour);
        }
    }
}

// One bit of a three-operand raster operation: the bit of the code's
// high-word byte indexed by pattern, source and destination bits.
DWORD dcApplyRop3(BYTE code, DWORD pattern, DWORD source, DWORD destination) {
    // For SRCINVERT the code is 0x66. Pattern 0, source 1 and destination 0 make index 2, whose
    // bit is 1; with destination 1 the index is 3 and the bit is 0, so the result is source XOR
    // destination.
    DWORD result = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const int index = (((pattern >> bit) & 1) << 2) | (((source >> bit) & 1) << 1) | ((destination >> bit) & 1);
        result |= static_cast<DWORD>((code >> index) & 1) << bit;
    }
    return result;
}

// The source is bit 1 of the index, so the code ignores it exactly when entries two apart are
// equal. The mask 0x33 keeps the lower entry of each such pair: 0xCC (SRCCOPY) gives 0x33, while
// 0xF0 (PATCOPY) gives 0.
bool ropUsesSource(BYTE code) {
    return ((code >> 2) ^ code) & 0x33;
}

// The same test for the pattern, bit 2 of the index: entries four apart are compared. 0xF0 gives
// 0x0F, 0xCC gives 0.
bool ropUsesPattern(BYTE code) {
    return ((code >> 4) ^ code) & 0x0F;
}

// A source pixel as the destination sees it.
DWORD convertSource(const DeviceContext& source, const DeviceContext& dest, DWORD pixel) {
    const bool sourceMono = source.surface->monochrome;
    const bool destMono = dest.surface->monochrome;
    // In a monochrome source any pixel other than zero counts as white and takes the destination's
    // background colour.
    if (sourceMono && !destMono)
        return pixel ? toPixel(dest.state.bkColour) : toPixel(dest.state.textColour);
    if (!sourceMono && destMono)
        return pixel == toPixel(source.state.bkColour) ? 0xFFFFFF : 0;
    return pixel;
}

// Needs both DCs held under the lock, and a source surface separate from the destination's,
// because pixels are read while others are written. Everything that can fail is checked before the
// first pixel changes.
BOOL blit(DeviceContext& dest, DeviceContext* source, int x, int y, int cx, int cy, int sx, int sy, DWORD rop) {
    const BYTE code = static_cast<BYTE>(rop >> 16);
    if (ropUsesSource(code) && (!source || !source->surface))
        return FALSE;
    DWORD pattern = 0;
    if (ropUsesPattern(code)) {
        const std::optional<COLORREF> colour = brushColour(dest.state.brush);
        if (!colour)
            return FALSE;
        pattern = surfaceColour(dest, *colour);
    }
    // The size of the transfer comes from the destination's mapping alone. The source supplies
    // just its starting corner, and pixels are then taken one for one without stretching.
    const RECT target = surfaceRect(dest, x, y, farCorner(x, cx), farCorner(y, cy));
    const POINT from = source ? logicalToSurface(*source, {sx, sy}) : POINT{0, 0};
    const RECT drawable = drawableRect(dest);
    const RECT readable = source ? drawableRect(*source) : RECT{};
    for (LONG ty = std::max(target.top, drawable.top); ty < std::min(target.bottom, drawable.bottom); ++ty) {
        for (LONG tx = std::max(target.left, drawable.left); tx < std::min(target.right, drawable.right); ++tx) {
            DWORD sourcePixel = 0;
            if (ropUsesSource(code)) {
                // The offset counts from the uncut target, so clipping does not shift the picture:
                // with target.left = -5 and from.x = 20, the first visible column 0 reads source
                // column 25.
                const LONG fx = from.x + (tx - target.left), fy = from.y + (ty - target.top);
                // Where the source has no readable pixel, the destination keeps what it had.
                if (!inside(readable, fx, fy))
                    continue;
                sourcePixel = convertSource(*source, dest, source->surface->at(fx, fy));
            }
            DWORD& pixel = dest.surface->at(tx, ty);
            pixel = dcApplyRop3(code, pattern, sourcePixel, pixel);
        }
    }
    return TRUE;
}

}  // namespace

BOOL LineTo(HDC dc, int x, int y) {
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        recordCall(context, "LineTo" + numbers({x, y}));
        // The start must be converted before the position is replaced below. The position stays in
        // logical units, so it follows later changes of the mapping, and it moves even when the
        // pen draws nothing.
        const POINT from = logicalToSurface(context, context.state.position);
        const POINT to = logicalToSurface(context, {x, y});
        strokeLine(context, from, to, penOf(context));
        context.state.position = {x, y};
        return TRUE;
    });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        recordCall(context, "Rectangle" + numbers({left, top, right, bottom}));
        const RECT r = surfaceRect(context, left, top, right, bottom);
        const PenObject pen = penOf(context);
        const bool outlined = pen.style != PS_NULL;
        if (const auto colour = brushColour(context.state.brush)) {
            // Without an outline the fill gives up its last row and column as well: 0 to 10 fills
            // pixels 0 to 8. With one, the fill covers the full rectangle and the pen is drawn
            // over its edge.
            const RECT inner = outlined ? r : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
            fillSurfaceRect(context, inner, surfaceColour(context, *colour), context.state.rop2);
        }
        if (outlined && r.right > r.left && r.bottom > r.top) {
            // Each side leaves out its last pixel and the next side begins there. A one-pixel pen
            // so touches every corner once when the rectangle is at least two pixels wide and
            // high, which matters for R2_XORPEN, where a second touch would undo the first.
            const POINT corners[] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
            for (int i = 0; i < 4; ++i)
                strokeLine(context, corners[i], corners[(i + 1) % 4], pen);
        }
        return TRUE;
    });
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        recordCall(context, "Polygon " + std::to_string(count));
        std::vector<POINT> surfacePoints;
        for (int i = 0; i < count; ++i)
            surfacePoints.push_back(logicalToSurface(context, points[i]));
        // The fill goes first so that the outline ends up on top of it. A hollow brush leaves the
        // outline alone.
        if (const auto colour = brushColour(context.state.brush))
            fillPolygon(context, surfacePoints, surfaceColour(context, *colour));
        const PenObject pen = penOf(context);
        for (size_t i = 0; i < surfacePoints.size(); ++i)
            strokeLine(context, surfacePoints[i], surfacePoints[(i + 1) % surfacePoints.size()], pen);
        return TRUE;
    });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    const std::optional<COLORREF> colour = brushColour(brush);
    if (!rect || !colour)
        return 0;
    return withDc(dc, 0, [&](DeviceContext& context) {
        recordCall(context, "FillRect" + numbers({rect->left, rect->top, rect->right, rect->bottom}));
        // The DC's own mix mode is passed over here: the brush colour replaces what was there even
        // if R2_XORPEN is set.
        fillSurfaceRect(context, surfaceRect(context, rect->left, rect->top, rect->right, rect->bottom),
                        surfaceColour(context, *colour), R2_COPYPEN);
        return 1;
    });
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    const std::optional<COLORREF> colour = brushColour(brush);
    if (!rect || !colour)
        return 0;
    return withDc(dc, 0, [&](DeviceContext& context) {
        recordCall(context, "FrameRect" + numbers({rect->left, rect->top, rect->right, rect->bottom}));
        const RECT r = surfaceRect(context, rect->left, rect->top, rect->right, rect->bottom);
        const DWORD pixel = surfaceColour(context, *colour);
        // The four strips share their corner pixels. That does no harm because R2_COPYPEN writes
        // the same value again; a mode that reads the destination would spoil the corners.
        fillSurfaceRect(context, {r.left, r.top, r.right, r.top + 1}, pixel, R2_COPYPEN);
        fillSurfaceRect(context, {r.left, r.bottom - 1, r.right, r.bottom}, pixel, R2_COPYPEN);
        fillSurfaceRect(context, {r.left, r.top, r.left + 1, r.bottom}, pixel, R2_COPYPEN);
        fillSurfaceRect(context, {r.right - 1, r.top, r.right, r.bottom}, pixel, R2_COPYPEN);
        return 1;
    });
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (!rect)
        return FALSE;
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        recordCall(context, "DrawFocusRect" + numbers({rect->left, rect->top, rect->right, rect->bottom}));
        const RECT r = surfaceRect(context, rect->left, rect->top, rect->right, rect->bottom);
        const RECT drawable = drawableRect(context);
        // Dots are picked by their surface position, so drawing the same rectangle again hits the
        // same pixels and the XOR restores them.
        const auto dot = [&](LONG x, LONG y) {
            if ((x + y) % 2 == 0)
                plot(context, drawable, x, y, 0xFFFFFF, R2_XORPEN);
        };
        for (LONG x = r.left; x < r.right; ++x) {
            dot(x, r.top);
            // In a rectangle one pixel high the bottom row is the top row, and a second XOR would
            // erase the dots just drawn. The test on the right column below does the same for one
            // pixel wide.
            if (r.bottom - 1 > r.top)
                dot(x, r.bottom - 1);
        }
        for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
            dot(r.left, y);
            if (r.right - 1 > r.left)
                dot(r.right - 1, y);
        }
        return TRUE;
    });
}

BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type) {
    if (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)
        return FALSE;
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        recordCall(context, "ExtFloodFill" + numbers({x, y}));
        const std::optional<COLORREF> fill = brushColour(context.state.brush);
        const RECT drawable = drawableRect(context);
        const POINT start = logicalToSurface(context, {x, y});
        if (!fill || !inside(drawable, start.x, start.y))
            return FALSE;
        RgbSurface& surface = *context.surface;
        // The colour is converted the same way as drawn pixels are, so on a monochrome surface the
        // comparison is with black or white rather than with the exact colour asked for.
        const DWORD key = surfaceColour(context, colour);
        const auto belongs = [&](DWORD pixel) { return type == FLOODFILLSURFACE ? pixel == key : pixel != key; };
        if (!belongs(surface.at(start.x, start.y)))
            return FALSE;
        std::vector<bool> seen(surface.pixels.size(), false);
        std::deque<POINT> queue{start};
        std::vector<POINT> area;
        // Needs a point already known to be inside: a negative coordinate would turn into a huge
        // index. The loop below therefore tests inside before it looks into seen.
        const auto index = [&](POINT p) { return static_cast<size_t>(p.y) * static_cast<size_t>(surface.width) + static_cast<size_t>(p.x); };
        seen[index(start)] = true;
        while (!queue.empty()) {
            const POINT p = queue.front();
            queue.pop_front();
            area.push_back(p);
            // Only the four direct neighbours are followed, so the fill does not slip through a
            // diagonal line of border pixels. Marking a pixel when it is queued, not when it is
            // taken out, keeps it from being queued twice.
            for (const POINT q : {POINT{p.x + 1, p.y}, POINT{p.x - 1, p.y}, POINT{p.x, p.y + 1}, POINT{p.x, p.y - 1}}) {
                if (inside(drawable, q.x, q.y) && !seen[index(q)] && belongs(surface.at(q.x, q.y))) {
                    seen[index(q)] = true;
                    queue.push_back(q);
                }
            }
        }
        const DWORD pixel = surfaceColour(context, *fill);
        for (const POINT& p : area)
            surface.at(p.x, p.y) = pixel;
        return TRUE;
    });
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    return withDc(dc, CLR_INVALID, [&](DeviceContext& context) {
        const POINT p = logicalToSurface(context, {x, y});
        if (!inside(drawableRect(context), p.x, p.y))
            return CLR_INVALID;
        context.surface->at(p.x, p.y) = surfaceColour(context, colour);
        // The answer is read back from the surface, so on a monochrome one it is the black or
        // white actually stored.
        return toColorRef(context.surface->at(p.x, p.y));
    });
}

namespace {
// Atomic because GetPixel raises it before the DC lock is taken. Calls that end in CLR_INVALID
// count too.
std::atomic<size_t> gPixelReads{0};
}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
    ++gPixelReads;
    return withDc(dc, CLR_INVALID, [&](DeviceContext& context) {
        const POINT p = logicalToSurface(context, {x, y});
        if (!inside(drawableRect(context), p.x, p.y))
            return CLR_INVALID;
        return toColorRef(context.surface->at(p.x, p.y));
    });
}

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int sx, int sy, DWORD rop) {
    // Taken here instead of through withDc because two DCs are needed, and both pointers must stay
    // valid for the whole transfer.
    std::lock_guard lock(dcLock());
    DeviceContext* target = findDc(dest);
    DeviceContext* from = source ? findDc(source) : nullptr;
    if (!target || (source && !from) || cx < 0 || cy < 0)
        return FALSE;
    recordCall(*target, "BitBlt" + numbers({x, y, cx, cy, sx, sy, static_cast<LONG>(rop >> 16)}));
    // A blit within one surface reads a copy, so overlapping areas move whole.
    std::optional<DeviceContext> snapshot;
    // Surfaces are compared, not handles, so two DCs drawing into one bitmap are caught as well.
    // The copy keeps the source's mapping and clip, and it lives until blit returns because from
    // points into it.
    if (from && from->surface == target->surface) {
        snapshot = *from;
        snapshot->surface = std::make_shared<RgbSurface>(*from->surface);
        from = &*snapshot;
    }
    return blit(*target, from, x, y, cx, cy, sx, sy, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop) {
    // Refusing these codes first is what allows the null source below. Negative extents are
    // accepted here, unlike in BitBlt: under a one-to-one mapping x = 10 with cx = -4 covers
    // columns 6 to 9.
    if (ropUsesSource(static_cast<BYTE>(rop >> 16)))
        return FALSE;
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        recordCall(context, "PatBlt" + numbers({x, y, cx, cy, static_cast<LONG>(rop >> 16)}));
        return blit(context, nullptr, x, y, cx, cy, 0, 0, rop);
    });
}

size_t pixelReadCount() {
    return gPixelReads.load();
}
