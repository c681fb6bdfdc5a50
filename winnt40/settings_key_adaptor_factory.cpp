#include "winnt40/settings_key_adaptor_factory.h"

#include "winnt40/uniform_adaptor.h"

std::unique_ptr<GSettingsKeyAdaptor> createSettingsKeyAdaptor(const std::u16string& feature, GDMCBridge* bridge,
                                                              GPrinterInstance*) {
    for (const GUniformKey& key : uniformKeys()) {
        const std::u16string name(key.key);
        if (name.substr(name.find(u'/') + 1) == feature)
            return std::make_unique<GUniformAdaptor>(bridge, key);
    }
    return nullptr;
}
