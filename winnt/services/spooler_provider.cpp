#include "winnt/services/spooler_provider.h"

#include "framework/services/os_factory.h"
#include "winnt/services/file_channel.h"

std::unique_ptr<GOutputChannel> GSpoolerProvider::createChannel(GRenderDevice* owner, const std::string&, DWORD mask,
                                                                const std::u16string& channelName) {
    if (!owner)
        return std::make_unique<GFileChannel>(channelName);
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->createSpoolerChannel(owner, channelName, mask) : nullptr;
}
