// The engine's clip regions, their enumeration and outline, the clipped
// lines of a path, and brushes realised through the driver's entry.
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/engine_devices.h"
#include "tests/support/engine_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Found by argument lookup from the standard algorithms the tests use.
static bool operator==(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// Builds a clip from the rectangles and hands its ownership to the caller. An empty list is
// allowed and gives a trivial clip. The optional rectangle is the area a drawing call touches,
// which matters when an enumeration is started without asking for the whole region.
EngineClip checkedRegionClip(const std::vector<RECTL>& rects, const RECTL* affected = nullptr) {
    EngineClip clip(EngCreateClip());
    EXPECT_TRUE(EngSetClipRegion(clip.get(), rects.data(), static_cast<ULONG>(rects.size()), affected));
    return clip;
}

// Collects what an enumeration already started with CLIPOBJ_cEnumStart delivers, in order. The
// local struct has room for eight rectangles after the count, so perCall must not exceed 8.
std::vector<RECTL> enumerate(CLIPOBJ* clip, ULONG perCall) {
    struct {
        ULONG c;
        RECTL rects[8];
    } chunk{};
    // The size passed in is what limits a call: for two rectangles it is 4 + 2 * 16 = 36 bytes,
    // although the buffer behind it is larger.
    const ULONG bytes = static_cast<ULONG>(sizeof(ULONG) + perCall * sizeof(RECTL));
    std::vector<RECTL> out;
    BOOL more = TRUE;
    // The guard ends the loop after 100 calls, so an enumeration that keeps reporting more fails
    // the test instead of hanging it.
    for (int guard = 0; more && guard < 100; ++guard) {
        more = CLIPOBJ_bEnum(clip, bytes, &chunk.c);
        EXPECT_LE(chunk.c, perCall);
        // Taken over before the loop tests the result, because the call that answers FALSE can
        // still have delivered the last rectangles.
        out.insert(out.end(), chunk.rects, chunk.rects + chunk.c);
    }
    return out;
}

// A staircase: three bands, each shifted right.
const std::vector<RECTL> kStairs{{10, 10, 30, 20}, {15, 20, 40, 30}, {20, 30, 50, 40}};

TEST(ClipObject, ComplexityAndBoundsFollowTheRegion) {
    const EngineClip none = checkedRegionClip({});
    EXPECT_EQ(none->iDComplexity, DC_TRIVIAL);
    // The second rectangle has equal left and right edges and so holds no pixel. Had it counted,
    // the complexity would be DC_COMPLEX and the bounds would reach to 5, 9.
    const EngineClip one = checkedRegionClip({{1, 2, 3, 4}, {5, 5, 5, 9}});
    EXPECT_EQ(one->iDComplexity, DC_RECT) << "an empty rectangle is dropped";
    EXPECT_TRUE(one->rclBounds == (RECTL{1, 2, 3, 4}));
    // Given out of order on purpose: complexity and bounds must not depend on the order of the
    // input. The bounds take left and top from the first step and right and bottom from the last.
    const EngineClip stairs = checkedRegionClip({kStairs[2], kStairs[0], kStairs[1]});
    EXPECT_EQ(stairs->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(stairs->iMode, TC_RECTANGLES);
    EXPECT_TRUE(stairs->rclBounds == (RECTL{10, 10, 50, 40}));
    EXPECT_EQ(EngSetClipRegion(nullptr, kStairs.data(), 3, nullptr), FALSE);
}

TEST(ClipObject, EnumeratesInEachDirectionWithinTheLimitAndTheChunkSize) {
    // Two rectangles share the band from 0 to 5 and one lies in the band below, so the horizontal
    // and vertical parts of a direction can be told apart: left reverses the order within a band,
    // up reverses the order of the bands.
    const EngineClip clip = checkedRegionClip({{0, 0, 5, 5}, {10, 0, 15, 5}, {0, 5, 5, 10}});
    const struct {
        ULONG direction;
        std::vector<RECTL> order;
    } cases[] = {
        {CD_RIGHTDOWN, {{0, 0, 5, 5}, {10, 0, 15, 5}, {0, 5, 5, 10}}},
        {CD_ANY, {{0, 0, 5, 5}, {10, 0, 15, 5}, {0, 5, 5, 10}}},
        {CD_LEFTDOWN, {{10, 0, 15, 5}, {0, 0, 5, 5}, {0, 5, 5, 10}}},
        {CD_RIGHTUP, {{0, 5, 5, 10}, {0, 0, 5, 5}, {10, 0, 15, 5}}},
        {CD_LEFTUP, {{0, 5, 5, 10}, {10, 0, 15, 5}, {0, 0, 5, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        // A limit of 0 means no limit, and the answer is the full count.
        EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, c.direction, 0), 3u);
        // With two rectangles per call, three need two calls, so the order must also hold across a
        // chunk boundary.
        EXPECT_EQ(enumerate(clip.get(), 2), c.order);
    }
    // A limit equal to the count still gives the count; one below it gives the special value
    // instead.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 3), 3u);
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 2), kClipCountOverLimit);
    // A size of two bytes cannot hold even the count, so the call must answer FALSE.
    ULONG tooSmall = 7;
    EXPECT_EQ(CLIPOBJ_bEnum(clip.get(), 2, &tooSmall), FALSE);
}

// Regions given as overlapping rectangles: the engine kept them as given,
// so a writer filling the region under the even-odd rule, or drawing once
// per rectangle, left the overlap blank or inked it twice.
TEST(ClipObject, ARegionIsTheUnionOfItsRectanglesInDisjointBands) {
    const struct {
        const char* name;
        std::vector<RECTL> given;
        // The expected bands. For the two squares, the edges cut the height at 500, 1000, 1500 and
        // 2000. In the middle band the ranges 500 to 1500 and 1000 to 2000 overlap and join into
        // 500 to 2000, while the bands above and below keep the range of one square.
        std::vector<RECTL> region;
    } cases[] = {
        {"two squares overlapping at a corner",
         {{1000, 1000, 2000, 2000}, {500, 500, 1500, 1500}},
         {{500, 500, 1500, 1000}, {500, 1000, 2000, 1500}, {1000, 1500, 2000, 2000}}},
        {"two overlapping bars",
         {{600, 600, 3000, 2000}, {1800, 1200, 4000, 3000}},
         {{600, 600, 3000, 1200}, {600, 1200, 4000, 2000}, {1800, 2000, 4000, 3000}}},
        {"side by side, same height", {{0, 0, 3000, 2000}, {1000, 0, 4000, 2000}}, {{0, 0, 4000, 2000}}},
        {"touching within a band", {{10, 0, 20, 5}, {0, 0, 10, 5}}, {{0, 0, 20, 5}}},
        {"one band over the next with the same ranges", {{0, 0, 5, 5}, {0, 5, 5, 10}}, {{0, 0, 5, 10}}},
        {"one inside the other", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},
        {"a gap between bands", {{0, 0, 5, 5}, {0, 8, 5, 10}}, {{0, 0, 5, 5}, {0, 8, 5, 10}}},
        {"the staircase as given", kStairs, kStairs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineClip clip = checkedRegionClip(c.given);
        EXPECT_EQ(engineClipRegion(clip.get()), c.region);
        // Complexity follows the merged region and not the input: two rectangles that join into
        // one make a DC_RECT clip.
        EXPECT_EQ(clip->iDComplexity, c.region.size() == 1 ? DC_RECT : DC_COMPLEX);
        EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 0), c.region.size());
        EXPECT_EQ(enumerate(clip.get(), 8), c.region);
    }
}

