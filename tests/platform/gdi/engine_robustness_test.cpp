/*
 * Feeds the drawing engine invalid, empty, enormous and random input and checks that it refuses
 * cleanly, succeeds without drawing, or stays inside the bitmap. The refusal test compares the
 * bitmap with a picture taken beforehand, and the random test surrounds the bitmap's memory with
 * guard bytes and looks at them after each call. Other tests check that running out of memory
 * becomes a FALSE answer and that the count of live surfaces returns to its starting value. Engine
 * objects are released by their holders at scope end, except for a few raw surfaces that the tests
 * unlock and delete themselves.
 */
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/out_of_memory.h"
#include "platform/gdi/path_objects.h"
#include "tests/platform/gdi/engine_bitmap.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace {

constexpr MIX kRobustCopyPen = 0x0D0D;
// Differs from the 0xFF that fills the bitmap, so a guard byte overwritten with the background
// colour is noticed.
constexpr BYTE kGuard = 0x5A;
constexpr size_t kGuardBytes = 64;

/// An engine bitmap over the middle of a buffer whose guard bytes on both
/// sides show any write outside the bitmap.
class GuardedBitmap {
public:
    GuardedBitmap(LONG width, LONG height, ULONG format, ULONG bitsPerPixel)
        : fStride(((width * static_cast<LONG>(bitsPerPixel) + 31) / 32) * 4),
          fBuffer(kGuardBytes * 2 + static_cast<size_t>(fStride) * static_cast<size_t>(height), kGuard) {
        std::fill(fBuffer.begin() + kGuardBytes, fBuffer.end() - kGuardBytes, BYTE{0xFF});
        // The bitmap draws straight into the caller's memory, past the leading guard. The vector
        // must not be resized while the bitmap exists, since that could move the bytes the engine
        // points at.
        fBitmap = EngCreateBitmap(SIZEL{width, height}, fStride, format, 0, fBuffer.data() + kGuardBytes);
        fSurface = EngLockSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    ~GuardedBitmap() {
        // The lock is given up before the surface is deleted. Both happen in the destructor body,
        // while fBuffer still exists, because members are destroyed only afterwards.
        EngUnlockSurface(fSurface);
        EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    SURFOBJ* surface() const { return fSurface; }
    bool guardsIntact() const {
        for (size_t i = 0; i < kGuardBytes; ++i) {
            // One index checks both ends: i runs up from the first byte and size - 1 - i runs down
            // from the last, so 64 steps cover both guards.
            if (fBuffer[i] != kGuard || fBuffer[fBuffer.size() - 1 - i] != kGuard)
                return false;
        }
        return true;
    }

private:
    LONG fStride;
    std::vector<BYTE> fBuffer;
    HBITMAP fBitmap = nullptr;
    SURFOBJ* fSurface = nullptr;
};

// The figure stays open, which lets callers add further points, as the box in the refusal test
// does before closing it.
EnginePath linePath(POINTFIX from, POINTFIX to) {
    EnginePath path(EngCreatePath());
    PATHOBJ_bMoveTo(path.get(), from);
    PATHOBJ_bPolyLineTo(path.get(), &to, 1);
    return path;
}

TEST(EngineDrawing, RefusesWhatItCannotDrawAndDrawsNothing) {
    EngineBitmap bitmap(16, 16, BMF_8BPP);
    bitmap.fill(0xFF);
    EngineBitmap twoByTwo(2, 2, BMF_8BPP);
    // Its fields equal those of a valid surface, so a check of the fields alone cannot tell it
    // apart; the engine has to know the objects it made.
    SURFOBJ foreign = *bitmap.surface();  // a copy the engine did not make
    const HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{16, 16}, BMF_8BPP);
    SURFOBJ* deviceSurface = EngLockSurface(device);
    EngineBrush black(EngCreateSolidBrush(0));
    // This brush is marked as not solid but has no realized pattern, so there is no colour to take
    // from it.
    BRUSHOBJ driverPattern{kNotSolid, nullptr, 0};
    EnginePath path = linePath(POINTFIX{0, 0}, POINTFIX{15 * 16, 15 * 16});
    // Together with the two corners below and the closing edge this makes a square from (2, 2) to
    // (12, 12). Unlike the diagonal path it has an interior, so a fill would leave visible pixels.
    EnginePath box = linePath(POINTFIX{2 * 16, 2 * 16}, POINTFIX{12 * 16, 2 * 16});
    POINTFIX corners[] = {{12 * 16, 12 * 16}, {2 * 16, 12 * 16}};
    PATHOBJ_bPolyLineTo(box.get(), corners, 2);
    PATHOBJ_bCloseFigure(box.get());
    LINEATTRS cosmetic{};
    // A line without LA_GEOMETRIC reads its style lengths as integers, hence .l here and .e for
    // the geometric lines further down.
    std::vector<FLOAT_LONG> negative{{.l = -3}, {.l = 2}};
    LINEATTRS badStyle{};
    badStyle.fl = LA_STYLED;
    badStyle.cstyle = 2;
    badStyle.pstyle = negative.data();
    // Announces four style entries while pstyle stays null from the value initialization, so the
    // count alone must not be trusted before reading.
    LINEATTRS missingStyle{};
    missingStyle.fl = LA_STYLED;
    missingStyle.cstyle = 4;
    // The complexity 7 is none of DC_TRIVIAL, DC_RECT and DC_COMPLEX, although the bounds are
    // sensible.
    CLIPOBJ unknownClip{0, {0, 0, 16, 16}, 7, 0, 0, 0};
    RECTL whole{0, 0, 16, 16};
    POINTL origin{0, 0};

    struct Case {
        const char* name;
        std::function<BOOL()> call;
    };
    // The calls are wrapped in lambdas so that each runs inside the loop, where the bitmap can be
    // compared right after it. They capture by reference, so the objects above must outlive the
    // array. The mixes 0 and 17 lie just outside the valid range of 1 to 16.
    const Case cases[] = {
        {"null surface", [&] { return EngPaint(nullptr, nullptr, black.get(), nullptr, kRobustCopyPen); }},
        {"foreign surface", [&] { return EngPaint(&foreign, nullptr, black.get(), nullptr, kRobustCopyPen); }},
        {"device surface", [&] { return EngPaint(deviceSurface, nullptr, black.get(), nullptr, kRobustCopyPen); }},
        {"mix 0", [&] { return EngPaint(bitmap.surface(), nullptr, black.get(), nullptr, 0); }},
        {"mix 17", [&] { return EngPaint(bitmap.surface(), nullptr, black.get(), nullptr, 0x1111); }},
        {"null brush", [&] { return EngPaint(bitmap.surface(), nullptr, nullptr, nullptr, kRobustCopyPen); }},
        {"driver's pattern brush", [&] { return EngPaint(bitmap.surface(), nullptr, &driverPattern, nullptr, kRobustCopyPen); }},
        {"unknown clip", [&] { return EngPaint(bitmap.surface(), &unknownClip, black.get(), nullptr, kRobustCopyPen); }},
        {"null path", [&] {
             return EngFillPath(bitmap.surface(), nullptr, nullptr, black.get(), nullptr, kRobustCopyPen, FP_WINDINGMODE);
         }},
        {"null line attributes", [&] {
             return EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, nullptr,
                                  kRobustCopyPen);
         }},
        {"negative style", [&] {
             return EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &badStyle,
                                  kRobustCopyPen);
         }},
        {"missing style", [&] {
             return EngStrokeAndFillPath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), &missingStyle,
                                         black.get(), nullptr, kRobustCopyPen, FP_ALTERNATEMODE);
         }},
        {"stroke brush unreadable", [&] {
             // The fill brush is valid and only the stroke brush is not. Both must be checked
             // before the fill starts, or the box would be painted and the call would then answer
             // FALSE with the bitmap changed.
             return EngStrokeAndFillPath(bitmap.surface(), box.get(), nullptr, nullptr, &driverPattern, &cosmetic,
                                         black.get(), nullptr, kRobustCopyPen, FP_ALTERNATEMODE);
         }},
        {"blit without source", [&] {
             return EngBitBlt(bitmap.surface(), nullptr, nullptr, nullptr, nullptr, &whole, &origin, nullptr, nullptr,
                              nullptr, 0xCCCC);
         }},
        {"blit without mask", [&] {
             // In 0xAACC the two bytes differ: 0xCC copies the source where the mask is 1 and 0xAA
             // keeps the destination where it is 0. Unlike 0xCCCC, it cannot be carried out
             // without a mask.
             return EngBitBlt(bitmap.surface(), twoByTwo.surface(), nullptr, nullptr, nullptr, &whole, &origin,
                              nullptr, black.get(), nullptr, 0xAACC);
         }},
        {"mask of eight bits", [&] {
             return EngBitBlt(bitmap.surface(), twoByTwo.surface(), twoByTwo.surface(), nullptr, nullptr, &whole,
                              &origin, &origin, nullptr, nullptr, 0xAACC);
         }},
        {"blit without brush", [&] {
             return EngBitBlt(bitmap.surface(), nullptr, nullptr, nullptr, nullptr, &whole, nullptr, nullptr, nullptr,
                              nullptr, 0xF0F0);
         }},
        {"blit without rectangle", [&] {
             return EngBitBlt(bitmap.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              black.get(), nullptr, 0xF0F0);
         }},
        {"stretch mode 0", [&] {
             return EngStretchBlt(bitmap.surface(), twoByTwo.surface(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &whole, &whole, nullptr, 0);
         }},
        {"stretch from a device", [&] {
             return EngStretchBlt(bitmap.surface(), deviceSurface, nullptr, nullptr, nullptr, nullptr, nullptr, &whole,
                                  &whole, nullptr, COLORONCOLOR);
         }},
        {"text without string", [&] {
             return EngTextOut(bitmap.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, black.get(), nullptr,
                               nullptr, kRobustCopyPen);
         }},
    };
    const std::string untouched = bitmap.picture(0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(bitmap.picture(0xFF), untouched);
    }
    EngUnlockSurface(deviceSurface);
    EngDeleteSurface(device);
}

