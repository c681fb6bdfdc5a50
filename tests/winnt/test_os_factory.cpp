#include "tests/winnt/test_os_factory.h"

#include "winnt/spooler_channel_nt.h"

std::unique_ptr<GOutputChannel> TestOSFactory::createSpoolerChannel(GRenderDevice*, const std::u16string& name,
                                                                    DWORD) {
    return std::make_unique<GSpoolerChannelNT>(name, fHandle);
}
