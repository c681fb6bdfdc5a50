/*
 * Stores just a version for the colour base, after the persistent base's own part; alpha and
 * channels are left to the derived classes.
 */
#include "graphics/color.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kColorVersion = 1;
}  // namespace

std::uint32_t GColor::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4;
}

void GColor::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kColorVersion;
}

void GColor::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    restoreVersion(in, kColorVersion);
}
