#include "graphics/paint.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kPaintVersion = 1;
}  // namespace

std::uint32_t GPaint::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4;
}

void GPaint::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kPaintVersion;
}

void GPaint::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    // Any version is taken: this part has no field that a change could move.
    DWORD version = 0;
    in >> version;
}
