// The band bitmap on its own: how a page is divided into bands at each
// depth and scale, the origins GDI is given, the scaling of rectangles and
// paths, and the clip pieces of each band, checked pixel by pixel against
// the clip cut to the band.
#include "winnt/device/band_clip_enum_nt.h"
#include "winnt/device/band_surface_nt.h"

#include "platform/gdi/clip_objects.h"
#include "platform/gdi/path_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

// One page and what setup() must make of it. `banding` is setup()'s answer, and `singleBand` asks
// for the whole page in one piece.
struct BandCase {
    const char* name;
    SIZEL page;
    ULONG format;
    int singleBand;
    LONG bandHeight;
    LONG bandCount;
    int banding;
    LONG lastBandRows;
};

TEST(BandSurface, DividesThePageIntoThirdsInWholeMultiplesOf16Rows) {
    // A third of the page is rounded down to a multiple of 16, and the last band takes what is
    // left. 6600 rows give 2200, then 2192, so three bands cover 6576 rows and a fourth has 24.
    // 7016 rows give 2336 and leave 8.
    const BandCase cases[] = {
        {"Letter at 600 dpi, 1 bit", {5100, 6600}, BMF_1BPP, 0, 2192, 4, 1, 24},
        {"Letter at 600 dpi, 8 bits", {5100, 6600}, BMF_8BPP, 0, 2192, 4, 1, 24},
        {"Letter at 600 dpi, 24 bits", {5100, 6600}, BMF_24BPP, 0, 2192, 4, 1, 24},
        {"an odd width, 1 bit", {4961, 7016}, BMF_1BPP, 0, 2336, 4, 1, 8},
        {"48 rows", {100, 48}, BMF_1BPP, 0, 16, 3, 1, 16},
        {"47 rows", {100, 47}, BMF_1BPP, 0, 47, 1, 0, 47},
        {"one row", {100, 1}, BMF_8BPP, 0, 1, 1, 0, 1},
        {"whole page", {5100, 6600}, BMF_1BPP, 1, 6600, 1, 0, 6600},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBandSurfaceNT band;
        EXPECT_EQ(band.setup(nullptr, nullptr, c.page, c.format, c.singleBand), c.banding);
        EXPECT_EQ(band.bandHeight(), c.bandHeight);
        EXPECT_EQ(band.bandCount(), c.bandCount);
        // Checks the table's own arithmetic, so that height, count and remainder of a row in it
        // agree with each other.
        EXPECT_EQ(c.page.cy - (c.bandCount - 1) * c.bandHeight, c.lastBandRows);
    }
}

TEST(BandSurface, TakeOverCarriesTheOtherGeometryOnlyWhenItHasOne) {
    GBandSurfaceNT other;
    other.setup(nullptr, reinterpret_cast<HDEV>(1), SIZEL{5100, 6600}, BMF_8BPP, 0);
    GBandSurfaceNT band;
    // Starts out as one band of another size, so each value taken over differs from the old one:
    // the count goes from 1 to 4 and the width from 640 to 5100.
    band.setup(nullptr, reinterpret_cast<HDEV>(1), SIZEL{640, 480}, BMF_1BPP, 1);
    band.takeOver(nullptr, GBandSurfaceNT{});
    EXPECT_EQ(band.bandCount(), 1) << "an object without geometry hands over nothing";
    EXPECT_EQ(band.pageSize().cx, 640);
    band.takeOver(nullptr, other);
    EXPECT_EQ(band.isBanding(), 1);
    EXPECT_EQ(band.bandHeight(), 2192);
    EXPECT_EQ(band.bandCount(), 4);
    EXPECT_EQ(band.pageSize().cx, 5100);
}

