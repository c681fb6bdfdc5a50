/*
 * Reads and changes a printer's named values by passing them to the registry under the handle's
 * dataKeyPath. Each call opens that key afresh and answers a status code as its result. Changes
 * first go through writableDataKey, which checks the access stored in the handle when it was
 * opened.
 */
#include "platform/spooler/printer_data.h"

#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry_key.h"

namespace {

std::optional<RegistryKey> dataKey(const PrinterHandle& handle) {
    return RegistryKey::open(handle.dataKeyPath);
}

/// The data key of a printer opened for administration, or the error.
DWORD writableDataKey(HANDLE printer, std::optional<RegistryKey>& key) {
    const PrinterHandle* handle = printerOf(printer);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    if (!(handle->access & PRINTER_ACCESS_ADMINISTER))
        return ERROR_ACCESS_DENIED;
    key = dataKey(*handle);
    return key ? ERROR_SUCCESS : ERROR_INVALID_PRINTER_NAME;
}

}  // namespace

DWORD GetPrinterDataW(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) {
    const PrinterHandle* handle = printerOf(printer);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    if (!needed)
        return ERROR_INVALID_PARAMETER;
    const auto key = dataKey(*handle);
    if (!key)
        return ERROR_INVALID_PRINTER_NAME;
    DWORD room = size;
    const LONG status = RegQueryValueExW(key->handle(), name, nullptr, type, data, &room);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
        return static_cast<DWORD>(status);
    *needed = room;
    // A query without a buffer succeeds in the registry call and only reports the size. For a
    // 10-byte value and size 0 that gives room 10, more than 0, so the caller still gets
    // ERROR_MORE_DATA and knows to come back with a buffer.
    return room > size ? ERROR_MORE_DATA : static_cast<DWORD>(status);
}

DWORD SetPrinterDataW(HANDLE printer, const WCHAR* name, DWORD type, const BYTE* data, DWORD size) {
    std::optional<RegistryKey> key;
    if (const DWORD status = writableDataKey(printer, key))
        return status;
    return static_cast<DWORD>(RegSetValueExW(key->handle(), name, 0, type, data, size));
}

DWORD DeletePrinterDataW(HANDLE printer, const WCHAR* name) {
    std::optional<RegistryKey> key;
    if (const DWORD status = writableDataKey(printer, key))
        return status;
    return static_cast<DWORD>(RegDeleteValueW(key->handle(), name));
}
