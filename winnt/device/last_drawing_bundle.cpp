#include "winnt/device/last_drawing_bundle.h"

#include "framework/core/page_arena.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"

namespace {

using Part = GDrawingPartCache::Part;

constexpr std::array<DWORD, static_cast<size_t>(Part::kCount)> kPartIds = {
    setting::clip, setting::brush,           setting::pen,     setting::lineJoint,
    setting::lineCap,  setting::rasterOperation, setting::fillMode};

// The parts' addresses folded into one word: an entry of another word holds
// other parts, and its list is not looked at.
std::uintptr_t fingerprintOf(const GDrawingPartList& parts) {
    std::uintptr_t folded = 0;
    for (const GAttribute* part : parts)
        folded = folded * 31 + reinterpret_cast<std::uintptr_t>(part);
    return folded;
}

}  // namespace

// Each kind of part has a family of its own, so the parts go in as they are.
GGraphicBundle* bundleOfParts(const GDrawingPartList& parts) {
    std::array<std::pair<DWORD, GAttribute*>, static_cast<size_t>(Part::kCount)> placed;
    for (size_t i = 0; i < parts.size(); ++i)
        placed[i] = {kPartIds[i], parts[i]};
    return GGraphicBundle::ofParts(placed);
}

GLastDrawingBundle::Kept* GLastDrawingBundle::find(const GDrawingPartList& parts, std::uintptr_t fingerprint) {
    auto holds = [&](const Kept& kept) { return kept.fingerprint == fingerprint && kept.parts == parts; };
    if (holds(fKept[fLast]))
        return &fKept[fLast];
    for (size_t i = 0; i < fKept.size(); ++i) {
        if (holds(fKept[i])) {
            fLast = i;
            return &fKept[i];
        }
    }
    return nullptr;
}

GCountedRef GLastDrawingBundle::bundleFor(const GDrawingPartList& parts) {
    const std::uintptr_t fingerprint = fingerprintOf(parts);
    if (Kept* kept = find(parts, fingerprint)) {
        if (!kept->bundle) {
            GPageArena::HeapScope heap;
            kept->bundle.reset(bundleOfParts(parts));
        }
        return kept->bundle;
    }
    Kept& remembered = fKept[fNext];
    remembered.parts = parts;
    remembered.fingerprint = fingerprint;
    remembered.bundle.reset();
    fLast = fNext;
    fNext = (fNext + 1) % fKept.size();
    return GCountedRef(bundleOfParts(parts));
}
