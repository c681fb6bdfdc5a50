#include "winnt/fonts/font_metrics_nt.h"

#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kFontMetricsNTVersion = 1;

}  // namespace

std::uint32_t GFontMetricsNT::binaryStoreSize() const {
    return GFontMetrics::binaryStoreSize() + 4;
}

void GFontMetricsNT::saveGuts(RWvostream& out) const {
    GFontMetrics::saveGuts(out);
    out << kFontMetricsNTVersion;
}

// Read back and not tested: the service has no field of its own.
void GFontMetricsNT::restoreGuts(RWvistream& in) {
    GFontMetrics::restoreGuts(in);
    DWORD version = 0;
    in >> version;
}
