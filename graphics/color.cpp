#include "graphics/color.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kVersion = 1;
}  // namespace

std::uint32_t GColor::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4;
}

void GColor::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kVersion;
}

void GColor::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    restoreVersion(in, kVersion);
}
