/*
 * Gives providers defaults that create nothing, so a derived class overrides just what it offers,
 * and stores a version number after the base class's data.
 */
#include "framework/services/provider.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kProviderVersion = 1;
}  // namespace

GProviderRequest* GProvider::createObject(GPrinterInstance*, const std::string&, DWORD,
                                                          const std::u16string&) {
    return nullptr;
}

std::unique_ptr<GOutputChannel> GProvider::createChannel(GRenderDevice*, const std::string&, DWORD,
                                                         const std::u16string&) {
    return nullptr;
}

std::uint32_t GProvider::binaryStoreSize() const {
    // The 4 bytes are the version number saveGuts appends; the two must change together, and
    // restoreGuts must read in the order saveGuts writes.
    return MPersistent::binaryStoreSize() + 4;
}

void GProvider::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kProviderVersion;
}

void GProvider::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    restoreVersion(in, kProviderVersion);
}
