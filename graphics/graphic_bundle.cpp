#include "graphics/graphic_bundle.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kGraphicBundleVersion = 1;
}  // namespace

std::uint32_t GGraphicBundle::binaryStoreSize() const {
    return GState::binaryStoreSize() + 4;
}

void GGraphicBundle::saveGuts(RWvostream& out) const {
    GState::saveGuts(out);
    out << kGraphicBundleVersion;
}

void GGraphicBundle::restoreGuts(RWvistream& in) {
    GState::restoreGuts(in);
    // Any version is taken: the bundle adds no field of its own.
    DWORD version = 0;
    in >> version;
}

GGraphicBundle* GGraphicBundle::ofParts(std::span<const std::pair<DWORD, GAttribute*>> parts) {
    auto* bundle = new GGraphicBundle();
    for (const auto& [partId, part] : parts) {
        if (!part)
            continue;
        part->setObjectId(partId);
        bundle->fChildren.insert(part);
    }
    return bundle;
}

void GGraphicBundle::setPart(DWORD partId, GAttribute* part) {
    if (!part)
        return;
    part->setObjectId(partId);
    add(part);
}

// Only an attribute is handed out: a stored bundle may hold other objects,
// and what is found under the id stays put when it is not one.
GAttribute* GGraphicBundle::takePart(DWORD partId) {
    if (!partById(partId))
        return nullptr;
    return static_cast<GAttribute*>(removeById(partId));
}

GAttribute* GGraphicBundle::partById(DWORD partId) const {
    return asAttribute(findById(partId));
}
