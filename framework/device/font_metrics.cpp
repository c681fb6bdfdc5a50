/*
 * Stores a metrics service as its base-class data followed by a four-byte version number, which
 * restoring reads only to move the stream past it.
 */
#include "framework/device/font_metrics.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kFontMetricsVersion = 1;
}  // namespace

std::uint32_t GFontMetrics::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4;
}

void GFontMetrics::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kFontMetricsVersion;
}

void GFontMetrics::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    DWORD version = 0;
    in >> version;
}
