// `host properties --png DIR [--sheet document|device] [--printer NAME]`:
// opens the printer's document and device property sheets as an
// application and the printers folder would (DrvDocumentPropertySheets and
// DrvDevicePropertySheets of its user-interface library, through the
// common property-sheet UI), writes each page as a person would see it to
// DIR/<sheet>-<n>-<caption>.png (pages counted from 1) and cancels.
#pragma once

#include <iosfwd>
#include <string>

/// `sheet` is "document", "device" or empty for both. Answers the exit
/// code: 0 when every sheet asked for showed a page and each was written, 1
/// otherwise (the reason goes to `err`).
int writePropertyPictures(const std::string& printer, const std::string& directory, const std::string& sheet,
                          std::ostream& out, std::ostream& err);
