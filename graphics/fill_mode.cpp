/*
 * Stores a fill rule behind a version number after the base attribute's part, and passes the
 * object to one stage handler.
 */
#include "graphics/fill_mode.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kFillModeVersion = 1;
}  // namespace

std::uint32_t GFillMode::binaryStoreSize() const {
    // Four bytes of version and four of rule, as saveGuts writes them.
    return GRenderingAttribute::binaryStoreSize() + 8;
}

void GFillMode::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kFillModeVersion << fRule;
}

void GFillMode::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    // A refused version leaves the rule as it was.
    if (restoreVersion(in, kFillModeVersion))
        in >> fRule;
}

bool GFillMode::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    return other && other->isA() == isA() && fRule == static_cast<const GFillMode*>(other)->fRule;
}

WORD GFillMode::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleFillMode(this);
}
