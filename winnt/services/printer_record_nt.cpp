/*
 * Fills a printer's identity from the spooler and compares it with others at three levels of
 * strictness. The constructor that queries uses the handle it is given or opens the printer by
 * name for the duration, and reads the names through a level 2 query. Failures are not reported:
 * the fields keep what they had. The comparisons work on the stored values alone and ask the
 * spooler nothing.
 */
#include "winnt/services/printer_record_nt.h"

#include "platform/win32/error_codes.h"
#include "winnt/services/last_error.h"
#include "winnt/services/spooler_calls.h"

#include <vector>

namespace {

// The spooler may leave a name null, and building a string from a null pointer is undefined.
std::u16string printerRecordNTTextOf(const WCHAR* text) {
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

GPrinterRecordNT::GPrinterRecordNT(HANDLE printer, std::u16string printerName, HDEV engineDevice)
    : fPrinter(printer), fPrinterName(std::move(printerName)), fEngineDevice(engineDevice) {
    bool openedHere = false;
    if (!fPrinter && !fPrinterName.empty())
        openedHere = spoolerOpenPrinter(fPrinterName.c_str(), &fPrinter, nullptr) != FALSE;
    if (fPrinter)
        readSpoolerNames();
    // A handle passed in stays the caller's and is kept in the record; one opened here is closed
    // and reset, so that no stale handle remains to be used or compared.
    if (openedHere) {
        spoolerClosePrinter(fPrinter);
        fPrinter = nullptr;
    }
}

GPrinterRecordNT::GPrinterRecordNT(HANDLE printer, std::u16string printerName, std::u16string driverName,
                                   std::u16string portName, HDEV engineDevice)
    : fPrinter(printer),
      fPrinterName(std::move(printerName)),
      fDriverName(std::move(driverName)),
      fPortName(std::move(portName)),
      fEngineDevice(engineDevice) {}

void GPrinterRecordNT::readSpoolerNames() {
    DWORD needed = 0;
    // The first call has no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER while
    // setting the size needed; any other error ends the query.
    if (!spoolerGetPrinter(fPrinter, 2, nullptr, 0, &needed) && lastError() != ERROR_INSUFFICIENT_BUFFER)
        return;
    std::vector<BYTE> buffer(needed);
    // The size test keeps the cast below from reading past a buffer shorter than the structure.
    if (needed < sizeof(PRINTER_INFO_2W) || !spoolerGetPrinter(fPrinter, 2, buffer.data(), needed, &needed))
        return;
    // The name pointers lead into the buffer, so the strings are copied before it goes out of
    // scope.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (info->pPrinterName)
        fPrinterName = info->pPrinterName;
    fDriverName = printerRecordNTTextOf(info->pDriverName);
    fPortName = printerRecordNTTextOf(info->pPortName);
}

// A record of another platform is never the same printer.
int GPrinterRecordNT::isSame(const GPrinterRecord& record) const {
    const auto* other = dynamic_cast<const GPrinterRecordNT*>(&record);
    return other && fPrinter == other->fPrinter && fPrinterName == other->fPrinterName &&
                   fEngineDevice == other->fEngineDevice && fDriverName == other->fDriverName &&
                   fPortName == other->fPortName
               ? 1
               : 0;
}

int GPrinterRecordNT::isSameDriver(const GPrinterRecord& record) const {
    const auto* other = dynamic_cast<const GPrinterRecordNT*>(&record);
    return other && fDriverName == other->fDriverName ? 1 : 0;
}

// Handle, port and engine device are left out, so two records of one printer match even when
// opened separately.
int GPrinterRecordNT::isSamePrinter(const GPrinterRecord& record) const {
    const auto* other = dynamic_cast<const GPrinterRecordNT*>(&record);
    return other && fPrinterName == other->fPrinterName && fDriverName == other->fDriverName ? 1 : 0;
}
