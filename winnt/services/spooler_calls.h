// The spooler as the driver layer reaches it through a printer handle. The
// user-mode modules call the spooler; the kernel-mode module has only the
// engine's spooler services, which take the handle the engine gave it and
// never open a printer by name: there `openPrinter` fails, the printer-data
// deletion and the form changes are refused.
#pragma once

#include "platform/spooler/forms.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"

#ifdef PD_KERNEL
#include "platform/win32/error_codes.h"
#include "platform/win32k/engine_printer.h"
#endif

inline BOOL spoolerGetPrinter(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
#ifdef PD_KERNEL
    return EngGetPrinter(printer, level, buffer, size, needed);
#else
    return GetPrinterW(printer, level, buffer, size, needed);
#endif
}

inline DWORD spoolerGetPrinterData(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data, DWORD size,
                                   DWORD* needed) {
#ifdef PD_KERNEL
    return EngGetPrinterData(printer, const_cast<WCHAR*>(name), type, data, size, needed);
#else
    return GetPrinterDataW(printer, name, type, data, size, needed);
#endif
}

inline DWORD spoolerSetPrinterData(HANDLE printer, const WCHAR* name, DWORD type, const BYTE* data, DWORD size) {
#ifdef PD_KERNEL
    return EngSetPrinterData(printer, const_cast<WCHAR*>(name), type, const_cast<BYTE*>(data), size);
#else
    return SetPrinterDataW(printer, name, type, data, size);
#endif
}

inline DWORD spoolerDeletePrinterData(HANDLE printer, const WCHAR* name) {
#ifdef PD_KERNEL
    (void)printer;
    (void)name;
    return ERROR_NOT_SUPPORTED;
#else
    return DeletePrinterDataW(printer, name);
#endif
}

inline BOOL spoolerEnumForms(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
#ifdef PD_KERNEL
    return EngEnumForms(printer, level, buffer, size, needed, count);
#else
    return EnumFormsW(printer, level, buffer, size, needed, count);
#endif
}

inline BOOL spoolerGetForm(HANDLE printer, const WCHAR* name, DWORD level, BYTE* buffer, DWORD size,
                           DWORD* needed) {
#ifdef PD_KERNEL
    return EngGetForm(printer, const_cast<WCHAR*>(name), level, buffer, size, needed);
#else
    return GetFormW(printer, name, level, buffer, size, needed);
#endif
}

inline BOOL spoolerAddForm(HANDLE printer, DWORD level, BYTE* form) {
#ifdef PD_KERNEL
    (void)printer;
    (void)level;
    (void)form;
    return FALSE;
#else
    return AddFormW(printer, level, form);
#endif
}

inline BOOL spoolerSetForm(HANDLE printer, const WCHAR* name, DWORD level, BYTE* form) {
#ifdef PD_KERNEL
    (void)printer;
    (void)name;
    (void)level;
    (void)form;
    return FALSE;
#else
    return SetFormW(printer, name, level, form);
#endif
}

inline BOOL spoolerDeleteForm(HANDLE printer, const WCHAR* name) {
#ifdef PD_KERNEL
    (void)printer;
    (void)name;
    return FALSE;
#else
    return DeleteFormW(printer, name);
#endif
}

inline BOOL spoolerWritePrinter(HANDLE printer, const void* bytes, DWORD count, DWORD* written) {
#ifdef PD_KERNEL
    return EngWritePrinter(printer, const_cast<void*>(bytes), count, written);
#else
    return WritePrinter(printer, bytes, count, written);
#endif
}

inline BOOL spoolerOpenPrinter(const WCHAR* name, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
#ifdef PD_KERNEL
    (void)name;
    (void)defaults;
    *printer = nullptr;
    return FALSE;
#else
    return OpenPrinterW(name, printer, defaults);
#endif
}

inline BOOL spoolerClosePrinter(HANDLE printer) {
#ifdef PD_KERNEL
    (void)printer;
    return FALSE;
#else
    return ClosePrinter(printer);
#endif
}
