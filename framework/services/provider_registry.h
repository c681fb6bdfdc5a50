// The process-wide registry of output providers by name. A provider whose
// capabilities have low bits (0xFFFF) stands in the channel list, one with
// higher bits in the object list, one with both in both, each under the
// name it was added with, in registration order. The registry borrows the
// providers: whoever adds one removes it before deleting it.
//
// Changed only by the driver's enable and disable steps, which the engine
// never runs alongside device work; hence no lock.
#pragma once

#include "framework/services/provider.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class GProviderRegistry {
public:
    static GProviderRegistry& instance();

    /// Answers 1 and changes nothing when the name is registered already,
    /// else enters the provider and answers 0.
    int add(GProvider* provider, const std::string& name);
    /// Removes the name from both lists.
    void remove(const std::string& name);

    /// The first channel a provider of the channel list that supports `mask`
    /// makes, in registration order; null when none does.
    std::unique_ptr<GOutputChannel> createChannel(GRenderDevice* owner, const std::u16string& channelName,
                                                  DWORD mask);
    /// The same over the object list; the caller owns the object.
    GProviderRequest* createStream(GPrinterInstance* owner, const std::u16string& name, DWORD mask);

    /// Providers that support `mask`: of the channel list when it has low
    /// bits, of the object list when it is above 0xFFFF.
    int countSupporting(DWORD mask) const;
    /// The provider of that name, the channel list searched first.
    GProvider* providerNamed(const std::string& name) const;

private:
    using Entry = std::pair<std::string, GProvider*>;

    static GProvider* find(const std::vector<Entry>& list, const std::string& name);

    std::vector<Entry> fChannelProviders;
    std::vector<Entry> fStreamProviders;
};
