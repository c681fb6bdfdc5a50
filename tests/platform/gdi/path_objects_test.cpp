// The engine's paths made again from the paths earlier deleted: each shows
// only what its new owner put in it, a deleted one refuses every call, and
// paths on several threads stay apart.
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/path_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Stands in the global namespace because std::vector's comparison finds it by argument-dependent
// lookup through POINTFIX; inside the unnamed namespace below it would not be found.
static bool operator==(const POINTFIX& a, const POINTFIX& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

// One enumerated PATHDATA with its points copied out, so it can still be compared after the path
// has moved on or been deleted.
struct Chunk {
    FLONG flags;
    std::vector<POINTFIX> points;

    bool operator==(const Chunk& other) const { return flags == other.flags && points == other.points; }
};

/// One step of building a path: 'm' moves to the first point, 'l' draws
/// lines, 'b' Béziers, 'c' closes.
struct Step {
    char kind;
    std::vector<POINTFIX> points;
};

// The steps are the input of build; the members after them are what the finished path must report,
// and expectReadsAsItsCase compares each one.
struct PathCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<Chunk> chunks;
    ULONG curves;
    FLONG pathFlags;
    RECTFX bounds;
};

// Works on a copy of each step's points because the drawing calls take a non-const pointer. A step
// without points passes a count of 0 and must still succeed. A failed ASSERT leaves only this
// helper, so the calling test goes on.
void build(PATHOBJ* path, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        std::vector<POINTFIX> points = step.points;
        const auto count = static_cast<ULONG>(points.size());
        switch (step.kind) {
        case 'm':
            ASSERT_TRUE(PATHOBJ_bMoveTo(path, points.at(0)));
            break;
        case 'l':
            ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, points.data(), count));
            break;
        case 'b':
            ASSERT_TRUE(PATHOBJ_bPolyBezierTo(path, points.data(), count));
            break;
        default:
            ASSERT_TRUE(PATHOBJ_bCloseFigure(path));
        }
    }
}

// Restarts the enumeration first, so a path can be read more than once. The result of
// PATHOBJ_bEnum tells whether more chunks follow, so the last chunk arrives together with FALSE
// and the data is looked at before the loop ends. An empty path gives a count of 0 and adds
// nothing. The guard ends the loop after 100 chunks should the enumeration not finish.
std::vector<Chunk> chunksOf(PATHOBJ* path) {
    std::vector<Chunk> chunks;
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more = TRUE;
    for (int guard = 0; more && guard < 100; ++guard) {
        more = PATHOBJ_bEnum(path, &data);
        if (data.count > 0)
            chunks.push_back(Chunk{data.flags, std::vector<POINTFIX>(data.pptfx, data.pptfx + data.count)});
    }
    return chunks;
}

// Both flags come together on the first chunk of each figure; a later chunk of the same figure
// carries neither.
constexpr FLONG kBegin = PD_BEGINSUBPATH | PD_RESETSTYLE;

// Coordinates are 28.4 fixed point, so 16 is one pixel. Bounds follow the curve and not its
// control points: from y 16 with controls at 0 and back to 16, the middle lies at (16 + 0 + 0 +
// 16) / 8 = 4, the top of the second case. A curve after lines lists three points, its start being
// the last point of the chunk before; a curve that opens a figure lists four. The line added by
// closing a figure is not in the curve count.
const std::vector<PathCase> kCases = {
    {"two closed lines",
     {{'m', {{0, 0}}}, {'l', {{160, 0}, {160, 160}}}, {'c', {}}},
     {{kBegin | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 0}, {160, 0}, {160, 160}}}},
     2,
     0,
     {0, 0, 160, 160}},
    {"a curve between lines, then a lone point",
     {{'m', {{16, 16}}},
      {'l', {{32, 16}}},
      {'b', {{48, 0}, {64, 0}, {80, 16}}},
      {'l', {{96, 16}}},
      {'m', {{200, 200}}}},
     {{kBegin, {{16, 16}, {32, 16}}},
      {PD_BEZIERS, {{48, 0}, {64, 0}, {80, 16}}},
      {PD_ENDSUBPATH, {{96, 16}}},
      {kBegin | PD_ENDSUBPATH, {{200, 200}}}},
     3,
     PO_BEZIERS,
     {16, 4, 200, 200}},
    {"lines given in two calls join into one chunk",
     {{'m', {{-32, -32}}}, {'l', {{0, 0}}}, {'l', {{32, 0}}}, {'m', {{8, 8}}}, {'l', {{24, 24}}}, {'c', {}}},
     {{kBegin | PD_ENDSUBPATH, {{-32, -32}, {0, 0}, {32, 0}}},
      {kBegin | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{8, 8}, {24, 24}}}},
     3,
     0,
     {-32, -32, 32, 24}},
    {"a curve after an empty line call begins its figure, and a figure of a curve alone",
     {{'m', {{0, 0}}},
      {'l', {}},
      {'b', {{16, 0}, {32, 0}, {48, 16}}},
      {'c', {}},
      {'m', {{64, 64}}},
      {'b', {{80, 64}, {96, 64}, {112, 80}}}},
     {{kBegin | PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 0}, {16, 0}, {32, 0}, {48, 16}}},
      {kBegin | PD_BEZIERS | PD_ENDSUBPATH, {{64, 64}, {80, 64}, {96, 64}, {112, 80}}}},
     2,
     PO_BEZIERS,
     {0, 0, 112, 80}},
};

