// The engine's spooler services for a kernel-mode driver: the printer, its
// data, its forms and the job, reached through the printer handle the
// engine gave the driver at enable time. Each call answers as the spooler's
// own call of the same level and buffer does.
#pragma once

#include "platform/gdi/ddi_types.h"
#include "platform/win32/windows_types.h"

extern "C" {

BOOL EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded);
/// ERROR_SUCCESS, or the spooler's error (ERROR_MORE_DATA, ERROR_FILE_NOT_FOUND, ...).
DWORD EngGetPrinterData(HANDLE hPrinter, WCHAR* pValueName, DWORD* pType, BYTE* pData, DWORD nSize,
                        DWORD* pcbNeeded);
DWORD EngSetPrinterData(HANDLE hPrinter, WCHAR* pType, DWORD dwType, BYTE* lpbPrinterData, DWORD cjPrinterData);
BOOL EngEnumForms(HANDLE hPrinter, DWORD dwLevel, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned);
BOOL EngGetForm(HANDLE hPrinter, WCHAR* pFormName, DWORD Level, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded);
/// Appends to the printer's current job; TRUE when all `cbBuf` bytes were taken.
BOOL EngWritePrinter(HANDLE hPrinter, void* pBuf, DWORD cbBuf, DWORD* pcWritten);
/// The full name of the driver's data file of the printer the engine device
/// prints on, or null for an unknown device. The text stays the engine's
/// until the process ends.
WCHAR* EngGetPrinterDataFileName(HDEV hdev);

}  // extern "C"
