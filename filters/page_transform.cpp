#include "filters/page_transform.h"

#include "filters/placement.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/clip.h"
#include "graphics/graphic_bundle.h"
#include "pipeline/command.h"
#include "pipeline/command_composite.h"
#include "pipeline/null_command.h"

#include <algorithm>
#include <limits>

void putTransform(MPersistent& state, const GTransformAttribute& transform) {
    auto* placed = new GTransformAttribute(transform);
    if (MPersistent* old = state.removeByClass(GTransformAttribute::kClassNumber)) {
        placed->setObjectId(old->objectId());
        deleteIfUnheld(old);
    } else {
        placed->setObjectId(0);
    }
    state.add(placed);
}

void composeIntoBundle(GCommand& command, const GTransformAttribute& outer) {
    if (!transformIn(command.peekAttributes()))
        return;
    // Taken out and given back, so that a bundle other commands share is
    // copied before it changes.
    MPersistent* bundle = command.takeAttributes();
    if (const GTransformAttribute* own = transformIn(bundle))
        putTransform(*bundle, *composeTransforms(outer, *own));
    command.setAttributes(bundle);
    // Changed in place: a composite that holds it (a page spooled to disk,
    // read back command by command) must keep the change.
    command.setModified(1);
}

GTransformAttribute pageIdentity(const GMedia& media) {
    const GShortPair origin = media.printableOrigin();
    return GPlacement().move(origin.x, origin.y).transform();
}

namespace {

/// Where device position `to` comes from through `offset` and `scale`,
/// rounded away from the area's inside (`up` for its far edge) and held to
/// 16 bits.
SHORT drawnAt(LONG to, SHORT offset, real scale, bool up) {
    const real exact = real(to - offset) / scale;
    LONG whole = realToLong(exact);
    if (up && real(whole) < exact)
        ++whole;
    if (!up && real(whole) > exact)
        --whole;
    return static_cast<SHORT>(
        std::clamp<LONG>(whole, std::numeric_limits<SHORT>::min(), std::numeric_limits<SHORT>::max()));
}

}  // namespace

GRect printableContent(const GTransformAttribute* placed, const GMedia& media) {
    const GShortPair origin = media.printableOrigin();
    const GShortPair printable = media.printableSize();
    GPoint offset;
    GScaleFactors scale;
    if (placed) {
        placed->offset(offset);
        placed->scale(scale);
    }
    if (!placed || placed->rotation() != 0 || !(scale.x > real(0)) || !(scale.y > real(0)) ||
        !realIsFinite(scale.x) || !realIsFinite(scale.y))
        return GRect{0, 0, printable.x, printable.y};
    return GRect{drawnAt(origin.x, offset.x, scale.x, false), drawnAt(origin.y, offset.y, scale.y, false),
                 drawnAt(origin.x + printable.x, offset.x, scale.x, true),
                 drawnAt(origin.y + printable.y, offset.y, scale.y, true)};
}

void limitPageClip(GCommand& command, const GRect& area) {
    const GAttributeComposite* own = command.peekAttributes();
    if (!own || !own->findByClass(GClipToPage::kClassNumber))
        return;
    MPersistent* bundle = command.takeAttributes();
    if (MPersistent* old = bundle->remove(bundle->findByClass(GClipToPage::kClassNumber)))
        deleteIfUnheld(old);
    bundle->add(new GClipToSingleRectangle(area, 0, 0, setting::clip));
    command.setAttributes(bundle);
    // Changed in place: a page spooled to disk and read back command by
    // command must keep the limit.
    command.setModified(1);
}

GCommand* withPlacement(GCommand* pageStart, const GTransformAttribute& placement) {
    auto* composite = new GCommandComposite;
    composite->add(pageStart);
    auto* bundle = new GGraphicBundle;
    bundle->add(new GTransformAttribute(placement));
    composite->add(new GNullCommand(bundle, 0));
    return composite;
}
