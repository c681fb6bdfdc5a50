// `host ui ENTRY ...`: loads the printer driver's user-interface library
// (its configuration file), calls one entry point as the spooler or an
// application would, and prints the answer.
//
//   DrvDocumentProperties [paper P] [orientation O] [copies N]
//   DrvDeviceCapabilities [INDEX]
//   DrvConvertDevMode default|convert351
//   DrvUpgradePrinter
//   DrvPrinterEvent EVENT
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// Answers the process exit code: 0 when the entry was called, 2 for a
/// request it does not understand, 1 when the printer or library fails.
int callUIEntry(const std::string& printer, const std::vector<std::string>& words, std::ostream& out,
                std::ostream& errors);
