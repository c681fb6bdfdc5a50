/*
 * Adds the driver first and then the printer that names it, since an unknown driver is refused,
 * and closes the handle AddPrinterW gives, so callers open their own.
 */
#include "tests/platform/installed_printer.h"

#include "platform/spooler/printers.h"

bool installPrinter(const InstalledPrinter& printer) {
    // The spooler structures take pointers to mutable text, so they point into these copies, which
    // must outlive both calls.
    std::u16string driver = printer.driver, dataFile = printer.dataFile, name = printer.name, port = printer.port;
    DRIVER_INFO_2W driverInfo{3, driver.data(), nullptr, nullptr, dataFile.data(), nullptr};
    if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<BYTE*>(&driverInfo)))
        return false;
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    return handle && ClosePrinter(handle);
}
