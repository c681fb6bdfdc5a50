// A solid rectangle, or a piece of one, that the reducing filter holds back:
// its area and clip, the drawing parts taken out of its command, and how it
// combines with what lies under it. Areas are in page coordinates, widened
// to 32 bits, and cover left <= x < right, top <= y < bottom; a held area is
// kept ordered.
//
// The parts are counted: the pieces of one rectangle share them. The parts
// of the command's bundle that the record has no field for (a cap, a
// halftone, a transform) are kept once per rectangle and go out with the
// first of its pieces that is drawn.
#pragma once

#include "framework/core/counted_ptr.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <memory>

struct HeldArea {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    /// Exchanges left and right, top and bottom, where they are reversed.
    void normalize();
    /// The area both cover; meaningful only when they overlap.
    HeldArea intersection(const HeldArea& other) const;
};

/// Up to four areas, in order.
struct HeldAreaPieces {
    std::array<HeldArea, 4> area;
    int count = 0;
};

struct HeldRectangle {
    /// omitFlags bits: the part was missing from the command.
    static constexpr WORD kNoClip = 0x01;
    static constexpr WORD kNoPen = 0x04;
    static constexpr WORD kNoFillMode = 0x08;
    static constexpr WORD kNoJoint = 0x10;
    /// clipKind values.
    static constexpr LONG kClippedToRectangle = 0;
    static constexpr LONG kClippedToPage = 1;
    /// mix values: the binary raster operation plus one.
    static constexpr WORD kCopyMix = 13;
    static constexpr WORD kXorMix = 7;

    WORD omitFlags = 0;
    HeldArea rect;
    LONG clipKind = kClippedToPage;
    HeldArea clipRect;
    LONG clipRegion = 0;
    LONG clipFillRule = 0;
    GCountedRef brush;
    GCountedRef pen;
    WORD mix = 0;
    WORD rop = 0;
    LONG ropKind = 0;
    GCountedRef fillMode;
    GCountedRef joint;
    /// The rest of the command's bundle, shared by the rectangle's pieces and
    /// emptied when the first of them is drawn; null when there was none.
    std::shared_ptr<GCountedRef> otherParts;
};

/// Combination rules: the two combine; their common area is dropped; their
/// common area becomes an opaque copy of the new colour; the new rectangle
/// stays whole.
constexpr int kCombines = 0x01;
constexpr int kDropsCommonArea = 0x02;
constexpr int kCommonAreaOpaque = 0x04;
constexpr int kStaysWhole = 0x10;

/// The binary mix of a raster-operation code: bits 4-5 and 0-1 of its
/// ternary operation, plus one.
WORD mixOf(WORD rop);
/// Whether two areas share any pixel.
bool rectanglesOverlap(const HeldArea& a, const HeldArea& b);
/// Pieces that cover `outer` minus `inner` without overlap; `inner` lies
/// inside `outer`.
HeldAreaPieces subtractRectangle(const HeldArea& outer, const HeldArea& inner);
/// How a new rectangle `x` combines with a held rectangle `h` it overlaps;
/// 0 when they cannot.
int combineRule(const HeldRectangle& x, const HeldRectangle& h);
/// Turns `r` into a plain copy when `rule` asks for an opaque common area.
void makeOpaque(HeldRectangle& r, int rule);