// Whatever the rectangles, each pixel of their union lies in exactly one
// of the region's, and no pixel outside it in any.
TEST(ClipObject, ARegionCoversEachPixelOfTheUnionOnce) {
    constexpr int kSide = 64;
    // A fixed seed makes each run draw the same rectangles, so the round and pixel reported by a
    // failure can be found again.
    unsigned seed = 7;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper half of the state, since the low bits of such a generator repeat after a
        // short period. The result lies from 0 to below - 1.
        return static_cast<LONG>((seed >> 16) % static_cast<unsigned>(below));
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<RECTL> given;
        // One to eight rectangles per round.
        for (int i = 0, n = 1 + next(8); i < n; ++i) {
            const LONG left = next(kSide), top = next(kSide);
            // Right lies between left + 1 and 64, so no rectangle is empty or leaves the grid:
            // with left at 63, next(1) gives 0 and right is 64. Height works the same way.
            given.push_back({left, top, left + 1 + next(kSide - left), top + 1 + next(kSide - top)});
        }
        const std::vector<RECTL> region = engineClipRegion(checkedRegionClip(given).get());
        for (size_t i = 1; i < region.size(); ++i) {
            const RECTL& a = region[i - 1];
            const RECTL& b = region[i];
            // The strict comparison of right and left also rejects ranges that merely touch, as
            // those should have been merged. Bands that overlap in height would pass here and are
            // caught by the pixel count below.
            EXPECT_TRUE(a.top < b.top || (a.top == b.top && a.bottom == b.bottom && a.right < b.left))
                << "y-x band order, ranges apart within a band";
        }
        for (LONG y = 0; y < kSide; ++y)
            for (LONG x = 0; x < kSide; ++x) {
                const auto inside = [x, y](const RECTL& r) {
                    // Right and bottom edges are exclusive, so rectangles that share an edge have
                    // no pixel in common.
                    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
                };
                const bool inUnion = std::any_of(given.begin(), given.end(), inside);
                // An assertion rather than an expectation: the test stops at the first wrong pixel
                // instead of reporting up to 4096 of them.
                ASSERT_EQ(std::count_if(region.begin(), region.end(), inside), inUnion ? 1 : 0)
                    << "pixel " << x << "," << y;
            }
    }
}