TEST(BandSurface, APageUnder48RowsIsOneBandAndNeverDividesByZero) {
    // Below 48 rows a third is less than 16 and rounds down to 0: 47 / 3 is 15. The height has to
    // come out as at least 1 even for a page of no rows, since the page is divided by it.
    for (LONG rows = 0; rows < 48; ++rows) {
        SCOPED_TRACE(rows);
        GBandSurfaceNT band;
        EXPECT_EQ(band.setup(nullptr, nullptr, SIZEL{64, rows}, BMF_1BPP, 0), 0);
        EXPECT_EQ(band.bandCount(), 1);
        EXPECT_GE(band.bandHeight(), 1);
    }
}

/// Steps through a page's bands as GDI does; answers the origins given.
std::vector<POINTL> bandOrigins(GBandSurfaceNT& band, float scale) {
    std::vector<POINTL> origins;
    // The order is fixed: startPage sets the scale, resetBands goes back before the first band,
    // and the first nextBand then gives band one.
    band.startPage(scale, scale);
    band.resetBands();
    POINTL origin{};
    int status = band.nextBand(&origin, scale, scale);
    EXPECT_EQ(status, GBandSurfaceNT::kFirstBand);
    // Each origin is stored before the next step, so the -1 that marks the end is not in the list.
    // The limit of 100 stops a page that does not finish.
    while (status != GBandSurfaceNT::kPageFinished && origins.size() < 100) {
        origins.push_back(origin);
        EXPECT_NE(band.surface(), nullptr);
        status = band.nextBand(&origin, scale, scale);
    }
    EXPECT_EQ(origin.x, -1);
    EXPECT_EQ(origin.y, -1);
    return origins;
}

// POINTL has no comparison operator, so the points become pairs that EXPECT_EQ can compare and
// print.
std::vector<std::pair<LONG, LONG>> pairsOf(const std::vector<POINTL>& points) {
    std::vector<std::pair<LONG, LONG>> pairs;
    for (const POINTL& p : points)
        pairs.emplace_back(p.x, p.y);
    return pairs;
}

TEST(BandSurface, EachBandsOriginIsItsTopInPageUnits) {
    GBandSurfaceNT band;
    band.setup(nullptr, nullptr, SIZEL{5100, 6600}, BMF_1BPP, 0);
    EXPECT_EQ(pairsOf(bandOrigins(band, 1.0F)),
              (std::vector<std::pair<LONG, LONG>>{{0, 0}, {0, 2192}, {0, 4384}, {0, 6576}}));
    ASSERT_NE(band.surface(), nullptr);
    EXPECT_EQ(band.surface()->sizlBitmap.cx, 5100);
    // The bitmap is ten rows taller than a band and keeps that size to the end, although the last
    // band has just 24 rows of the page.
    EXPECT_EQ(band.surface()->sizlBitmap.cy, 2192 + 10);
}

TEST(BandSurface, AtHalfScaleTheBitmapIsHalfTheWidthAndOriginsAreInPageUnits) {
    GBandSurfaceNT band;
    band.setup(nullptr, nullptr, SIZEL{5100, 6600}, BMF_1BPP, 0);
    // The scaled page has 3300 rows and a band still has 2192, so two bands are enough. The second
    // starts at scaled row 2192, which is row 4384 of the unscaled page.
    EXPECT_EQ(pairsOf(bandOrigins(band, 0.5F)), (std::vector<std::pair<LONG, LONG>>{{0, 0}, {0, 2192 * 2}}));
    EXPECT_EQ(band.scaledPageSize().cx, 2550);
    EXPECT_EQ(band.scaledPageSize().cy, 3300);
    ASSERT_NE(band.surface(), nullptr);
    EXPECT_EQ(band.surface()->sizlBitmap.cx, 2550);
}

