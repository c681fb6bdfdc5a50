// `host ui ENTRY ...`: loads the printer driver's user-interface library
// (its configuration file), calls one entry point as the spooler or an
// application would, and prints the answer.
//
//   DrvDocumentProperties [paper P] [orientation O] [copies N]
//   DrvDeviceCapabilities [INDEX|DC_NAME]
//   DrvConvertDevMode default|convert351
//   DrvUpgradePrinter
//   DrvPrinterEvent EVENT
#pragma once

#include "platform/win32/windows_types.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/// Answers the process exit code: 0 when the entry was called, 2 for a
/// request it does not understand, 1 when the printer or library fails.
int callUIEntry(const std::string& printer, const std::vector<std::string>& words, std::ostream& out,
                std::ostream& errors);

/// The job DEVMODE an application gets for `in` from the printer's
/// user-interface library (DrvDocumentProperties with DM_IN_BUFFER |
/// DM_OUT_BUFFER); `in` itself when the driver names no such library;
/// empty, after a message, when the library cannot be loaded or refuses.
std::vector<BYTE> documentPropertiesFor(HANDLE printer, const std::u16string& printerName,
                                        const std::vector<BYTE>& in, std::ostream& errors);

/// The DEVMODE an application that changes nothing gets from the printer's
/// user-interface library (DrvDocumentProperties with DM_OUT_BUFFER);
/// empty, after a message, when the library cannot be loaded or refuses;
/// nothing when the driver names no such library.
std::optional<std::vector<BYTE>> printerDocumentDevmode(HANDLE printer, const std::u16string& printerName,
                                                        std::ostream& errors);