TEST(ClipObject, WithoutAllOnlyTheRectanglesTheCallTouchesAreShown) {
    // Rows 12 to 17 lie within the first step, which spans 10 to 19; the other two start at 20 and
    // 30. Passing FALSE therefore leaves one rectangle, while TRUE below shows the full region
    // again.
    const RECTL affected{0, 12, 100, 18};
    const EngineClip clip = checkedRegionClip(kStairs, &affected);
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), FALSE, CT_RECTANGLES, CD_ANY, 0), 1u);
    EXPECT_EQ(enumerate(clip.get(), 8), std::vector<RECTL>{kStairs[0]});
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 0), 3u);
}

TEST(ClipObject, TheOutlineHasOneClosedFigurePerRectangle) {
    const EngineClip clip = checkedRegionClip(kStairs);
    const EnginePath outline(CLIPOBJ_ppoGetPath(clip.get()));
    ASSERT_NE(outline, nullptr);
    PATHOBJ_vEnumStart(outline.get());
    PATHDATA data{};
    std::vector<std::vector<POINTFIX>> figures;
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnum(outline.get(), &data);
        // Begin, end and close flags together mean that one call delivered a complete closed
        // figure, so the points can be stored without joining pieces.
        EXPECT_EQ(data.flags & (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE),
                  PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE);
        // The points are copied, because data is filled anew by the next call.
        figures.emplace_back(data.pptfx, data.pptfx + data.count);
    }
    ASSERT_EQ(figures.size(), 3u);
    const std::vector<POINTFIX> first = figures[0];
    ASSERT_EQ(first.size(), 4u);
    // Path coordinates are fixed point with four fraction bits: 10 becomes 160, 30 becomes 480 and
    // 20 becomes 320. Point 2 is the corner opposite point 0.
    EXPECT_EQ(first[0].x, 160);
    EXPECT_EQ(first[0].y, 160);
    EXPECT_EQ(first[2].x, 480);
    EXPECT_EQ(first[2].y, 320);
    EXPECT_EQ(CLIPOBJ_ppoGetPath(checkedRegionClip({}).get()), nullptr);
    const EngineClip page = checkedRegionClip({});
    // Without rectangles a clip has no area to outline, hence the null above. Once bounds are set,
    // the outline follows them: 100 * 16 = 1600 and 200 * 16 = 3200.
    page->rclBounds = RECTL{0, 0, 100, 200};
    const EnginePath whole(CLIPOBJ_ppoGetPath(page.get()));
    ASSERT_NE(whole, nullptr) << "a trivial clip's outline is its bounds";
    RECTFX bounds{};
    PATHOBJ_vGetBounds(whole.get(), &bounds);
    EXPECT_EQ(bounds.xRight, 1600);
    EXPECT_EQ(bounds.yBottom, 3200);
    EXPECT_EQ(CLIPOBJ_ppoGetPath(nullptr), nullptr);
}

