// The provider the graphics module registers as "Basic Spooler": it makes
// channels only (capabilities 3): for a device, the spooler channel the
// platform services make for it; without one, a file channel named by the
// channel name.
#pragma once

#include "framework/services/provider.h"

class GSpoolerProvider : public GProvider {
    PD_PERSISTENT_CLASS(GSpoolerProvider, GProvider, 953)

public:
    static constexpr const char* kRegisteredName = "Basic Spooler";

    std::unique_ptr<GOutputChannel> createChannel(GRenderDevice* owner, const std::string& providerName, DWORD mask,
                                                  const std::u16string& channelName) override;
    DWORD capabilities() const override { return 3; }
    /// Only the provider itself is equal to it.
    bool equalContents(const MPersistent* other) const override { return other == this; }
};