TEST(EngineDrawing, NothingToDrawAnswersTrue) {
    EngineBitmap bitmap(8, 8, BMF_1BPP);
    bitmap.fill(1);
    EngineBrush black(EngCreateSolidBrush(0));
    // One rectangle has no width, one has its edges swapped and one lies wholly beyond the 8 by 8
    // bitmap. None of these is an error, in contrast to a missing rectangle.
    RECTL empty{5, 5, 5, 9}, inverted{6, 6, 2, 2}, outside{100, 100, 120, 120};
    RECTL source{0, 0, 0, 0};
    EnginePath none(EngCreatePath());
    for (RECTL* rect : {&empty, &inverted, &outside}) {
        EXPECT_TRUE(EngBitBlt(bitmap.surface(), nullptr, nullptr, nullptr, nullptr, rect, nullptr, nullptr,
                              black.get(), nullptr, 0xF0F0));
        EXPECT_TRUE(EngStretchBlt(bitmap.surface(), bitmap.surface(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  rect, &source, nullptr, COLORONCOLOR));
    }
    EXPECT_TRUE(EngFillPath(bitmap.surface(), none.get(), nullptr, black.get(), nullptr, kRobustCopyPen, FP_ALTERNATEMODE));
    EXPECT_EQ(bitmap.picture(0).find('#'), std::string::npos);
}

TEST(EngineDrawing, HugeCoordinatesDrawOnlyWhatMeetsTheBitmap) {
    EngineBitmap bitmap(16, 16, BMF_1BPP);
    bitmap.fill(1);
    EngineBrush black(EngCreateSolidBrush(0));
    // Staying 16 below the maximum, one pixel, leaves a little room for rounding. The distance
    // from -kFar to kFar is nearly 2^32, so a difference between the end points does not fit in a
    // signed 32-bit value.
    constexpr FIX kFar = std::numeric_limits<FIX>::max() - 16;
    // A diagonal across the whole coordinate space passes the bitmap's
    // diagonal.
    EnginePath path = linePath(POINTFIX{-kFar, -kFar}, POINTFIX{kFar, kFar});
    LINEATTRS cosmetic{};
    ASSERT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &cosmetic,
                              kRobustCopyPen));
    for (LONG i = 0; i < 16; ++i)
        EXPECT_EQ(bitmap.pixel(i, i), 0u) << i;
    EXPECT_EQ(bitmap.pixel(3, 0), 1u);
    // The line spans about 268 million pixels in each direction and the dashes are a thousandth
    // long, so walking every dash from the start would take hundreds of billions of steps. Only
    // the answer is checked here, since the dashes are too fine to predict single pixels.
    std::vector<FLOAT_LONG> dashes{{.e = 0.001f}, {.e = 0.001f}};
    LINEATTRS styled{};
    styled.fl = LA_GEOMETRIC | LA_STYLED;
    styled.elWidth.e = 3;
    styled.cstyle = 2;
    styled.pstyle = dashes.data();
    EXPECT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &styled,
                              kRobustCopyPen));
}