// CLIPLINE ends in an array with one RUN. The seven that follow directly extend it to eight, the
// largest runsPerCall the helper below can be given.
struct ClipLineBuffer {
    CLIPLINE line;
    RUN more[7];
};

// Starts the enumeration and returns one list of runs per call, as pairs of first and last pixel.
// A call without runs still adds an empty list, which is how a line outside the region shows up.
std::vector<std::vector<std::pair<LONG, LONG>>> clipLines(PATHOBJ* path, CLIPOBJ* clip, ULONG runsPerCall) {
    PATHOBJ_vEnumStartClipLines(path, clip, nullptr, nullptr);
    ClipLineBuffer buffer{};
    // One RUN is already counted in the size of CLIPLINE, hence the minus one.
    const ULONG bytes = static_cast<ULONG>(sizeof(CLIPLINE) + (runsPerCall - 1) * sizeof(RUN));
    std::vector<std::vector<std::pair<LONG, LONG>>> lines;
    BOOL more = TRUE;
    for (int guard = 0; more && guard < 100; ++guard) {
        more = PATHOBJ_bEnumClipLines(path, bytes, &buffer.line);
        std::vector<std::pair<LONG, LONG>> runs;
        for (ULONG i = 0; i < buffer.line.c; ++i)
            runs.emplace_back((&buffer.line.arun[0] + i)->iStart, (&buffer.line.arun[0] + i)->iStop);
        lines.push_back(runs);
    }
    return lines;
}

TEST(PathClipLines, RunsHoldExactlyThePixelsInsideTheRegion) {
    const EngineClip clip = checkedRegionClip(kStairs);
    const EnginePath path(EngCreatePath());
    // A horizontal line at y = 25 from x = 0 to x = 60: inside from 15 to 39.
    POINTFIX end{60 * 16 + 8, 25 * 16 + 8};
    PATHOBJ_bMoveTo(path.get(), POINTFIX{8, 25 * 16 + 8});
    PATHOBJ_bPolyLineTo(path.get(), &end, 1);
    using Runs = std::vector<std::vector<std::pair<LONG, LONG>>>;
    // Row 25 crosses the middle step, which spans 15 to 40. The right edge is exclusive but the
    // end of a run is inclusive, so the run stops at 39.
    EXPECT_EQ(clipLines(path.get(), clip.get(), 8), (Runs{{{15, 39}}}));

    // A diagonal down the three steps stays inside from (10, 10) to (39, 39).
    const EnginePath diagonal(EngCreatePath());
    POINTFIX corner{59 * 16 + 8, 59 * 16 + 8};
    PATHOBJ_bMoveTo(diagonal.get(), POINTFIX{8, 8});
    PATHOBJ_bPolyLineTo(diagonal.get(), &corner, 1);
    // One run although three rectangles are crossed: the line passes from one step into the next
    // at rows 20 and 30 without leaving the region, and leaves it at row 40.
    EXPECT_EQ(clipLines(diagonal.get(), clip.get(), 8), (Runs{{{10, 39}}}));

    // Across a gap between two rectangles the line leaves and comes back.
    const EngineClip gap = checkedRegionClip({{0, 0, 10, 10}, {20, 0, 30, 10}, {35, 0, 36, 10}});
    const EnginePath across(EngCreatePath());
    POINTFIX right{60 * 16 + 8, 5 * 16 + 8};
    PATHOBJ_bMoveTo(across.get(), POINTFIX{8, 5 * 16 + 8});
    PATHOBJ_bPolyLineTo(across.get(), &right, 1);
    // The last rectangle is one pixel wide, so its run starts and stops at 35.
    EXPECT_EQ(clipLines(across.get(), gap.get(), 8), (Runs{{{0, 9}, {20, 29}, {35, 35}}}));
    EXPECT_EQ(clipLines(across.get(), gap.get(), 1), (Runs{{{0, 9}}, {{20, 29}}, {{35, 35}}})) << "one run per call";
}

