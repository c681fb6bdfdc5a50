/*
 * Stores, restores, compares and measures the clips, and passes each one to the handler for its
 * class. The stored form is built in layers: the base attribute, then a version, fill rule and
 * region, then for a clip with a shape a second version and the shape. Each restore runs its base
 * first, so that it reads in the order the save wrote. Equality is layered the same way, with the
 * class tested before the shapes are compared.
 */
#include "graphics/clip.h"

#include "framework/settings/peripheral_handlers.h"
#include "graphics/path_graphic.h"
#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kClipVersion = 1;

void saveRectangle(RWvostream& out, const GRect& rectangle) {
    out << rectangle.left << rectangle.top << rectangle.right << rectangle.bottom;
}

void restoreRectangle(RWvistream& in, GRect& rectangle) {
    in >> rectangle.left >> rectangle.top >> rectangle.right >> rectangle.bottom;
}
}  // namespace

std::uint32_t GClip::binaryStoreSize() const {
    // Four bytes each for the version, the fill rule and the region.
    return GRenderingAttribute::binaryStoreSize() + 12;
}

void GClip::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kClipVersion << fFillRule << fRegion;
}

void GClip::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    if (restoreVersion(in, kClipVersion))
        in >> fFillRule >> fRegion;
}

bool GClip::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // Lets a clip of any class through, which is enough for the cast below, since only the fields
    // of `GClip` are read.
    if (!other || !other->isKindOf(kClassNumber) || !GRenderingAttribute::equalContents(other))
        return false;
    const auto& theirs = *static_cast<const GClip*>(other);
    return fFillRule == theirs.fFillRule && fRegion == theirs.fRegion;
}

bool GClipToPage::equalContents(const MPersistent* other) const {
    // A page clip has no shape, so its class and the base fields decide.
    return sameClass(other) && GClip::equalContents(other);
}

WORD GClipToPage::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleClipToPage(this);
}

GClipToPath::GClipToPath(GPathGraphic* path, LONG region, LONG fillRule, const DWORD& objectId)
    : GClip(region, fillRule, objectId), fPath(path) {}

// The path is copied and not shared, so a change to one clip's path does not reach the other. A
// clip without a path copies to one without.
GClipToPath::GClipToPath(const GClipToPath& other)
    : GClip(other), fPath(other.path() ? other.path()->copy() : nullptr) {}

// The cast holds because both the constructor and the restore put only a `GPathGraphic` here.
GPathGraphic* GClipToPath::path() const {
    return static_cast<GPathGraphic*>(fPath.get());
}

std::uint32_t GClipToPath::binaryStoreSize() const {
    return GClip::binaryStoreSize() + 4 + rwStoreSize(fPath.get());
}

void GClipToPath::saveGuts(RWvostream& out) const {
    GClip::saveGuts(out);
    // This version is separate from the one `GClip::saveGuts` has just written; the restore checks
    // both, and the store size counts four bytes more for it.
    out << kClipVersion;
    rwWriteObject(out, fPath.get());
}

void GClipToPath::restoreGuts(RWvistream& in) {
    GClip::restoreGuts(in);
    if (!restoreVersion(in, kClipVersion))
        return;
    // The old path goes before the new one is read, so a failed read leaves the clip without a
    // path and `bounds` answers 0.
    fPath.reset();
    GPathGraphic* path = rwReadObjectAs<GPathGraphic>(in);
    if (in.good())
        fPath.reset(path);
}

bool GClipToPath::equalContents(const MPersistent* other) const {
    // `sameClass` also turns away null, and it must come before the cast to `GClipToPath`.
    if (!sameClass(other) || !GClip::equalContents(other))
        return false;
    const GPathGraphic* theirs = static_cast<const GClipToPath*>(other)->path();
    if (!path() || !theirs)
        return !path() && !theirs;
    return path()->equalContents(theirs);
}

WORD GClipToPath::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleClipToPath(this);
}

int GClipToPath::bounds(GRect& rectangle) const {
    if (!path())
        return 0;
    rectangle = path()->boundingBox();
    return 1;
}

