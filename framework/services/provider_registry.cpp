/*
 * Keeps named providers in two lists, one for output channels and one for other objects, and asks
 * them in the order they were added until one creates what is wanted. The lists hold plain
 * pointers and nothing here deletes a provider, so each must stay alive until it is removed by
 * name.
 */
#include "framework/services/provider_registry.h"

#include <algorithm>
#include <initializer_list>

namespace {
constexpr DWORD kChannelBits = 0xFFFF;
}  // namespace

GProviderRegistry& GProviderRegistry::instance() {
    static GProviderRegistry registry;
    return registry;
}

GProvider* GProviderRegistry::find(const std::vector<Entry>& list, const std::string& name) {
    const auto found = std::ranges::find(list, name, &Entry::first);
    return found == list.end() ? nullptr : found->second;
}

int GProviderRegistry::add(GProvider* provider, const std::string& name) {
    // A name already in either list is refused with 1 and nothing changes, so one name cannot
    // stand for two listed providers.
    if (find(fChannelProviders, name) || find(fStreamProviders, name))
        return 1;
    // The capabilities are read here once to choose the lists. A mask of 0x00010001 puts the
    // provider in both; a mask of 0 puts it in neither, though the answer is still 0.
    const DWORD mask = provider->capabilities();
    if (mask & kChannelBits)
        fChannelProviders.emplace_back(name, provider);
    if (mask & ~kChannelBits)
        fStreamProviders.emplace_back(name, provider);
    return 0;
}

// An emptied list gives its storage back: the kernel-mode module's heap
// must hold nothing of the registry once its last provider is gone.
void GProviderRegistry::remove(const std::string& name) {
    for (std::vector<Entry>* list : {&fChannelProviders, &fStreamProviders}) {
        std::erase_if(*list, [&](const Entry& entry) { return entry.first == name; });
        if (list->empty())
            std::vector<Entry>().swap(*list);
    }
}

std::unique_ptr<GOutputChannel> GProviderRegistry::createChannel(GRenderDevice* owner,
                                                                 const std::u16string& channelName, DWORD mask) {
    for (const auto& [name, provider] : fChannelProviders) {
        if (!provider->supports(mask))
            continue;
        // A provider that supports the mask may still answer null, as the base class does; the
        // search then goes on to the next one.
        if (auto channel = provider->createChannel(owner, name, mask, channelName))
            return channel;
    }
    return nullptr;
}

GProviderRequest* GProviderRegistry::createStream(GPrinterInstance* owner,
                                                                  const std::u16string& objectName, DWORD mask) {
    for (const auto& [name, provider] : fStreamProviders) {
        if (!provider->supports(mask))
            continue;
        if (GProviderRequest* object = provider->createObject(owner, name, mask, objectName))
            return object;
    }
    return nullptr;
}

int GProviderRegistry::countSupporting(DWORD mask) const {
    const auto supporting = [mask](const std::vector<Entry>& list) {
        return static_cast<int>(std::ranges::count_if(list, [mask](const Entry& e) { return e.second->supports(mask); }));
    };
    int count = 0;
    if (mask & kChannelBits)
        count += supporting(fChannelProviders);
    // As the mask is unsigned, being greater than 0xFFFF means that some bit above the low 16 is
    // set. A mask of 0 consults neither list and counts 0.
    if (mask > kChannelBits)
        count += supporting(fStreamProviders);
    return count;
}

GProvider* GProviderRegistry::providerNamed(const std::string& name) const {
    // A provider in both lists has the same name and pointer in each, so the order of the two
    // lookups does not affect the answer.
    if (GProvider* provider = find(fChannelProviders, name))
        return provider;
    return find(fStreamProviders, name);
}
