// A provider that answers every port with a memory channel, so that a test
// can see what a stage does with a channel it creates itself; the channels
// can be made unusable to reach the error path.
#pragma once

#include "framework/services/provider.h"
#include "tests/support/memory_channel.h"

#include <memory>
#include <string>

class MemoryProvider : public GProvider {
public:
    explicit MemoryProvider(bool usable) : fUsable(usable) {}
    GProvider* newSpecies() const override { return nullptr; }
    GProvider* copy() const override { return nullptr; }
    DWORD capabilities() const override { return 1; }
    std::unique_ptr<GOutputChannel> createChannel(GRenderDevice*, const std::string&, DWORD,
                                                  const std::u16string&) override {
        auto channel = std::make_unique<MemoryChannel>();
        channel->fUsable = fUsable;
        return channel;
    }

private:
    bool fUsable;
};