TEST(BandSurface, ScalesThatAreNotUsableLeaveThePageAtFullSize) {
    // Zero, negative, huge, infinite and not-a-number scales are all refused. The last needs care,
    // because every ordered comparison with it is false.
    for (const float scale : {0.0F, -1.0F, 1e30F, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(scale);
        GBandSurfaceNT band;
        band.setup(nullptr, nullptr, SIZEL{640, 480}, BMF_8BPP, 0);
        band.startPage(scale, scale);
        EXPECT_EQ(band.isScaled(), 0);
        EXPECT_EQ(band.scaledPageSize().cx, 640);
        EXPECT_EQ(band.scaledPageSize().cy, 480);
    }
}

TEST(BandSurface, APageNoBitmapCanHoldStepsThroughItsBandsWithoutASurface) {
    GBandSurfaceNT band;
    // A row takes 600,000 bytes, so 30,000 rows would need 18 billion. The bitmap cannot be made,
    // yet the page must still give its first band and then its end.
    band.setup(nullptr, nullptr, SIZEL{200000, 30000}, BMF_24BPP, 1);
    POINTL origin{};
    EXPECT_EQ(band.nextBand(&origin, 1.0F, 1.0F), GBandSurfaceNT::kFirstBand);
    EXPECT_EQ(band.surface(), nullptr);
    EXPECT_EQ(band.nextBand(&origin, 1.0F, 1.0F), GBandSurfaceNT::kPageFinished);
    EXPECT_EQ(origin.y, -1);
}

TEST(BandSurface, ScaleRectMultipliesEachEdgeOnlyWhileScaled) {
    GBandSurfaceNT band;
    band.setup(nullptr, nullptr, SIZEL{1000, 1000}, BMF_1BPP, 0);
    RECTL rect{101, 203, 305, 407};
    EXPECT_EQ(band.scaleRect(&rect), 0);
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<LONG>{101, 203, 305, 407}));
    band.startPage(0.5F, 0.25F);
    EXPECT_EQ(band.scaleRect(&rect), 1);
    // Each edge is multiplied and cut down to a whole number: 101 * 0.5 = 50.5 gives 50, 203 *
    // 0.25 = 50.75 gives 50, 305 gives 152 and 407 gives 101.
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<LONG>{50, 50, 152, 101}));

    // The unit scale is counted, so two pushes need two pops before the page's scale applies
    // again.
    band.pushUnitScale();
    band.pushUnitScale();
    EXPECT_EQ(band.isScaled(), 0);
    EXPECT_EQ(band.scaleRect(&rect), 0);
    band.popUnitScale();
    EXPECT_EQ(band.isScaled(), 0) << "scaling resumes only when the outer bracket closes";
    band.popUnitScale();
    EXPECT_EQ(band.isScaled(), 1);
}

// One piece of a path as the enumeration hands it out. The defaulted comparison covers flags and
// points, so whole paths can be compared at once.
struct PathRecord {
    FLONG flags;
    std::vector<std::pair<FIX, FIX>> points;
    bool operator==(const PathRecord&) const = default;
};

std::vector<PathRecord> recordsOf(PATHOBJ* path) {
    std::vector<PathRecord> records;
    PATHOBJ_vEnumStart(path);
    BOOL more = TRUE;
    while (more) {
        // The answer says whether more pieces follow, so the call that answers FALSE can still
        // deliver one. That is why the data is stored after each call, and a piece without points
        // is left out.
        PATHDATA data{};
        more = PATHOBJ_bEnum(path, &data);
        PathRecord record{data.flags, {}};
        for (ULONG i = 0; i < data.count; ++i)
            record.points.emplace_back(data.pptfx[i].x, data.pptfx[i].y);
        if (data.count)
            records.push_back(record);
    }
    return records;
}