// Its caps reach far, so the line is cut into dashes far beyond the
// bitmap: tiny dashes once made that take years.
TEST(EngineDrawing, AVeryWideStyledLineWithTinyDashesIsDrawn) {
    EngineBitmap bitmap(16, 16, BMF_1BPP);
    bitmap.fill(1);
    EngineBrush black(EngCreateSolidBrush(0));
    constexpr FIX kFar = std::numeric_limits<FIX>::max() - 16;
    EnginePath path = linePath(POINTFIX{-kFar, 8 * 16}, POINTFIX{kFar, 8 * 16});
    std::vector<FLOAT_LONG> dashes{{.e = 0.01f}, {.e = 0.01f}};
    LINEATTRS wide{};
    wide.fl = LA_GEOMETRIC | LA_STYLED;
    // Half the width, 500,000, is how far a round cap reaches, so dashes that far to either side
    // can still touch the bitmap. With a period of 0.02 that alone would be some 50 million
    // dashes.
    wide.elWidth.e = 1e6f;
    wide.eMiterLimit = 500;
    wide.iEndCap = ENDCAP_ROUND;
    wide.cstyle = 2;
    wide.pstyle = dashes.data();
    EXPECT_TRUE(EngStrokePath(bitmap.surface(), path.get(), nullptr, nullptr, black.get(), nullptr, &wide, kRobustCopyPen));
    // The pixel lies on the line itself, and gaps of 0.01 are covered by the huge caps of the
    // neighbouring dashes.
    EXPECT_EQ(bitmap.pixel(8, 8), 0u);
}

