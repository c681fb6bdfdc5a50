/*
 * Holds the stored form, the comparison and the clipping of an image placed on the page. saveGuts
 * and restoreGuts walk the same order (base part, version, image, source, destination, mask), and
 * binaryStoreSize has to add up to the same bytes. clipRectangles answers through its two output
 * rectangles and leaves the graphic itself unchanged, so it can be asked again for another clip.
 */
#include "graphics/raster_graphic.h"

#include "framework/settings/peripheral_handlers.h"
#include "graphics/clip.h"
#include "graphics/graphic_bundle.h"
#include "platform/toolsh/object_io.h"

namespace {

constexpr DWORD kRasterGraphicVersion = 1;

/// Reads a nested bitmap into `into`; a nil mark is corrupt data.
void restoreBitmap(RWvistream& in, GBitmap& into) {
    GBitmap* read = rwReadObjectAs<GBitmap>(in);
    if (in.good() && !read)
        in.setBad();
    if (!read)
        return;
    if (in.good())
        into = *read;
    // The object read is only a carrier: on success the assignment above has already filled into,
    // so the carrier is given up either way.
    discardRestored(in, read);
}

void saveRect(RWvostream& out, const GRect& r) {
    out << r.left << r.top << r.right << r.bottom;
}

void restoreRect(RWvistream& in, GRect& r) {
    in >> r.left >> r.top >> r.right >> r.bottom;
}

}  // namespace

GRasterGraphic::GRasterGraphic(GBitmap image, GGraphicBundle* bundle, GRect source, GRect destination,
                               GBitmap mask)
    : GRasterGraphic(std::move(image), source, destination, std::move(mask), bundle, 0) {}

GRasterGraphic::GRasterGraphic(GBitmap image, GRect source, GRect destination, GBitmap mask,
                               GGraphicBundle* bundle, const DWORD& objectId)
    : GGraphic(bundle, objectId), fImage(std::move(image)), fSource(source), fDestination(destination),
      fMask(std::move(mask)) {}

WORD GRasterGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleRasterGraphic(this);
}

// Only the image is made independent; the mask goes on sharing its implementation.
void GRasterGraphic::makeSelfContained() {
    fImage.makeOwned();
}

bool GRasterGraphic::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!GGraphic::equalContents(other))
        return false;
    const auto& that = static_cast<const GRasterGraphic&>(*other);
    return fImage.equalContents(&that.fImage) && fSource == that.fSource && fDestination == that.fDestination &&
           fMask.equalContents(&that.fMask);
}

// Widening the clipped destination to whole source pixels can make it
// larger than the visible part; the answer 0 tells the writer to cut the
// destination again. Mirrored rectangles (right before left) are not cut.
int GRasterGraphic::clipRectangles(const GClip* clip, GRect& source, GRect& destination) const {
    source = GRect{};
    destination = GRect{};
    const GRect& s = fSource;
    const GRect& d = fDestination;
    if (s.isEmpty() || d.isEmpty())
        return 1;
    GRect visible = d;
    GRect bounds;
    if (clip && clip->bounds(bounds))
        visible = d.intersection(bounds);
    const LONG sw = s.right - s.left;
    const LONG sh = s.bottom - s.top;
    const LONG dw = d.right - d.left;
    const LONG dh = d.bottom - d.top;
    // Both rectangles pass whole when there is nothing to cut, or when one rectangle cannot
    // describe the cut, as with a clip that has a region.
    if (!clip || visible == d || clip->region() != 0 || sw < 0 || sh < 0 || dw < 0 || dh < 0) {
        source = s;
        destination = d;
        return 1;
    }
    if (visible.isEmpty())
        return 1;
    // Left and top round down and right and bottom round up, so each source pixel touched by the
    // visible part is kept whole. With a source 10 wide, a destination from 0 to 30 and a clip
    // from 4 to 16, part runs from 4 * 10 / 30 = 1 to (160 + 29) / 30 = 6.
    const GRect part{static_cast<SHORT>((visible.left - d.left) * sw / dw),
                     static_cast<SHORT>((visible.top - d.top) * sh / dh),
                     static_cast<SHORT>(((visible.right - d.left) * sw + dw - 1) / dw),
                     static_cast<SHORT>(((visible.bottom - d.top) * sh + dh - 1) / dh)};
    const GRect cut = part.intersection(GRect{0, 0, static_cast<SHORT>(sw), static_cast<SHORT>(sh)});
    // Taken back to device pixels, 1 to 6 becomes 3 to 18, wider than the visible 4 to 16, so the
    // answer is 0.
    destination = GRect{static_cast<SHORT>(d.left + cut.left * dw / sw), static_cast<SHORT>(d.top + cut.top * dh / sh),
                        static_cast<SHORT>(d.left + cut.right * dw / sw),
                        static_cast<SHORT>(d.top + cut.bottom * dh / sh)};
    // cut counts from the source rectangle's corner, so that corner is added to get bitmap
    // coordinates.
    source = GRect{static_cast<SHORT>(cut.left + s.left), static_cast<SHORT>(cut.top + s.top),
                   static_cast<SHORT>(cut.right + s.left), static_cast<SHORT>(cut.bottom + s.top)};
    return destination == visible ? 1 : 0;
}

std::uint32_t GRasterGraphic::binaryStoreSize() const {
    // 4 is the version and 16 the two rectangles, each four sides of two bytes.
    return GGraphic::binaryStoreSize() + 4 + rwStoreSize(&fImage) + 16 + rwStoreSize(&fMask);
}

void GRasterGraphic::saveGuts(RWvostream& out) const {
    GGraphic::saveGuts(out);
    out << kRasterGraphicVersion;
    rwWriteObject(out, &fImage);
    saveRect(out, fSource);
    saveRect(out, fDestination);
    rwWriteObject(out, &fMask);
}

void GRasterGraphic::restoreGuts(RWvistream& in) {
    GGraphic::restoreGuts(in);
    if (in.bad() || !restoreVersion(in, kRasterGraphicVersion))
        return;
    restoreBitmap(in, fImage);
    if (in.bad())
        return;
    restoreRect(in, fSource);
    restoreRect(in, fDestination);
    if (in.good())
        restoreBitmap(in, fMask);
}
