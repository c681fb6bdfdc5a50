// A printer's identity as the graphics module knows it: the spooler handle,
// the printer, driver and port names and the engine's handle of the device.
// The DDI layer builds one for each PDEV it enables and hands it to the
// driver server, which compares records to decide whether a cached device
// can serve another printer; a device hands one out as its identity.
//
// The record tolerates a printer it cannot open or query: it keeps the name
// it was given, with empty driver and port names.
#pragma once

#include "framework/device/printer_record.h"
#include "platform/gdi/ddi_types.h"

#include <string>

class GPrinterRecordNT : public GPrinterRecord {
public:
    /// Handle 0, empty names, engine handle 0.
    GPrinterRecordNT() = default;
    /// Reads the names from the spooler through `printer`, or, without a
    /// handle, through the printer opened by name for the call (and closed
    /// again, leaving the handle 0). The spooler's printer name replaces an
    /// empty or different `printerName`.
    GPrinterRecordNT(HANDLE printer, std::u16string printerName, HDEV engineDevice);
    /// Takes the five values as they are.
    GPrinterRecordNT(HANDLE printer, std::u16string printerName, std::u16string driverName, std::u16string portName,
                     HDEV engineDevice);

    HANDLE printerHandle() const { return fPrinter; }
    const std::u16string& printerName() const { return fPrinterName; }
    const std::u16string& driverName() const { return fDriverName; }
    const std::u16string& portName() const { return fPortName; }
    HDEV engineDevice() const { return fEngineDevice; }

    /// 1 when handle, names and engine handle are all equal, else 0.
    int isSame(const GPrinterRecord& other) const override;
    /// 1 when the driver names are equal, else 0.
    int isSameDriver(const GPrinterRecord& other) const override;
    /// 1 when the printer and driver names are equal, else 0.
    int isSamePrinter(const GPrinterRecord& other) const override;

private:
    void readSpoolerNames();

    HANDLE fPrinter = nullptr;
    std::u16string fPrinterName;
    std::u16string fDriverName;
    std::u16string fPortName;
    HDEV fEngineDevice = nullptr;
};
