// A printer instance for tests of what reads a printer's settings: its
// settings group 360 is whatever the test gives it, and its settings root a
// test can set through the base. It belongs to no device or session.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"
#include "framework/device/printer_instance.h"
#include "framework/device/printer_record.h"

class TestPrinterInstance : public GPrinterInstance {
public:
    /// Holds `group` (null: the instance builds no group 360).
    void setGroup360(MPersistent* group) { fGroup360.reset(group); }

    std::unique_ptr<MPersistent> buildSettingsGroup360() const override {
        return std::unique_ptr<MPersistent>(fGroup360 ? fGroup360->deepCopy() : nullptr);
    }
    void clearDerivedFlag() override {}
    GRenderDevice* owner() override { return nullptr; }
    GUISession* sessionOwner() override { return nullptr; }
    std::unique_ptr<MPersistent> createDocumentSettings() override { return nullptr; }
    void releaseDeviceObjects() override {}
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override { return nullptr; }

private:
    GCountedRef fGroup360;
};
