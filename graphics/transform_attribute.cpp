#include "graphics/transform_attribute.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr DWORD kTransformAttributeVersion = 1;

// The inner offset scaled by the outer scale, truncated toward zero and
// added to the outer offset. A drawing placed past the 16-bit range stays
// past it on its own side: wrapping would bring it back on the other.
SHORT placedOffset(SHORT outer, SHORT inner, real outerScale) {
    // The product saturates at 32 bits, far past where the sum is held.
    const std::int64_t sum = std::int64_t{outer} + realToLong(outerScale * inner);
    return static_cast<SHORT>(std::clamp<std::int64_t>(sum, -32768, 32767));
}

bool isFinite(const GScaleFactors& scale) {
    return realIsFinite(scale.x) && realIsFinite(scale.y);
}

// Writers take a rotation of 360 or more as none at all, so the sum is
// brought back into a turn.
SHORT addedRotation(SHORT outer, SHORT inner) {
    const int sum = (outer + inner) % 360;
    return static_cast<SHORT>(sum < 0 ? sum + 360 : sum);
}

constexpr SHORT kUnbounded = 0x7FFF;

SHORT reachAlong(SHORT size, real factor) {
    const real limit = realTrunc(real(size) / factor);
    if (!(limit >= 0) || limit > kUnbounded)
        return kUnbounded;
    return static_cast<SHORT>(realToLong(limit));
}

}  // namespace

std::uint32_t GTransformAttribute::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 18;
}

void GTransformAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kTransformAttributeVersion << fRotation << fOffset.x << fOffset.y << fScale.x << fScale.y;
}

void GTransformAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, kTransformAttributeVersion))
        in >> fRotation >> fOffset.x >> fOffset.y >> fScale.x >> fScale.y;
}

bool GTransformAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& theirs = *static_cast<const GTransformAttribute*>(other);
    return fRotation == theirs.fRotation && fScale == theirs.fScale && fOffset == theirs.fOffset;
}

WORD GTransformAttribute::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleTransform(this);
}

std::unique_ptr<GTransformAttribute> composeTransforms(const GTransformAttribute& outer,
                                                       const GTransformAttribute& inner) {
    GPoint outerOffset;
    GPoint innerOffset;
    GScaleFactors outerScale;
    GScaleFactors innerScale;
    outer.offset(outerOffset);
    inner.offset(innerOffset);
    outer.scale(outerScale);
    inner.scale(innerScale);
    const GScaleFactors scale{innerScale.x * outerScale.x, innerScale.y * outerScale.y};
    // A scale that is no number places nothing anywhere; drawing as if
    // untransformed keeps the page readable.
    if (!isFinite(outerScale) || !isFinite(innerScale) || !isFinite(scale))
        return std::make_unique<GTransformAttribute>();
    const GPoint offset{placedOffset(outerOffset.x, innerOffset.x, outerScale.x),
                        placedOffset(outerOffset.y, innerOffset.y, outerScale.y)};
    return std::make_unique<GTransformAttribute>(addedRotation(outer.rotation(), inner.rotation()), offset, scale);
}

real usableScaleFactor(real factor) {
    return factor == 0 || !realIsFinite(factor) ? real(1.0f) : factor;
}

GTransformAttribute* transformIn(const MPersistent* group) {
    MPersistent* found = group ? group->findByClass(GTransformAttribute::kClassNumber) : nullptr;
    return static_cast<GTransformAttribute*>(found);
}

GRect printableReach(const GTransformAttribute* transform, const GShortPair& size, bool withScale) {
    if (!transform)
        return GRect{0, 0, size.x, size.y};
    GScaleFactors scale;
    transform->scale(scale);
    const real x = withScale ? usableScaleFactor(scale.x) : real(1.0f);
    const real y = withScale ? usableScaleFactor(scale.y) : real(1.0f);
    const int angle = (transform->rotation() % 360 + 360) % 360;
    const bool across = angle == 90 || angle == 270;
    return GRect{0, 0, reachAlong(across ? size.y : size.x, x), reachAlong(across ? size.x : size.y, y)};
}
