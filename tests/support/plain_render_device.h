// A rendering device for tests that need one but no platform: it answers a
// fixed handle and no pending error, builds no settings of its own unless a
// test hands it document settings, and names a printer through
// `PlainPrinterRecord`. Platform services made for tests make it from such a
// record, so that the driver server opens and keeps it as it would the
// platform's device.
#pragma once

#include "framework/core/persistent.h"
#include "framework/device/driver_server.h"
#include "framework/device/printer_record.h"
#include "pipeline/render_device.h"

#include <memory>
#include <string>

/// A printer named by its printer name alone.
class PlainPrinterRecord : public GPrinterRecord {
public:
    explicit PlainPrinterRecord(std::u16string printer) : fPrinter(std::move(printer)) {}

    int isSame(const GPrinterRecord& other) const override { return isSamePrinter(other); }
    int isSameDriver(const GPrinterRecord& other) const override {
        return dynamic_cast<const PlainPrinterRecord*>(&other) != nullptr;
    }
    int isSamePrinter(const GPrinterRecord& other) const override {
        const auto* record = dynamic_cast<const PlainPrinterRecord*>(&other);
        return record && record->fPrinter == fPrinter;
    }

    std::u16string fPrinter;
};

class PlainRenderDevice : public GRenderDevice {
public:
    explicit PlainRenderDevice(LONG id = 1, std::u16string printer = u"Office Laser") : fId(id) {
        setPrinterName(printer);
    }

    /// The handle the test gave, else the one the driver server keeps it under.
    LONG deviceId() const override {
        DWORD handle = 0;
        GDriverServer* server = GDriverServer::instance();
        if (fId == 0 && server && server->deviceHandleOf(handle, this))
            return static_cast<LONG>(handle);
        return fId;
    }
    WORD pendingError() override { return fPendingError; }
    LONG currentStateValue(LONG) override { return 0; }
    int isStateTwo(const SHORT*) override { return 0; }
    void clearDerivedFlag() override { setFlags(0); }
    std::unique_ptr<MPersistent> buildSettingsGroup360() const override { return nullptr; }
    /// A deep copy of `fDefaultSettings`, or null without them.
    std::unique_ptr<MPersistent> createDocumentSettings() override {
        return std::unique_ptr<MPersistent>(fDefaultSettings ? fDefaultSettings->deepCopy() : nullptr);
    }
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override {
        return std::make_unique<PlainPrinterRecord>(printerName());
    }

    LONG fId;
    WORD fPendingError = 0;
    std::unique_ptr<MPersistent> fDefaultSettings;
};
