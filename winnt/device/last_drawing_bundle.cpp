#include "winnt/device/last_drawing_bundle.h"

#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"

namespace {

using Part = GDrawingPartCache::Part;

constexpr std::array<DWORD, static_cast<size_t>(Part::kCount)> kPartIds = {
    setting::clip, setting::brush,           setting::pen,     setting::lineJoint,
    setting::lineCap,  setting::rasterOperation, setting::fillMode};

}  // namespace

// Each kind of part has a family of its own, so the parts go in as they are.
GGraphicBundle* bundleOfParts(const GDrawingPartList& parts) {
    std::array<std::pair<DWORD, GAttribute*>, static_cast<size_t>(Part::kCount)> placed;
    for (size_t i = 0; i < parts.size(); ++i)
        placed[i] = {kPartIds[i], parts[i]};
    return GGraphicBundle::ofParts(placed);
}

GCountedRef GLastDrawingBundle::bundleFor(const GDrawingPartList& parts) {
    if (fBundle && parts == fParts)
        return fBundle;
    GCountedRef made(bundleOfParts(parts));
    const bool repeated = parts == fLastParts;
    fBundle.reset(repeated ? made.get() : nullptr);
    fParts = repeated ? parts : GDrawingPartList{};
    fLastParts = parts;
    return made;
}
