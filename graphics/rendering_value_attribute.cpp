/*
 * Keeps a numeric choice and turns it into a device value. dispatchTo leads to the peripheral's
 * handler for the class, and applyValue passes the holder and the choice to the mapping function
 * for that kind. Storing, restoring and comparing are shared in the base class, so the concrete
 * classes add only mapping and dispatch here.
 */
#include "graphics/rendering_value_attribute.h"

#include "framework/settings/peripheral_handlers.h"
#include "graphics/mapped_value.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kRenderingValueAttributeVersion = 1;
}  // namespace

std::uint32_t GRenderingValueAttribute::binaryStoreSize() const {
    return GRenderingAttribute::binaryStoreSize() + 4 + 4;
}

void GRenderingValueAttribute::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kRenderingValueAttributeVersion << fValue;
}

void GRenderingValueAttribute::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    // When the version is refused the choice stays as constructed, for example 15 in a default
    // GColorMap.
    if (restoreVersion(in, kRenderingValueAttributeVersion))
        in >> fValue;
}

bool GRenderingValueAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA())
        return false;
    // The class test uses the class number, so a GHalftone and a GHalftoneEnhanced, both 790, are
    // equal when both hold 40. The cast goes to their common base and fits either.
    return fValue == static_cast<const GRenderingValueAttribute*>(other)->fValue;
}

SHORT GColorMap::applyValue(const GCountedRef& holder) const {
    return mapColorMapValue(holder, value());
}

WORD GColorMap::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleColorMap(this);
}

SHORT GHalftone::applyValue(const GCountedRef& holder) const {
    return mapHalftoneValue(holder, value());
}

WORD GHalftone::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleHalftone(this);
}

// Maps through the same function as GHalftone; the two differ in the handler they call.
SHORT GHalftoneEnhanced::applyValue(const GCountedRef& holder) const {
    return mapHalftoneValue(holder, value());
}

WORD GHalftoneEnhanced::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleHalftoneEnhanced(this);
}

SHORT GNeutralGrays::applyValue(const GCountedRef& holder) const {
    return mapNeutralGraysValue(holder, value());
}

WORD GNeutralGrays::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleNeutralGrays(this);
}

SHORT GEdgeControl::applyValue(const GCountedRef& holder) const {
    return mapEdgeControlValue(holder, value());
}

WORD GEdgeControl::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleEdgeControl(this);
}

SHORT GSRGBColor::applyValue(const GCountedRef& holder) const {
    return mapSRGBColorValue(holder, value());
}

WORD GSRGBColor::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleSRGBColor(this);
}