// Reads the path without changing its figures, so it serves both before and after build. Bounds
// are compared field by field, which names the side that differs.
void expectReadsAsItsCase(PATHOBJ* path, const PathCase& pathCase) {
    EXPECT_EQ(chunksOf(path), pathCase.chunks);
    EXPECT_EQ(path->cCurves, pathCase.curves);
    EXPECT_EQ(path->fl, pathCase.pathFlags);
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    EXPECT_EQ(bounds.xLeft, pathCase.bounds.xLeft);
    EXPECT_EQ(bounds.yTop, pathCase.bounds.yTop);
    EXPECT_EQ(bounds.xRight, pathCase.bounds.xRight);
    EXPECT_EQ(bounds.yBottom, pathCase.bounds.yBottom);
}

}  // namespace

TEST(EnginePath, APathMadeAfterAnotherWasDeletedShowsOnlyItsOwnFigures) {
    // Every case after every other, so that each new path follows a
    // deleted one with more, fewer or other figures.
    for (const PathCase& before : kCases) {
        for (const PathCase& after : kCases) {
            SCOPED_TRACE(before.name + " then " + after.name);
            PATHOBJ* first = EngCreatePath();
            ASSERT_NE(first, nullptr);
            build(first, before.steps);
            expectReadsAsItsCase(first, before);
            EngDeletePath(first);

            PATHOBJ* second = EngCreatePath();
            ASSERT_NE(second, nullptr);
            // Read before anything is drawn: chunks, curve count, the PO_BEZIERS flag or bounds
            // left over from the first path would show here, while after build they could be
            // hidden by the new figures.
            expectReadsAsItsCase(second,
                                 PathCase{"empty", {}, {}, 0, 0, {0, 0, 0, 0}});
            build(second, after.steps);
            expectReadsAsItsCase(second, after);
            EngDeletePath(second);
        }
    }
}

// The pointer is used on purpose after EngDeletePath, so the engine must still recognise it as a
// deleted path. No other path is made in between, since a new one might be given the same pointer
// and the calls would then succeed.
TEST(EnginePath, ADeletedPathRefusesEveryCall) {
    PATHOBJ* path = EngCreatePath();
    ASSERT_NE(path, nullptr);
    build(path, kCases[0].steps);
    EngDeletePath(path);

    POINTFIX point{16, 16};
    EXPECT_FALSE(PATHOBJ_bMoveTo(path, point));
    EXPECT_FALSE(PATHOBJ_bPolyLineTo(path, &point, 1));
    EXPECT_FALSE(PATHOBJ_bCloseFigure(path));
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    EXPECT_FALSE(PATHOBJ_bEnum(path, &data));
    EXPECT_EQ(data.count, 0u);
    // Starts at 1 so that the 0 expected below proves the call wrote the rectangle and did not
    // just leave it alone.
    RECTFX bounds{1, 1, 1, 1};
    PATHOBJ_vGetBounds(path, &bounds);
    EXPECT_EQ(bounds.xRight, 0);
    EngDeletePath(path);  // a second delete does nothing
}

TEST(EnginePath, ManyPathsAliveAtOnceKeepTheirOwnFiguresAfterAnyAreDeleted) {
    // More than the engine keeps for reuse, deleted and made again twice.
    constexpr LONG kPaths = 40;
    // The second round starts with all forty paths of the first one deleted, so it covers both
    // paths made again and paths made fresh.
    for (int round = 0; round < 2; ++round) {
        std::vector<PATHOBJ*> paths;
        for (LONG i = 0; i < kPaths; ++i) {
            paths.push_back(EngCreatePath());
            ASSERT_NE(paths.back(), nullptr);
            POINTFIX end{i * 16, 160};
            ASSERT_TRUE(PATHOBJ_bMoveTo(paths.back(), POINTFIX{i * 16, 0}));
            ASSERT_TRUE(PATHOBJ_bPolyLineTo(paths.back(), &end, 1));
        }
        // Reads only once all forty are built, so storage shared by two paths would show as a
        // wrong x. Path 3, for example, must still run from (48, 0) to (48, 160).
        for (LONG i = 0; i < kPaths; ++i) {
            const std::vector<Chunk> expected{{kBegin | PD_ENDSUBPATH, {{i * 16, 0}, {i * 16, 160}}}};
            EXPECT_EQ(chunksOf(paths[static_cast<size_t>(i)]), expected) << "path " << i << ", round " << round;
        }
        for (PATHOBJ* path : paths)
            EngDeletePath(path);
        // A loop of its own, after all the deletes: with no path made in between, none of these
        // pointers can belong to a live path again.
        for (PATHOBJ* path : paths)
            EXPECT_FALSE(PATHOBJ_bMoveTo(path, POINTFIX{0, 0}));
    }
}