GClipToRectangle::GClipToRectangle(const GRect& rectangle, LONG region, LONG fillRule, const DWORD& objectId)
    : GClip(region, fillRule, objectId), fRectangles{rectangle} {}

GClipToRectangle::GClipToRectangle(const std::vector<GRect>& rectangles, LONG region, LONG fillRule,
                                   const DWORD& objectId)
    : GClip(region, fillRule, objectId), fRectangles(rectangles) {}

std::uint32_t GClipToRectangle::binaryStoreSize() const {
    // Four bytes each for the version and the count, then eight for each rectangle: three
    // rectangles add 32 to the base size.
    return GClip::binaryStoreSize() + 8 + 8 * rectangleCount();
}

void GClipToRectangle::saveGuts(RWvostream& out) const {
    GClip::saveGuts(out);
    out << kClipVersion << rectangleCount();
    for (const GRect& rectangle : fRectangles)
        saveRectangle(out, rectangle);
}

// Each rectangle takes at least four bytes in any encoding, which bounds
// the count before anything is allocated. The stored list replaces the held
// one.
void GClipToRectangle::restoreGuts(RWvistream& in) {
    GClip::restoreGuts(in);
    if (!restoreVersion(in, kClipVersion))
        return;
    DWORD count = 0;
    in >> count;
    // With 40 bytes left, a count of 10 passes and 11 marks the stream bad.
    if (in.good() && count > in.bytesLeft() / 4)
        in.setBad();
    if (in.bad())
        return;
    // The rectangles are read into a list of their own and moved in only when all have arrived, so
    // a stream that ends early leaves the held list as it was.
    std::vector<GRect> rectangles(count);
    for (GRect& rectangle : rectangles)
        restoreRectangle(in, rectangle);
    if (in.good())
        fRectangles = std::move(rectangles);
}

bool GClipToRectangle::equalContents(const MPersistent* other) const {
    return sameClass(other) && GClip::equalContents(other) &&
           fRectangles == static_cast<const GClipToRectangle*>(other)->fRectangles;
}

WORD GClipToRectangle::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleClipToRectangle(this);
}

int GClipToRectangle::bounds(GRect& rectangle) const {
    if (fRectangles.empty())
        return 0;
    // Starts from a rectangle of the list, so that no zero corner gets into the union. Left and
    // right edges of 10 to 20 and 30 to 40 give 10 to 40. Uniting the first one with itself
    // changes nothing.
    GRect all = fRectangles.front();
    for (const GRect& each : fRectangles)
        all.unite(each);
    rectangle = all;
    return 1;
}

GRect& GClipToRectangle::rectangleAt(DWORD index, GRect& rectangle) const {
    // The answer refers to the caller's rectangle and not to the list, so it outlasts later
    // changes to the clip.
    rectangle = index < fRectangles.size() ? fRectangles[index] : GRect{};
    return rectangle;
}

std::uint32_t GClipToSingleRectangle::binaryStoreSize() const {
    return GClip::binaryStoreSize() + 12;
}

void GClipToSingleRectangle::saveGuts(RWvostream& out) const {
    GClip::saveGuts(out);
    out << kClipVersion;
    saveRectangle(out, fRectangle);
}

void GClipToSingleRectangle::restoreGuts(RWvistream& in) {
    GClip::restoreGuts(in);
    if (restoreVersion(in, kClipVersion))
        restoreRectangle(in, fRectangle);
}

bool GClipToSingleRectangle::equalContents(const MPersistent* other) const {
    return sameClass(other) && GClip::equalContents(other) &&
           fRectangle == static_cast<const GClipToSingleRectangle*>(other)->fRectangle;
}

WORD GClipToSingleRectangle::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleClipToSingleRectangle(this);
}

int GClipToSingleRectangle::bounds(GRect& rectangle) const {
    // There is no empty case here: even a clip from the default constructor answers 1, with the
    // rectangle it holds.
    rectangle = fRectangle;
    return 1;
}

GClip* clipIn(const MPersistent* group) {
    // The search goes by the family number, so it finds a clip of any class. The cast passes a
    // null result on as null.
    return group ? dynamic_cast<GClip*>(group->findByKind(GClip::kFamily)) : nullptr;
}
