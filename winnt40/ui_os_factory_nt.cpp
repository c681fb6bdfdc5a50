#include "winnt40/ui_os_factory_nt.h"

#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt40/ui_session.h"

#include <new>
#include <vector>

namespace {

GUISession* sessionOf(const GPrinterInstance* instance) {
    return instance ? const_cast<GPrinterInstance*>(instance)->sessionOwner() : nullptr;
}

std::u16string driverDataFile(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W))
        return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    return info->pDataFile ? std::u16string(info->pDataFile) : std::u16string();
}

}  // namespace

GPrinterInstance* GUIOSFactoryNT::createSession(const GPrinterRecord& given) {
    const auto* record = dynamic_cast<const GPrinterRecordNT*>(&given);
    if (!record)
        return nullptr;
    return new (std::nothrow)
        GUISession(record->printerHandle(), record->printerName(), record->driverName(), record->portName());
}

std::u16string GUIOSFactoryNT::settingsFilePath(const GPrinterInstance* instance) {
    GUISession* session = sessionOf(instance);
    if (!session)
        return {};
    std::u16string name;
    HANDLE printer = nullptr;
    DWORD reserved = 0;
    session->printerIdentity(name, printer, reserved);
    if (printer)
        return driverDataFile(printer);
    if (!OpenPrinterW(name.c_str(), &printer, nullptr))
        return {};
    std::u16string path = driverDataFile(printer);
    ClosePrinter(printer);
    return path;
}

HANDLE GUIOSFactoryNT::printerHandle(const GPrinterInstance* instance) {
    GUISession* session = sessionOf(instance);
    return session ? session->printerHandle() : nullptr;
}

std::u16string GUIOSFactoryNT::printerName(const GPrinterInstance* instance) {
    return instance ? instance->printerName() : std::u16string();
}

void installUIFactory() {
    if (!GOSFactory::instance())
        new (std::nothrow) GUIOSFactoryNT;
}