// The first path is deleted with its clip line enumeration started but not read, so both its lines
// and its enumeration state could leak into the next path.
TEST(EnginePath, AReusedPathClipsOnlyItsOwnLines) {
    PATHOBJ* longer = EngCreatePath();
    POINTFIX far[3] = {{50 * 16, 0}, {50 * 16, 50 * 16}, {0, 50 * 16}};
    ASSERT_TRUE(PATHOBJ_bMoveTo(longer, POINTFIX{0, 0}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(longer, far, 3));
    PATHOBJ_vEnumStartClipLines(longer, nullptr, nullptr, nullptr);
    EngDeletePath(longer);

    PATHOBJ* path = EngCreatePath();
    POINTFIX end{10 * 16, 0};
    ASSERT_TRUE(PATHOBJ_bMoveTo(path, POINTFIX{0, 0}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, &end, 1));
    PATHOBJ_vEnumStartClipLines(path, nullptr, nullptr, nullptr);
    // CLIPLINE ends in an array of one RUN; the seven that follow give the enumeration room for
    // more, and the size passed below covers them too.
    struct {
        CLIPLINE line;
        RUN more[7];
    } buffer{};
    // FALSE says that no further line follows, yet this call has still filled the buffer with the
    // only line. It ends at x 160, which is 10 pixels, hence the single run from 0 to 10; a line
    // of the first path would reach 800 instead.
    EXPECT_FALSE(PATHOBJ_bEnumClipLines(path, sizeof buffer, &buffer.line)) << "one line only";
    EXPECT_EQ(buffer.line.ptfxB.x, 10 * 16);
    ASSERT_EQ(buffer.line.c, 1u);
    EXPECT_EQ(buffer.line.arun[0].iStart, 0);
    EXPECT_EQ(buffer.line.arun[0].iStop, 10);
    EngDeletePath(path);
}

TEST(EnginePath, ThreadsMakeDrawAndDeletePathsApart) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    // Each thread counts its mismatches in its own element and the vector keeps its size, so no
    // lock is needed; the counts are read only after the joins.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                PATHOBJ* path = EngCreatePath();
                const POINTFIX start{t * 16, round};
                // The points depend on thread and round, so a figure from another thread cannot
                // pass for the right one. Thread 2 in round 5 draws (32, 5), (33, 5), (34, 7);
                // even rounds stop after the first line.
                POINTFIX ends[2] = {{t * 16 + 1, round}, {t * 16 + 2, round + t}};
                PATHOBJ_bMoveTo(path, start);
                PATHOBJ_bPolyLineTo(path, ends, 1 + static_cast<ULONG>(round % 2));
                const std::vector<Chunk> chunks = chunksOf(path);
                std::vector<POINTFIX> expected{start, ends[0]};
                if (round % 2)
                    expected.push_back(ends[1]);
                if (chunks != std::vector<Chunk>{{kBegin | PD_ENDSUBPATH, expected}})
                    ++wrong[static_cast<size_t>(t)];
                EngDeletePath(path);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

// A path is not tied to the thread that made it. Each helper thread is joined at once, so the path
// is never used by two threads at the same time.
TEST(EnginePath, APathMadeOnOneThreadIsReadOnAnother) {
    PATHOBJ* path = EngCreatePath();
    POINTFIX end{32, 32};
    ASSERT_TRUE(PATHOBJ_bMoveTo(path, POINTFIX{0, 0}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, &end, 1));
    std::vector<Chunk> seen;
    std::thread([&] { seen = chunksOf(path); }).join();
    EXPECT_EQ(seen, (std::vector<Chunk>{{kBegin | PD_ENDSUBPATH, {{0, 0}, {32, 32}}}}));
    std::thread([&] { EngDeletePath(path); }).join();
    EXPECT_FALSE(PATHOBJ_bMoveTo(path, POINTFIX{0, 0}));
}
