#include "platform/win32k/engine_printer.h"

#include "platform/gdi/engine_devices.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"

#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The data-file names handed out: the engine keeps each, as the caller holds
// the pointer without freeing it.
std::mutex gNamesLock;
std::list<std::u16string> gDataFileNames;

WCHAR* keepName(const WCHAR* name) {
    std::lock_guard hold(gNamesLock);
    for (std::u16string& kept : gDataFileNames) {
        if (kept == name)
            return kept.data();
    }
    return gDataFileNames.emplace_back(name).data();
}

}  // namespace

extern "C" {

BOOL EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded) {
    return GetPrinterW(hPrinter, dwLevel, pPrinter, cbBuf, pcbNeeded);
}

DWORD EngGetPrinterData(HANDLE hPrinter, WCHAR* pValueName, DWORD* pType, BYTE* pData, DWORD nSize,
                        DWORD* pcbNeeded) {
    return GetPrinterDataW(hPrinter, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD EngSetPrinterData(HANDLE hPrinter, WCHAR* pType, DWORD dwType, BYTE* lpbPrinterData, DWORD cjPrinterData) {
    return SetPrinterDataW(hPrinter, pType, dwType, lpbPrinterData, cjPrinterData);
}

BOOL EngEnumForms(HANDLE hPrinter, DWORD dwLevel, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned) {
    return EnumFormsW(hPrinter, dwLevel, pForm, cbBuf, pcbNeeded, pcReturned);
}

BOOL EngGetForm(HANDLE hPrinter, WCHAR* pFormName, DWORD Level, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded) {
    return GetFormW(hPrinter, pFormName, Level, pForm, cbBuf, pcbNeeded);
}

BOOL EngWritePrinter(HANDLE hPrinter, void* pBuf, DWORD cbBuf, DWORD* pcWritten) {
    return WritePrinter(hPrinter, pBuf, cbBuf, pcWritten);
}

WCHAR* EngGetPrinterDataFileName(HDEV hdev) {
    HANDLE printer = engineDevicePrinter(hdev);
    if (!printer)
        return nullptr;
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W))
        return nullptr;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return nullptr;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    return info->pDataFile ? keepName(info->pDataFile) : nullptr;
}

}  // extern "C"