TEST(EngineDrawing, AnAllocationFailureAnswersFalse) {
    // The return type is written out because a lambda that only throws would otherwise be deduced
    // to return void. The second check shows that an ordinary result passes through unchanged.
    EXPECT_FALSE(falseWhenOutOfMemory([]() -> BOOL { throw std::bad_alloc(); }));
    EXPECT_TRUE(falseWhenOutOfMemory([]() -> BOOL { return TRUE; }));
}

TEST(EngineDrawing, LiveSurfacesAndTheirBytesAreCounted) {
    // Counts are compared with this starting point rather than with zero, so surfaces alive
    // elsewhere in the process do not matter.
    const SurfaceCounts before = engineLiveSurfaces();
    std::vector<BYTE> own(64 * 4);
    {
        EngineBitmap engineBits(100, 10, BMF_8BPP);
        const HBITMAP callerBits = EngCreateBitmap(SIZEL{64, 4}, 64, BMF_8BPP, 0, own.data());
        const SurfaceCounts during = engineLiveSurfaces();
        EXPECT_EQ(during.surfaces, before.surfaces + 2);
        // Only the bitmap whose memory the engine allocated adds bytes: 100 pixels of 8 bits need
        // no padding, so 10 rows make 1000. The 256 bytes of the caller's buffer are not counted,
        // though its surface is.
        EXPECT_EQ(during.bytes, before.bytes + 100 * 10);
        EngDeleteSurface(reinterpret_cast<HSURF>(callerBits));
    }
    const SurfaceCounts after = engineLiveSurfaces();
    EXPECT_EQ(after.surfaces, before.surfaces);
    EXPECT_EQ(after.bytes, before.bytes);
}