TEST(BandSurface, ScaledPathsPast16BitsHoldTheirPlace) {
    PATHOBJ* original = EngCreatePath();
    POINTFIX far[] = {{0x7FFFFFF0, 0x7FFFFFF0}, {-0x7FFFFFF0, 0x100000}};
    PATHOBJ_bMoveTo(original, {0, 0});
    PATHOBJ_bPolyLineTo(original, far, 2);
    GBandSurfaceNT band;
    band.setup(nullptr, nullptr, SIZEL{1000, 1000}, BMF_1BPP, 0);
    // Sixteen times 0x7FFFFFF0 does not fit 32 bits, so x must stop at the largest or smallest
    // value instead of wrapping to the other side. The vertical half stays in range: 0x100000
    // becomes 0x80000.
    band.startPage(16.0F, 0.5F);
    PATHOBJ* path = original;
    ASSERT_EQ(band.scalePath(&path), 1);
    const std::vector<PathRecord> records = recordsOf(path);
    ASSERT_EQ(records.size(), 1u);
    // Scales are single precision: 0x7FFFFFF0 is held as 2^31, so its half
    // is 2^30.
    EXPECT_EQ(records[0].points,
              (std::vector<std::pair<FIX, FIX>>{{0, 0}, {INT32_MAX, 0x40000000}, {INT32_MIN, 0x80000}}));
    band.restoreClip();
    EngDeletePath(original);
}

TEST(BandSurface, ScalePathCopiesEveryFigureCurvesAndClosesScaled) {
    PATHOBJ* original = EngCreatePath();
    ASSERT_NE(original, nullptr);
    POINTFIX lines[] = {{1600, 0}, {1600, 1600}};
    POINTFIX curve[] = {{3200, 3200}, {4800, 3200}, {6400, 4800}};
    PATHOBJ_bMoveTo(original, {0, 0});
    PATHOBJ_bPolyLineTo(original, lines, 2);
    PATHOBJ_bCloseFigure(original);
    // Odd coordinates show the rounding: 1601 * 0.5 = 800.5 and 3203 * 0.25 = 800.75 both become
    // 800. This second figure is left open, so its flags differ from those of the closed one.
    PATHOBJ_bMoveTo(original, {1601, 3203});
    PATHOBJ_bPolyBezierTo(original, curve, 3);
    PATHOBJ_bPolyLineTo(original, lines, 1);

    GBandSurfaceNT band;
    band.setup(nullptr, nullptr, SIZEL{1000, 1000}, BMF_1BPP, 0);
    PATHOBJ* path = original;
    // Without a scale there is no copy, and the caller goes on with its own path.
    EXPECT_EQ(band.scalePath(&path), 0);
    EXPECT_EQ(path, original);

    band.startPage(0.5F, 0.25F);
    ASSERT_EQ(band.scalePath(&path), 1);
    ASSERT_NE(path, original);
    std::vector<PathRecord> expected = recordsOf(original);
    // The expected path is the original's pieces with their points scaled and their flags
    // untouched, so a lost close or a curve turned into lines would show.
    for (PathRecord& record : expected) {
        for (auto& [x, y] : record.points) {
            x = static_cast<FIX>(x * 0.5);
            y = static_cast<FIX>(y * 0.25);
        }
    }
    EXPECT_EQ(recordsOf(path), expected);
    EXPECT_EQ(path->fl, original->fl);
    band.restoreClip();  // frees the copy; the sanitizers see a leak otherwise
    EngDeletePath(original);
}

/// The pixels a clip lets through: the region's rectangles inside its
/// bounds, or its bounds for a clip without region.
std::set<std::pair<LONG, LONG>> pixelsOf(CLIPOBJ* clip) {
    std::vector<RECTL> rects;
    if (clip->iDComplexity == DC_COMPLEX) {
        CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
        BOOL more = TRUE;
        while (more) {
            // The buffer has room for one rectangle, so the region comes out one at a time. The
            // last call may bring a rectangle while answering FALSE, hence the test of the count
            // after each call.
            ENUMRECTS one{0, {}};
            more = CLIPOBJ_bEnum(clip, sizeof one, reinterpret_cast<ULONG*>(&one));
            if (one.c)
                rects.push_back(one.arcl[0]);
        }
    } else {
        rects.push_back(clip->rclBounds);
    }
    std::set<std::pair<LONG, LONG>> pixels;
    // The region's rectangles are cut to the bounds, because a piece may narrow its bounds without
    // the region itself changing.
    const RECTL& b = clip->rclBounds;
    for (const RECTL& r : rects) {
        for (LONG y = std::max(r.top, b.top); y < std::min(r.bottom, b.bottom); ++y)
            for (LONG x = std::max(r.left, b.left); x < std::min(r.right, b.right); ++x)
                pixels.emplace(x, y);
    }
    return pixels;
}

