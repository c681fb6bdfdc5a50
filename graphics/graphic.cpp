/*
 * Numbers a graphic's bundle as the drawing state and stores a bare version for this layer.
 */
#include "graphics/graphic.h"

#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"

namespace {
constexpr DWORD kGraphicVersion = 1;
}  // namespace

GGraphic::GGraphic(GGraphicBundle* bundle, const DWORD& objectId) : GCommand(bundle, objectId) {
    // The number goes into the very bundle handed in, so its other holders see it too.
    if (bundle)
        bundle->setObjectId(setting::drawingState);
}

std::uint32_t GGraphic::binaryStoreSize() const {
    return GCommand::binaryStoreSize() + 4;
}

void GGraphic::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kGraphicVersion;
}

void GGraphic::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    // Any version is taken: this part has no field that a change could move.
    DWORD version = 0;
    in >> version;
}

bool GGraphic::acceptsBundle(const MPersistent* bundle) const {
    // Classes derived from GGraphicBundle pass as well; `bundle` must not be null.
    return bundle->isKindOf(GGraphicBundle::kClassNumber);
}
