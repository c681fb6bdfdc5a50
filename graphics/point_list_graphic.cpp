/*
 * Keeps the points of a figure together with its box, arc direction and three special points, and
 * stores, copies and compares them. The points are borrowed from the caller, copied into a small
 * array inside the object, or held in storage of their own; replacing them releases the old ones
 * first. The box is either given or computed on first request, and a flag tells whether it
 * currently holds.
 */
#include "graphics/point_list_graphic.h"

#include <algorithm>
#include <new>

namespace {
constexpr DWORD kPointListGraphicVersion = 1;

void savePoint(RWvostream& out, const GPoint& point) {
    out << point.x << point.y;
}

void restorePoint(RWvistream& in, GPoint& point) {
    in >> point.x >> point.y;
}
}  // namespace

GPointListGraphic::GPointListGraphic() {
    fPoints.fOwned = 1;
}

GPointListGraphic::GPointListGraphic(const GRect& box, GGraphicBundle* bundle, const DWORD& objectId)
    : GGraphic(bundle, objectId), fBoxValid(1), fBox(box) {
    fPoints.fOwned = 1;
}

GPointListGraphic::GPointListGraphic(const GArrayHolder<GPoint>& points, GGraphicBundle* bundle,
                                     const DWORD& objectId)
    : GGraphic(bundle, objectId) {
    // Nothing is held yet, so no release is needed before this, unlike in takePoints.
    holdPoints(points);
}

GPointListGraphic::GPointListGraphic(const GRect& box, const GArrayHolder<GPoint>& points,
                                     GGraphicBundle* bundle, const DWORD& objectId)
    : GPointListGraphic(points, bundle, objectId) {
    fBox = box;
    fBoxValid = 1;
}

GPointListGraphic::GPointListGraphic(const GRect& box, const GArrayHolder<GPoint>& points, LONG arcDirection,
                                     GGraphicBundle* bundle, const DWORD& objectId)
    : GPointListGraphic(box, points, bundle, objectId) {
    fArcDirection = arcDirection;
}

GPointListGraphic::GPointListGraphic(const GRect& box, LONG arcDirection, GGraphicBundle* bundle,
                                     const DWORD& objectId)
    : GPointListGraphic(box, bundle, objectId) {
    fArcDirection = arcDirection;
}

// Points the source owned are copied, since they go with the source; a
// copy that cannot be made leaves the new graphic without points rather
// than sharing storage it does not own.
GPointListGraphic::GPointListGraphic(const GPointListGraphic& other)
    : GGraphic(other), fArcDirection(other.fArcDirection), fPoints(other.fPoints), fBox(other.fBox),
      fStart(other.fStart), fEnd(other.fEnd), fCorner(other.fCorner) {
    setObjectId(other.objectId());
    // The flag is cleared first so that the copy never claims the source's array. The inline array
    // is not copied, so even a short owned list goes through makeOwned. Points the source borrowed
    // stay borrowed, and their lender must outlive the copy too.
    fPoints.fOwned = 0;
    if (other.fPoints.fOwned && !fPoints.makeOwned())
        fPoints = GArrayHolder<GPoint>();
}

GPointListGraphic::~GPointListGraphic() {
    releasePoints();
}

std::uint32_t GPointListGraphic::binaryStoreSize() const {
    // The fixed 36 bytes cover version, direction, count, box flag, box and the three single
    // points. Each listed point adds 4, so ten points make 76.
    return GGraphic::binaryStoreSize() + 36 + 4 * fPoints.fCount;
}

void GPointListGraphic::saveGuts(RWvostream& out) const {
    GGraphic::saveGuts(out);
    out << kPointListGraphicVersion << fArcDirection << fPoints.fCount;
    for (DWORD i = 0; i < fPoints.fCount; ++i)
        savePoint(out, fPoints.fData[i]);
    out << fBoxValid << fBox.left << fBox.top << fBox.right << fBox.bottom;
    savePoint(out, fStart);
    savePoint(out, fEnd);
    savePoint(out, fCorner);
}

