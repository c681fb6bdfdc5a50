/*
 * Collects figures as records of flags and points, or passes enumeration and bounds calls on to
 * the engine's PATHOBJ, with `fBuilt` choosing between the two. `moveTo` starts a record, lines
 * and curves are appended to the last one, and added points also widen the bounds. `enumStart`
 * rewinds `fCursor`, and `enumNext` moves it on by one record. `scaleRun` is separate arithmetic
 * that touches no path.
 */
#include "winnt/device/path_nt.h"

#include <algorithm>
#include <cstdint>
#include <new>

// The flags are read when asked, so a wrapper made for a call the driver
// passes on never touches the engine's path.
GPathNT::GPathNT(PATHOBJ* path, bool owns) : fPath(path), fOwnsPath(owns), fBuilt(false) {}

GPathNT::~GPathNT() {
    if (fOwnsPath)
        EngDeletePath(fPath);
}

bool GPathNT::moveTo(FIX x, FIX y) {
    if (!fBuilt)
        return false;
    try {
        fRecords.push_back(Record{PD_BEGINSUBPATH, {POINTFIX{x, y}}});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The new record is pushed before the previous one is marked as ended, so a failed allocation
    // leaves the path as it was. The figure to end is therefore the last but one.
    if (fRecords.size() > 1)
        fRecords[fRecords.size() - 2].flags |= PD_ENDSUBPATH;
    widen(POINTFIX{x, y});
    return true;
}

bool GPathNT::appendPoints(const POINTFIX* points, ULONG count) {
    if (!fBuilt || fRecords.empty() || (count > 0 && !points))
        return false;
    try {
        fRecords.back().points.insert(fRecords.back().points.end(), points, points + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::for_each(points, points + count, [&](POINTFIX p) { widen(p); });
    return true;
}

bool GPathNT::polyLineTo(const POINTFIX* points, ULONG count) {
    return appendPoints(points, count);
}

bool GPathNT::polyBezierTo(const POINTFIX* points, ULONG count) {
    if (!appendPoints(points, count))
        return false;
    fRecords.back().flags |= PD_BEZIERS;
    return true;
}

void GPathNT::closeFigure() {
    if (fBuilt && !fRecords.empty())
        fRecords.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
}

void GPathNT::widen(POINTFIX point) {
    // The first point replaces the all-zero bounds; merging with them would stretch a path lying
    // wholly at positive coordinates back to the origin.
    if (!fHasBounds) {
        fBounds = RECTFX{point.x, point.y, point.x, point.y};
        fHasBounds = true;
        return;
    }
    fBounds.xLeft = std::min(fBounds.xLeft, point.x);
    fBounds.yTop = std::min(fBounds.yTop, point.y);
    fBounds.xRight = std::max(fBounds.xRight, point.x);
    fBounds.yBottom = std::max(fBounds.yBottom, point.y);
}

void GPathNT::enumStart() {
    if (!fBuilt)
        PATHOBJ_vEnumStart(fPath);
    fCursor = 0;
}

BOOL GPathNT::enumNext(PATHDATA& out) {
    if (!fBuilt)
        return PATHOBJ_bEnum(fPath, &out);
    out = PATHDATA{0, 0, nullptr};
    if (fCursor >= fRecords.size())
        return FALSE;
    Record& record = fRecords[fCursor++];
    out = PATHDATA{record.flags, static_cast<ULONG>(record.points.size()), record.points.data()};
    // FALSE comes together with the last record, which is already in `out`, so a caller handles
    // the record before testing the answer: three records answer TRUE, TRUE, FALSE.
    return fCursor < fRecords.size() ? TRUE : FALSE;
}

void GPathNT::bounds(RECTFX& out) const {
    if (!fBuilt) {
        PATHOBJ_vGetBounds(fPath, &out);
        return;
    }
    out = fBounds;
}

void GPathNT::enumStartClipLines(CLIPOBJ* clip, SURFOBJ* surface, LINEATTRS* lineAttrs) {
    if (!fBuilt)
        PATHOBJ_vEnumStartClipLines(fPath, clip, surface, lineAttrs);
}

BOOL GPathNT::enumClipLines(ULONG bytes, CLIPLINE* lines) {
    return fBuilt ? FALSE : PATHOBJ_bEnumClipLines(fPath, bytes, lines);
}

// No run index the engine gives lies beyond the longest line of its 16-bit
// space; a larger one is held there so the product cannot overflow.
constexpr LONG kMaxRunIndex = 1 << 26;

FIX scaleRun(LONG delta, LONG index, LONG major) {
    if (major == 0)
        return 0;
    const std::int64_t held = std::clamp(index, -kMaxRunIndex, kMaxRunIndex);
    // Multiplying in 64 bits before dividing keeps the fraction: delta 32, index 3 and major 64
    // give 1536 / 64 = 24, which is one and a half pixels in 28.4.
    const std::int64_t scaled = std::int64_t{delta} * held * 16 / major;
    return static_cast<FIX>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
}
