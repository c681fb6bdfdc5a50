// A test-side engine bitmap for the drawing calls: made top-down or
// bottom-up, locked for its life, its pixels read and written here by the
// format's own arithmetic (not through the engine), so a test judges the
// engine's pixels independently.
#pragma once

#include "platform/gdi/clip_objects.h"
#include "platform/gdi/surfaces.h"

#include <string>
#include <vector>

class EngineBitmap {
public:
    EngineBitmap(LONG width, LONG height, ULONG format, bool topDown = true);
    ~EngineBitmap();
    EngineBitmap(const EngineBitmap&) = delete;
    EngineBitmap& operator=(const EngineBitmap&) = delete;

    SURFOBJ* surface() const { return fSurface; }
    LONG width() const { return fWidth; }
    LONG height() const { return fHeight; }

    ULONG pixel(LONG x, LONG y) const;
    void setPixel(LONG x, LONG y, ULONG value);
    void fill(ULONG value);
    /// One character a pixel, rows joined by '\n': '#' for `ink`, '.' else.
    std::string picture(ULONG ink) const;

private:
    BYTE* at(LONG x, LONG y, ULONG& shift) const;

    LONG fWidth;
    LONG fHeight;
    ULONG fDepth;
    HBITMAP fBitmap;
    SURFOBJ* fSurface;
};

/// An engine clip holding `rects` as its region, deleted with the scope.
class RegionClip {
public:
    explicit RegionClip(const std::vector<RECTL>& rects);
    ~RegionClip();
    RegionClip(const RegionClip&) = delete;
    RegionClip& operator=(const RegionClip&) = delete;
    CLIPOBJ* get() const { return fClip; }

private:
    CLIPOBJ* fClip;
};

/// The depths a table of cases runs at, with the value of black and of
/// white in each (a grey ramp below 24 bits).
struct Depth {
    ULONG format;
    ULONG black;
    ULONG white;
};
inline constexpr Depth kDepths[] = {{BMF_1BPP, 0, 1}, {BMF_8BPP, 0, 0xFF}, {BMF_24BPP, 0, 0xFFFFFF}};