// Every point takes at least two bytes in any encoding, which bounds the
// count before anything is allocated.
void GPointListGraphic::restoreGuts(RWvistream& in) {
    GGraphic::restoreGuts(in);
    if (!restoreVersion(in, kPointListGraphicVersion))
        return;
    DWORD count = 0;
    in >> fArcDirection >> count;
    // With 10 bytes left, at most 5 points are accepted.
    if (in.good() && count > in.bytesLeft() / 2)
        in.setBad();
    if (in.bad())
        return;
    GPoint* points = count ? new GPoint[count] : nullptr;
    for (DWORD i = 0; i < count; ++i)
        restorePoint(in, points[i]);
    // Adopted even if a point failed to read, so the new array has an owner in either case.
    adoptPoints(points, count);
    in >> fBoxValid >> fBox.left >> fBox.top >> fBox.right >> fBox.bottom;
    restorePoint(in, fStart);
    restorePoint(in, fEnd);
    restorePoint(in, fCorner);
}

bool GPointListGraphic::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!GGraphic::equalContents(other))
        return false;
    const auto& theirs = *static_cast<const GPointListGraphic*>(other);
    // Boxes count only when both are valid; otherwise a graphic already measured would differ from
    // an equal one not yet measured.
    if (fBoxValid && theirs.fBoxValid && fBox != theirs.fBox)
        return false;
    return fArcDirection == theirs.fArcDirection && fStart == theirs.fStart && fEnd == theirs.fEnd &&
           fCorner == theirs.fCorner && fPoints.fCount == theirs.fPoints.fCount &&
           std::equal(fPoints.fData, fPoints.fData + fPoints.fCount, theirs.fPoints.fData);
}

void GPointListGraphic::makeSelfContained() {
    GGraphic::makeSelfContained();
    // Borrowed points become the graphic's own here, ending its dependence on the lender's array.
    fPoints.makeOwned();
}

GRect GPointListGraphic::boundingBox() {
    if (!fBoxValid)
        computeBox();
    return fBox;
}

// A figure with a start point spans a box from one further point on; one
// without needs two points of its own.
void GPointListGraphic::computeBox() {
    const bool withStart = countsStartPoint() && fPoints.fCount > 0;
    if (withStart || fPoints.fCount > 1) {
        const GPoint first = withStart ? fStart : fPoints.fData[0];
        // Seeded with a real point so that the origin does not enter the box: start (5, 5) and one
        // point (10, 2) give (5, 2, 10, 5).
        fBox = GRect{first.x, first.y, first.x, first.y};
        for (DWORD i = 0; i < fPoints.fCount; ++i)
            fBox.unite(fPoints.fData[i]);
    }
    // With too few points fBox keeps its value and is still marked valid, so it is not computed
    // again.
    fBoxValid = 1;
}

void GPointListGraphic::setPoints(const GArrayHolder<GPoint>& points) {
    // takePoints leaves the box flag alone, so it is cleared here.
    takePoints(points);
    fBoxValid = 0;
}

void GPointListGraphic::takePoints(const GArrayHolder<GPoint>& points) {
    // The release comes first, so `points` must not be this graphic's own list.
    releasePoints();
    holdPoints(points);
}

void GPointListGraphic::holdPoints(const GArrayHolder<GPoint>& points) {
    // fPoints is left as it is, so the caller must have emptied it before.
    if (points.fCount == 0 || !points.fData)
        return;
    // A short list whose holder owns it is copied inline, which saves an allocation.
    if (points.fOwned && points.fCount <= kInlinePoints) {
        std::copy_n(points.fData, points.fCount, fInlinePoints.begin());
        fPoints = GArrayHolder<GPoint>(fInlinePoints.data(), points.fCount, 1);
        return;
    }
    // Taken as borrowed at first; only if the source owns the points does makeOwned copy them, and
    // the source keeps its own array.
    fPoints = GArrayHolder<GPoint>(points.fData, points.fCount, 0);
    if (points.fOwned)
        fPoints.makeOwned();
}

void GPointListGraphic::moveFirstPointToStart() {
    if (fPoints.fCount == 0)
        return;
    fStart = fPoints.fData[0];
    // Only the view moves: of four points three remain, while fStorage still marks the array's
    // start for the release. A second call would take the next point and overwrite fStart.
    ++fPoints.fData;
    --fPoints.fCount;
}

void GPointListGraphic::adoptPoints(GPoint* storage, DWORD count) {
    releasePoints();
    // The graphic owns `storage` from here on; the caller must not free it.
    fPoints.adopt(storage, count);
}

void GPointListGraphic::releasePoints() {
    // The inline array is part of this object and must not be freed, so the holder is just reset.
    // fStorage is compared because fData may have moved past the first point.
    if (fPoints.fStorage == fInlinePoints.data())
        fPoints = GArrayHolder<GPoint>();
    else
        fPoints.release();
}
