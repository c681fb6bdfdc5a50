/*
 * Remembers recent drawing keys in a ring and stores a bundle for a key once it comes back. A new
 * key goes through `remember`, which fills an entry without a bundle; when `find` meets it again,
 * `keep` builds the bundle and stores it for later calls.
 */
#include "winnt/device/last_drawing_bundle.h"

#include "framework/core/page_arena.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"

#include <algorithm>
#include <cstring>

namespace {

using Part = GDrawingPartCache::Part;

// In the order of Part, because bundleOfParts pairs ids and parts by position.
constexpr std::array<DWORD, static_cast<size_t>(Part::kCount)> kPartIds = {
    setting::clip, setting::brush,           setting::pen,     setting::lineJoint,
    setting::lineCap,  setting::rasterOperation, setting::fillMode};

/// Words `at` and `at + 1` of the key as one.
std::uint64_t pairAt(const GDrawingKey& key, size_t at) {
    std::uint64_t pair = 0;
    std::memcpy(&pair, key.data() + at, sizeof pair);
    return pair;
}

}  // namespace

// Each kind of part has a family of its own, so the parts go in as they are.
GGraphicBundle* bundleOfParts(const GDrawingPartList& parts) {
    std::array<std::pair<DWORD, GAttribute*>, static_cast<size_t>(Part::kCount)> placed;
    for (size_t i = 0; i < parts.size(); ++i)
        placed[i] = {kPartIds[i], parts[i]};
    return GGraphicBundle::ofParts(placed);
}

std::uint64_t GLastDrawingBundle::fingerprintOf(const GDrawingKey& key) {
    std::uint64_t folded = 0;
    // Takes the words two at a time, so the key needs an even number of them. Multiplying by an
    // odd number loses no bits, and makes the order of the pairs count.
    for (size_t at = 0; at < key.size(); at += 2)
        folded = (folded ^ pairAt(key, at)) * 0x9E3779B97F4A7C15;
    return folded;
}

// The fingerprints tell most entries apart before their keys are compared.
GLastDrawingBundle::Kept* GLastDrawingBundle::find(const GDrawingKey& key, std::uint64_t fingerprint) {
    for (size_t at = 0; at < fFilled; ++at) {
        if (fKept[at].fingerprint == fingerprint && fKept[at].key == key)
            return &fKept[at];
    }
    return nullptr;
}

GCountedRef GLastDrawingBundle::keep(Kept& kept, const GDrawingPartList& parts) {
    // Must be open before the bundle is made.
    GPageArena::HeapScope heap;
    kept.bundle.reset(bundleOfParts(parts));
    return kept.bundle;
}

GCountedRef GLastDrawingBundle::remember(const GDrawingKey& key, std::uint64_t fingerprint,
                                         const GDrawingPartList& parts) {
    Kept& remembered = fKept[fNext];
    remembered.key = key;
    remembered.fingerprint = fingerprint;
    // The replaced key's bundle has to go, or the new key's next call would be handed it.
    remembered.bundle.reset();
    fFilled = std::max(fFilled, fNext + 1);
    // After entry 15 comes entry 0, while fFilled stays at 16.
    fNext = (fNext + 1) % fKept.size();
    return GCountedRef(bundleOfParts(parts));
}