/// Random paths, clips, brushes, raster operations and rectangles, many far
/// outside the bitmap: each call may answer either way, but nothing outside
/// the bitmap is ever written (the sanitizers watch the reads).
TEST(EngineDrawing, SeededRandomCallsNeverTouchMemoryOutsideTheBitmap) {
    // The seed is fixed, so a run can be repeated and the round number in the trace finds the
    // failing call again.
    std::mt19937 random(38);
    // The four ranges go from near the bitmap (-8 to 39) to the full 32 bits. In the third the
    // magnitude is at most 0x3FFFFFF, which times 16 still fits in 32 bits; values from the last
    // range can overflow in that conversion.
    auto coordinate = [&]() -> LONG {
        switch (random() % 4) {
        case 0: return static_cast<LONG>(random() % 48) - 8;
        case 1: return static_cast<LONG>(random() % 2000) - 1000;
        case 2: return static_cast<LONG>(random() % 0x7FFFFFF) - 0x3FFFFFF;
        default: return static_cast<LONG>(random());
        }
    };
    struct Format {
        ULONG format;
        ULONG bits;
    };
    const Format formats[] = {{BMF_1BPP, 1}, {BMF_8BPP, 8}, {BMF_24BPP, 24}};
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        const Format& format = formats[random() % 3];
        GuardedBitmap target(static_cast<LONG>(1 + random() % 40), static_cast<LONG>(1 + random() % 40), format.format,
                             format.bits);
        EngineBitmap other(static_cast<LONG>(1 + random() % 20), static_cast<LONG>(1 + random() % 20),
                           formats[random() % 3].format);
        EngineBitmap mask(static_cast<LONG>(1 + random() % 20), static_cast<LONG>(1 + random() % 20), BMF_1BPP);
        std::vector<RECTL> region;
        // Zero to three rectangles, so an empty region occurs too, and the edges are not sorted,
        // so many rectangles are inverted.
        for (ULONG i = random() % 4; i > 0; --i)
            region.push_back(RECTL{coordinate(), coordinate(), coordinate(), coordinate()});
        RegionClip clip(region);
        EngineBrush solid(EngCreateSolidBrush(random()));
        // The style runs from 0 to 6, one past HS_DIAGCROSS, the highest hatch style.
        EngineBrush hatch(EngCreateHatchBrush(BrushRealizer{}, random() % 7, random(), random()));
        BRUSHOBJ* brush = random() % 2 ? solid.get() : hatch.get();
        POINTL brushOrigin{coordinate(), coordinate()};
        EnginePath path(EngCreatePath());
        PATHOBJ_bMoveTo(path.get(), POINTFIX{coordinate(), coordinate()});
        for (ULONG i = random() % 6; i > 0; --i) {
            POINTFIX points[3] = {{coordinate(), coordinate()}, {coordinate(), coordinate()},
                                  {coordinate(), coordinate()}};
            if (random() % 2)
                PATHOBJ_bPolyBezierTo(path.get(), points, 3);
            else
                PATHOBJ_bPolyLineTo(path.get(), points, 1 + random() % 3);
            if (random() % 3 == 0)
                PATHOBJ_bCloseFigure(path.get());
        }
        // The first length can be 0 but the gap of 0.5 keeps the sum positive. A line without
        // LA_GEOMETRIC reads the same bits as integers, where 0.5f is 0x3F000000, so huge lengths
        // are tried as well.
        std::vector<FLOAT_LONG> style{{.e = static_cast<float>(random() % 9)}, {.e = 0.5f}};
        LINEATTRS line{};
        line.fl = (random() % 2 ? LA_GEOMETRIC : 0) | (random() % 2 ? LA_STYLED : 0) | (random() % 2 ? LA_ALTERNATE : 0);
        if (line.fl & LA_GEOMETRIC)
            line.elWidth.e = static_cast<float>(random() % 30);
        line.iJoin = random() % 3;
        line.iEndCap = random() % 3;
        line.eMiterLimit = static_cast<float>(random() % 12);
        line.cstyle = 2;
        line.pstyle = style.data();
        RECTL rect{coordinate(), coordinate(), coordinate(), coordinate()};
        RECTL from{coordinate(), coordinate(), coordinate(), coordinate()};
        POINTL point{coordinate(), coordinate()}, maskPoint{coordinate(), coordinate()};
        const ROP4 rop4 = random() & 0xFFFF;
        // Runs from 0 to 17 and so includes both invalid neighbours of the range 1 to 16. The fill
        // below repeats it in the second byte; the stroke and the paint leave that byte zero.
        const MIX mix = random() % 18;
        switch (random() % 6) {
        case 0: EngFillPath(target.surface(), path.get(), clip.get(), brush, &brushOrigin, mix | mix << 8, random() % 3); break;
        case 1: EngStrokePath(target.surface(), path.get(), clip.get(), nullptr, brush, &brushOrigin, &line, mix); break;
        case 2: EngPaint(target.surface(), clip.get(), brush, &brushOrigin, mix); break;
        case 3:
            // One time in four the target is its own source, so overlapping copies within a single
            // bitmap are covered.
            EngBitBlt(target.surface(), random() % 4 ? other.surface() : target.surface(), mask.surface(), clip.get(),
                      nullptr, &rect, &point, &maskPoint, brush, &brushOrigin, rop4);
            break;
        case 4:
            EngStretchBltROP(target.surface(), other.surface(), random() % 2 ? mask.surface() : nullptr, clip.get(),
                             nullptr, nullptr, &brushOrigin, &rect, &from, &maskPoint, 1 + random() % 4, brush, rop4);
            break;
        default:
            EngCopyBits(target.surface(), other.surface(), clip.get(), nullptr, &rect, &point);
            break;
        }
        // Checked within the round, before the target is destroyed, so a stray write is tied to
        // the call that made it.
        EXPECT_TRUE(target.guardsIntact());
    }
}

}  // namespace