TEST(PathClipLines, ALineOutsideTheRegionHasNoRuns) {
    const EngineClip clip = checkedRegionClip(kStairs);
    const EnginePath path(EngCreatePath());
    // A vertical line at x = 100, well to the right of the staircase, which ends at 50.
    POINTFIX end{100 * 16, 100 * 16};
    PATHOBJ_bMoveTo(path.get(), POINTFIX{100 * 16, 0});
    PATHOBJ_bPolyLineTo(path.get(), &end, 1);
    const auto lines = clipLines(path.get(), clip.get(), 8);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].empty());
    CLIPLINE small{};
    // Four bytes are fewer than a CLIPLINE needs, so nothing can be delivered.
    EXPECT_EQ(PATHOBJ_bEnumClipLines(path.get(), 4, &small), FALSE);
}

// Counts the calls of both callbacks below. Tests that compare it set it to 0 first, because it
// keeps its value from one test to the next.
ULONG gRealized = 0;

// Writes down what the engine passed in, so a test can read it back: the hatch index and the low
// bytes of the two translated colours. The memory comes from the brush itself, and a failed
// allocation is reported as a failed realisation.
BOOL realizeOneByte(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch) {
    ++gRealized;
    auto* record = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, 4));
    if (!record)
        return FALSE;
    record[0] = static_cast<BYTE>(iHatch);
    record[1] = static_cast<BYTE>(pxlo->pulXlate[0]);
    record[2] = static_cast<BYTE>(pxlo->pulXlate[1]);
    return TRUE;
}

BOOL refuse(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    ++gRealized;
    return FALSE;
}

TEST(BrushObject, AHatchBrushIsRealisedOnceWithItsTwoColours) {
    gRealized = 0;
    BRUSHOBJ* hatch = EngCreateHatchBrush(BrushRealizer{realizeOneByte, nullptr}, HS_CROSS, 0x11, 0x22);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->iSolidColor, kNotSolid);
    const auto* record = static_cast<const BYTE*>(BRUSHOBJ_pvGetRbrush(hatch));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], HS_CROSS);
    EXPECT_EQ(record[1], 0x11);
    EXPECT_EQ(record[2], 0x22);
    // The same pointer, with the counters still at one, shows that the second request was answered
    // from the stored realisation.
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), record);
    EXPECT_EQ(EngBrushRealizations(hatch), 1u);
    EXPECT_EQ(gRealized, 1u);
    EngDeleteBrush(hatch);

    BRUSHOBJ* refused = EngCreateHatchBrush(BrushRealizer{refuse, nullptr}, HS_CROSS, 0, 1);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(refused), nullptr);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(refused), nullptr);
    EXPECT_EQ(EngBrushRealizations(refused), 1u) << "a refusal is not asked again";
    EngDeleteBrush(refused);

    BRUSHOBJ* solid = EngCreateSolidBrush(0x00FF0000);
    EXPECT_EQ(solid->iSolidColor, 0x00FF0000u);
    // A solid brush is described by its colour alone, so asking for a realisation gives null.
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
    EngDeleteBrush(solid);
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(nullptr, 4), nullptr);
}

