// Everything the driver knows about one printer: its names and the settings
// root of the driver's data file (object id 353). The device object and the
// user interface's per-printer session both derive from it; the deriving
// class builds the settings groups that depend on the printer's model.
//
// Ownership: the instance holds the settings root by count and lets go of
// it when replaced or destroyed. An instance is used by one thread at a
// time.
#pragma once

#include "framework/core/counted_ptr.h"
#include "platform/win32/windows_types.h"

#include <memory>
#include <string>

class MPersistent;

class GPrinterInstance {
public:
    static constexpr DWORD kSettingsRootId = 353;

    GPrinterInstance() = default;
    virtual ~GPrinterInstance();
    GPrinterInstance(const GPrinterInstance&) = delete;
    GPrinterInstance& operator=(const GPrinterInstance&) = delete;

    /// A new settings group with id 360 built from the configuration and the
    /// form settings; the template of the compact settings encoding starts
    /// from it. The caller owns it; null when it cannot be built.
    virtual std::unique_ptr<MPersistent> buildSettingsGroup360() const = 0;

    const std::u16string& printerName() const { return fPrinterName; }
    const std::u16string& driverName() const { return fDriverName; }
    const std::u16string& portName() const { return fPortName; }
    void setPrinterName(const std::u16string& name) { fPrinterName = name; }
    void setDriverName(const std::u16string& name) { fDriverName = name; }
    void setPortName(const std::u16string& name) { fPortName = name; }

    /// The settings root (borrowed), or null before one is set.
    MPersistent* settingsRoot() const { return fSettingsRoot.get(); }
    /// Holds `root` (null allowed) and lets go of the previous one.
    void setSettingsRoot(MPersistent* root);

    /// 1 when this printer keeps its named objects (all but "ZEZBinPool") in
    /// the compact encoding: the value of setting 940 in group 366 of group
    /// 359 of the settings root; 0 when the setting is missing or not 1.
    SHORT compactStoreFlag() const;

private:
    std::u16string fPrinterName;
    std::u16string fDriverName;
    std::u16string fPortName;
    GCountedRef fSettingsRoot;
};
