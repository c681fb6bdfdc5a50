#include "graphics/rendering_attribute.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kRenderingAttributeVersion = 1;
}  // namespace

std::uint32_t GRenderingAttribute::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4;
}

void GRenderingAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kRenderingAttributeVersion;
}

void GRenderingAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    // Any version is taken: this part has no field that a change could move.
    DWORD version = 0;
    in >> version;
}
