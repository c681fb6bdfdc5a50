// `host properties --png DIR [--sheet document|device] [--printer NAME]`:
// opens the printer's document and device property sheets as an
// application and the printers folder would (DrvDocumentPropertySheets and
// DrvDevicePropertySheets of its user-interface library, through the
// common property-sheet UI), writes each page as a person would see it to
// DIR/<sheet>-<n>-<caption>.png (pages counted from 1) and cancels.
#pragma once

#include "platform/user/property_sheet.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/// What a sheet script makes the person do on the document sheet before
/// its pages are written, and whether they end with OK.
///
///   page N            select page N (from 0)
///   click ID          click control ID of the page shown
///   type ID TEXT      type TEXT into edit ID
///   select ID INDEX   select item INDEX of list or combo box ID
///   leave ID          edit ID loses the focus (its text is taken over)
///   dialog            the steps up to "end" act in the next dialog that
///                     opens (a later click opens it); page is not one of
///                     them, and they should end the dialog
///   ok                close the sheet with OK (the rest is not read)
///
/// Blank lines and lines starting with # are skipped.
struct SheetActions {
    std::vector<SheetStep> steps;
    bool ok = false;
};

/// The actions of a sheet script file, or nothing (the reason goes to
/// `err`).
std::optional<SheetActions> readSheetActions(const std::string& path, std::ostream& err);

/// `sheet` is "document", "device" or empty for both. Answers the exit
/// code: 0 when every sheet asked for showed a page and each was written, 1
/// otherwise (the reason goes to `err`).
/// With actions ending in OK the DEVMODE the document sheet hands back is
/// written to DIR/devmode.bin.
int writePropertyPictures(const std::string& printer, const std::string& directory, const std::string& sheet,
                          const SheetActions& actions, std::ostream& out, std::ostream& err);
