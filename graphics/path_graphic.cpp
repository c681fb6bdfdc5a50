/*
 * Stores, compares and measures a path made of point lists and nested sub-paths. The closed flag
 * follows the composite's own record, which is written and read first. The bounds come from a
 * recursion that also answers whether it found any, which tells an empty sub-path from one lying
 * at the origin.
 */
#include "graphics/path_graphic.h"

#include "framework/core/iterator.h"
#include "framework/settings/peripheral_handlers.h"
#include "graphics/point_list_graphic.h"

namespace {
constexpr DWORD kPathGraphicVersion = 1;
}  // namespace

std::uint32_t GPathGraphic::binaryStoreSize() const {
    return GGraphicComposite::binaryStoreSize() + 8;
}

void GPathGraphic::saveGuts(RWvostream& out) const {
    GGraphicComposite::saveGuts(out);
    out << kPathGraphicVersion << fClosed;
}

void GPathGraphic::restoreGuts(RWvistream& in) {
    GGraphicComposite::restoreGuts(in);
    if (restoreVersion(in, kPathGraphicVersion))
        in >> fClosed;
}

bool GPathGraphic::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class test must come before the cast; the flag is compared ahead of the parts because it
    // costs less.
    if (!other || other->isA() != isA() || fClosed != static_cast<const GPathGraphic*>(other)->fClosed)
        return false;
    return GGraphicComposite::equalContents(other);
}

std::unique_ptr<MPersistentIterator> GPathGraphic::createIterator() const {
    return std::make_unique<MPersistentEmptyIterator>();
}

WORD GPathGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePathGraphic(this);
}

GRect GPathGraphic::boundingBox() const {
    GRect box;
    uniteParts(box);
    return box;
}

// A sub-path without points contributes nothing, so an empty figure does not
// stretch the box to the page's corner.
bool GPathGraphic::uniteParts(GRect& box) const {
    bool any = false;
    // The first box replaces the zero rectangle: (10, 10, 20, 20) and then (30, 5, 40, 15) give
    // (10, 5, 40, 20), without reaching to (0, 0).
    const auto widen = [&](const GRect& part) {
        if (any)
            box.unite(part);
        else
            box = part;
        any = true;
    };
    // `createIterator` would yield nothing here.
    const auto parts = partIterator();
    while (parts->advance()) {
        MPersistent* part = parts->current();
        if (part->isKindOf(GPointListGraphic::kClassNumber)) {
            // This may compute and cache the box inside the part, although the path itself is
            // const.
            widen(static_cast<GPointListGraphic*>(part)->boundingBox());
        } else if (part->isKindOf(kClassNumber)) {
            GRect inner;
            if (static_cast<const GPathGraphic*>(part)->uniteParts(inner))
                widen(inner);
        }
    }
    return any;
}
