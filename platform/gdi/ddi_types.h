// The graphics engine's scalar and handle types, with the widths the driver
// interface gives them on a 64-bit system: 32-bit integers and flags, 28.4
// fixed-point coordinates in a LONG, single-precision floats, and handles as
// opaque pointers of distinct types so that one cannot pass for another.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>

using FLONG = ULONG;
using FIX = LONG;
using FLOATL = float;
using MIX = ULONG;
using ROP4 = ULONG;
using HGLYPH = ULONG;
using LDECI4 = LONG;
using ULONG_PTR = std::uintptr_t;
using PFN = void (*)();

// Device technologies: what GetDeviceCaps(TECHNOLOGY) answers and what a
// driver's GDIINFO gives as ulTechnology.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

using HDEV = struct HDEV__*;
using DHPDEV = struct DHPDEV__*;
using HSURF = struct HSURF__*;
using DHSURF = struct DHSURF__*;
using HBITMAP = struct HBITMAP__*;
using HPALETTE = struct HPALETTE__*;

struct POINTL {
    LONG x;
    LONG y;
};

struct POINTFIX {
    FIX x;
    FIX y;
};

struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZEL {
    LONG cx;
    LONG cy;
};

/// A line width or style value: a float for geometric lines, an integer
/// for cosmetic ones.
union FLOAT_LONG {
    FLOATL e;
    LONG l;
};

static_assert(sizeof(POINTL) == 8 && sizeof(POINTFIX) == 8 && sizeof(SIZEL) == 8);
static_assert(sizeof(RECTL) == 16 && offsetof(RECTL, bottom) == 12);
static_assert(sizeof(FLOAT_LONG) == 4 && sizeof(FIX) == 4 && sizeof(FLOATL) == 4);
