// The driver's side of the device-extension interface: the services a job
// module reaches through `ZQDrv_QueryInterface`. Every library names these
// four in its export list under their plain names. A module's context is
// the extension manager that called it; one that names no live manager is
// answered as a missing context.
#pragma once

#include "framework/device/extension_records.h"

/// The services' answers for a missing result or context, and for a
/// request they refuse.
constexpr WORD kExtensionUnavailable = 1;
constexpr WORD kExtensionRefused = 5;

extern "C" {
/// Version 50 (compared as 16 bits) fills `table` and answers 0; any other
/// answers 5 and leaves the table alone.
WORD ZQDrv_QueryInterface(DWORD version, DriverServiceTable* table);
/// 1 for a null result or an unknown context; else the value query.
WORD ZQDrv_GetValue(DWORD valueType, SHORT* result, void* context);
/// Copies the private data of the extension with `key` into `buffer`, at
/// most `size` (taken as 16 bits) bytes and no terminator: 0 when it fitted
/// exactly, 11 when it was shorter, 2 when only the first `size` bytes were
/// copied, 10 when there is none, 1 for an unknown context.
WORD ZQDrv_GetExtSettings(char* buffer, DWORD size, const char* key, void* context);
/// Answers 5 and does nothing.
WORD ZQDrv_SetExtSettings(const void* data, DWORD size, const char* key, void* context);
}