struct ClipCase {
    const char* name;
    std::vector<RECTL> region;  // empty: no clip at all
    float scale;
};

TEST(BandClipEnum, PiecesCoverExactlyTheClipInsideTheBand) {
    // The last case checks rounding: at half scale the columns 0-20, 20-40 and 41-64 become 0-10,
    // 10-20 and 20-32. The gap at column 40 disappears, and the neighbors must touch without
    // sharing a column.
    const ClipCase cases[] = {
        {"no clip", {}, 1.0F},
        {"a rectangle across the band's bottom", {{5, 10, 40, 90}}, 1.0F},
        {"a region inside the band", {{2, 2, 10, 8}, {20, 2, 30, 8}, {2, 8, 30, 20}}, 1.0F},
        {"a region across the band", {{0, 30, 20, 70}, {30, 30, 60, 100}, {10, 100, 50, 140}}, 1.0F},
        {"a region wholly below the band", {{0, 100, 20, 120}, {30, 100, 40, 120}}, 1.0F},
        {"a rectangle, scaled", {{6, 10, 41, 91}}, 0.5F},
        {"a region, scaled", {{0, 30, 21, 71}, {31, 30, 63, 101}, {10, 101, 51, 141}}, 0.5F},
        {"side by side on one row, scaled", {{0, 0, 20, 40}, {20, 0, 40, 40}, {41, 0, 64, 40}}, 0.5F},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBandSurfaceNT band;
        band.setup(nullptr, nullptr, SIZEL{64, 200}, BMF_1BPP, 0);
        band.startPage(c.scale, c.scale);
        // 200 / 3 is 66, rounded down to 64. The expected pixels below are cut to this height.
        ASSERT_EQ(band.bandHeight(), 64);
        CLIPOBJ* clip = nullptr;
        if (!c.region.empty()) {
            clip = EngCreateClip();
            ASSERT_TRUE(EngSetClipRegion(clip, c.region.data(), static_cast<ULONG>(c.region.size()), nullptr));
        }
        const CLIPOBJ before = clip ? *clip : CLIPOBJ{};
        // Expected: each rectangle scaled, cut to the band (0, 0, width, 64).
        std::set<std::pair<LONG, LONG>> expected;
        const std::vector<RECTL> whole{{0, 0, 64, 200}};
        for (RECTL r : c.region.empty() ? whole : c.region) {
            // The band's own scaling is used for the expected pixels, so the test is about how the
            // clip is cut into pieces and not about rounding.
            band.scaleRect(&r);
            for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, 64); ++y)
                for (LONG x = std::max<LONG>(r.left, 0); x < std::min(r.right, band.scaledPageSize().cx); ++x)
                    expected.emplace(x, y);
        }
        std::set<std::pair<LONG, LONG>> covered;
        size_t overlaps = 0;
        {
            // The enumerator lives in its own block, so it is gone before the caller's clip is
            // compared and deleted.
            GBandClipEnumNT pieces(band, clip);
            while (CLIPOBJ* piece = pieces.next()) {
                for (const auto& pixel : pixelsOf(piece))
                    overlaps += covered.insert(pixel).second ? 0 : 1;
            }
        }
        EXPECT_EQ(covered, expected);
        EXPECT_EQ(overlaps, 0u);
        if (clip) {
            EXPECT_EQ(std::vector<LONG>({clip->rclBounds.left, clip->rclBounds.top, clip->rclBounds.right,
                                         clip->rclBounds.bottom, clip->iDComplexity, clip->fjOptions}),
                      std::vector<LONG>({before.rclBounds.left, before.rclBounds.top, before.rclBounds.right,
                                         before.rclBounds.bottom, before.iDComplexity, before.fjOptions}))
                << "the caller's clip is as it was";
            EngDeleteClip(clip);
        }
    }
}

}  // namespace
