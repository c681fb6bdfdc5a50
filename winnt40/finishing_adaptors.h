// The adaptors of duplex printing, the output bin, stapling, printing
// colour as grey, the installed accessories and the named bundles of
// installed options.
#pragma once

#include "framework/settings/setting_ids.h"
#include "winnt40/uniform_adaptor.h"

class GPrinterInstance;

// Built on the plain key adaptor rather than the uniform one, because its single setting is spread
// over two keys, one for on or off and one for the edge.
class GDuplexAdaptor : public GSettingsKeyAdaptor {
public:
    using GSettingsKeyAdaptor::GSettingsKeyAdaptor;

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;
};

// Adds to the uniform import the choice between the two bins called "Stacker", which needs the
// installed accessory as well as the option.
class GOutputBinAdaptor : public GUniformAdaptor {
public:
    // Static, because the constructor hands it to the base class and the overrides read key and
    // setting from it too.
    static const GUniformKey kKey;
    explicit GOutputBinAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
};

// Its import also runs GStaplingAdaptor on the same bridge, so one call brings in both the choice
// and the position.
class GStaplerChoiceAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    explicit GStaplerChoiceAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
};

// Can set a position even where its key is absent, provided the staple setting in the tree is
// already 1. It should therefore run after the stapler choice.
class GStaplingAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    explicit GStaplingAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
};

class GPrintColorAsGrayAdaptor : public GUniformAdaptor {
public:
    static const GUniformKey kKey;
    explicit GPrintColorAsGrayAdaptor(GDMCBridge* bridge) : GUniformAdaptor(bridge, kKey) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
};

/// The installed output accessory (316) or optional paper source (315): an
/// option names the accessory, whose device in the bin pool becomes active.
class GAccessoryAdaptor : public GSettingsKeyAdaptor {
public:
    // `key` and `noneOption` are kept as pointers, not copied, so they must outlive the adaptor;
    // the derived classes pass string literals, which do.
    GAccessoryAdaptor(GDMCBridge* bridge, GPrinterInstance* instance, const WCHAR* key, DWORD setting,
                      const WCHAR* noneOption)
        : GSettingsKeyAdaptor(bridge), fInstance(instance), fKey(key), fSetting(setting), fNoneOption(noneOption) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    // Called by the import once the name has been stored; a null instance is allowed.
    void activateDevice(const std::string& name);

    GPrinterInstance* fInstance;  // borrowed
    const WCHAR* fKey;
    DWORD fSetting;
    // The option text that stands for an empty setting on export and that the import does not
    // store as a name.
    const WCHAR* fNoneOption;
};

// Tied to the output accessory, the one setting for which the shared import also turns on the
// installed-stapler flag.
class GAccessoryOutputBinsAdaptor : public GAccessoryAdaptor {
public:
    GAccessoryOutputBinsAdaptor(GDMCBridge* bridge, GPrinterInstance* instance)
        : GAccessoryAdaptor(bridge, instance, u"physical/AccessoryOutputBins", setting::outputAccessory,
                            u"NotInstalled") {}
};

class GOptionalPaperSourcesAdaptor : public GAccessoryAdaptor {
public:
    GOptionalPaperSourcesAdaptor(GDMCBridge* bridge, GPrinterInstance* instance)
        : GAccessoryAdaptor(bridge, instance, u"physical/OptionalPaperSources", setting::inputAccessory, u"None") {}
};

/// The model variants sharing this configuration.
std::span<const char* const> bundleModels();

// Import goes by the model's name, while export starts from the bundle number in the tree and
// needs the instance's configuration to find the name.
class GBundlesAdaptor : public GSettingsKeyAdaptor {
public:
    GBundlesAdaptor(GDMCBridge* bridge, GPrinterInstance* instance)
        : GSettingsKeyAdaptor(bridge), fInstance(instance) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    GPrinterInstance* fInstance;  // borrowed
};
