// The adaptors that set several settings from one option: print quality
// (its own setting, or a named preset of quality settings where the
// configuration has none), resolution (the three settings of the resolution
// group) and colour control (a manual mode whose eight sub-keys fill the
// colour-control details).
#pragma once

#include "winnt40/uniform_adaptor.h"

class GPrinterInstance;

class GPrintQualityAdaptor : public GSettingsKeyAdaptor {
public:
    static const GUniformKey kKey;
    /// `instance` (borrowed) holds the presets.
    GPrintQualityAdaptor(GDMCBridge* bridge, GPrinterInstance* instance)
        : GSettingsKeyAdaptor(bridge), fInstance(instance) {}

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    int importPreset(MPersistent* root, GAttributeComposite* imported);
    MPersistent* preset(DWORD id) const;
    /// Whether the device description gives the screen settings to the presets.
    bool presetsHoldScreens() const;
    /// 1 when the settings hold the preset's values (or either is missing).
    int matchesPreset(MPersistent* root, MPersistent* preset) const;

    GPrinterInstance* fInstance;  // borrowed
};

class GResolutionAdaptor : public GSettingsKeyAdaptor {
public:
    using GSettingsKeyAdaptor::GSettingsKeyAdaptor;

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;
};

class GZQHuewiseAdaptor : public GSettingsKeyAdaptor {
public:
    using GSettingsKeyAdaptor::GSettingsKeyAdaptor;

    int importValue(MPersistent* root, GAttributeComposite* imported) override;
    int exportValue(MPersistent* root) override;

private:
    void importDetails(MPersistent* root, GAttributeComposite* imported);
    void exportDetails(MPersistent* root);
};