// Deleted brushes are kept for the next ones made: each must start as new.
TEST(BrushObject, ABrushMadeAfterOthersWereDeletedCarriesNothingOfThem) {
    gRealized = 0;
    std::vector<BRUSHOBJ*> deleted;
    for (ULONG i = 0; i < 40; ++i) {
        // The colours differ from brush to brush and the hatch differs from the one used later, so
        // a leftover record would be recognised.
        BRUSHOBJ* hatch = EngCreateHatchBrush(BrushRealizer{realizeOneByte, nullptr}, HS_CROSS, i, i + 1);
        ASSERT_NE(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
        deleted.push_back(hatch);
    }
    for (BRUSHOBJ* brush : deleted)
        EngDeleteBrush(brush);
    for (ULONG i = 0; i < 40; ++i) {
        // Made before the hatch brush in each round, so it is the first to pick up storage that a
        // realised brush has left. It must report neither a record nor a realisation.
        BRUSHOBJ* solid = EngCreateSolidBrush(0x00123456 + i);
        EXPECT_EQ(solid->iSolidColor, 0x00123456 + i);
        EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
        EXPECT_EQ(EngBrushRealizations(solid), 0u);
        BRUSHOBJ* hatch = EngCreateHatchBrush(BrushRealizer{realizeOneByte, nullptr}, HS_BDIAGONAL, 0x30, 0x40);
        const auto* record = static_cast<const BYTE*>(BRUSHOBJ_pvGetRbrush(hatch));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record[0], HS_BDIAGONAL);
        EXPECT_EQ(record[1], 0x30);
        EXPECT_EQ(record[2], 0x40);
        EXPECT_EQ(EngBrushRealizations(hatch), 1u);
        EngDeleteBrush(hatch);
        EngDeleteBrush(solid);
        // Nothing is created between the deletion and these calls, so the storage does not yet
        // belong to another brush.
        EXPECT_EQ(EngBrushRealizations(hatch), 0u) << "a deleted brush is no brush";
        EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
        EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(hatch, 4), nullptr);
    }
    // 40 hatch brushes in the first loop and 40 in the second; the solid ones add nothing.
    EXPECT_EQ(gRealized, 80u);
}

// A driver asks at every drawing call; the answer must follow the device
// the surface names now, also when a device was closed and another made.
TEST(EngineDevice, CheckAbortReadsTheDeviceTheSurfaceNamesNow) {
    SURFOBJ surface{};
    EXPECT_FALSE(EngCheckAbort(nullptr));
    // Repeated so that later rounds create devices after earlier ones were deleted, when handles
    // or storage may be used again.
    for (int round = 0; round < 3; ++round) {
        const HDEV first = createEngineDevice(nullptr);
        const HDEV second = createEngineDevice(nullptr);
        setEngineDeviceAborted(second, TRUE);
        surface.hdev = first;
        // The second device is aborted already, but the surface names the first.
        EXPECT_FALSE(EngCheckAbort(&surface));
        surface.hdev = second;
        EXPECT_TRUE(EngCheckAbort(&surface));
        setEngineDeviceAborted(second, FALSE);
        EXPECT_FALSE(EngCheckAbort(&surface));
        // Set again just before the deletion, so the device is closed while aborted. The surface
        // still holds its handle, and neither that handle nor the device made next may inherit the
        // flag.
        setEngineDeviceAborted(second, TRUE);
        deleteEngineDevice(second);
        EXPECT_FALSE(EngCheckAbort(&surface)) << "a closed device aborts nothing";
        const HDEV third = createEngineDevice(nullptr);
        surface.hdev = third;
        EXPECT_FALSE(EngCheckAbort(&surface));
        setEngineDeviceAborted(third, TRUE);
        EXPECT_TRUE(EngCheckAbort(&surface));
        deleteEngineDevice(third);
        deleteEngineDevice(first);
    }
}

}  // namespace
