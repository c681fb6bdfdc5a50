// The entry points through which the spooler, GDI and applications call the
// user-interface library. Each finds the printer's session through the
// driver server, calls one of its operations and gives it back.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/user/property_sheet.h"

struct DEVMODEW;

extern "C" {
DWORD DrvDeviceCapabilities(HANDLE hPrinter, const WCHAR* pDeviceName, WORD iDevCap, void* pvOutput,
                            const DEVMODEW* pDevMode);
LONG DrvDocumentProperties(HWND hwnd, HANDLE hPrinter, const WCHAR* pDeviceName, DEVMODEW* pdmOutput,
                           DEVMODEW* pdmInput, DWORD fMode);
LONG DrvAdvancedDocumentProperties(HWND hwnd, HANDLE hPrinter, const WCHAR* pDeviceName, DEVMODEW* pdmOutput,
                                   DEVMODEW* pdmInput);
BOOL PrinterProperties(HWND hwnd, HANDLE hPrinter);
LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
BOOL DrvConvertDevMode(const WCHAR* pPrinterName, const DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                       DWORD fMode);
LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* pDQPInfo);
BOOL DrvUpgradePrinter(DWORD dwLevel, BYTE* pDriverUpgradeInfo);
BOOL DrvPrinterEvent(const WCHAR* pPrinterName, int DriverEvent, DWORD Flags, LPARAM lParam);
int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
}
