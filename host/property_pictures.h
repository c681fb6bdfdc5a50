// `host properties --png DIR [--sheet document|device] [--printer NAME]`:
// opens the printer's document and device property sheets as an
// application and the printers folder would (DrvDocumentPropertySheets and
// DrvDevicePropertySheets of its user-interface library, through the
// common property-sheet UI), writes each page as a person would see it to
// DIR/<sheet>-<n>-<caption>.png (pages counted from 1) and cancels.
#pragma once

#include "platform/user/property_sheet.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// What a sheet script makes the person do on a sheet before
/// its pages are written, and whether they end with OK.
///
///   page N            select page N (from 0)
///   click ID          click control ID of the page shown
///   type ID TEXT      type TEXT into edit ID (or a combo box's edit field)
///   select ID INDEX   select item INDEX of list or combo box ID
///   choose ID TEXT    select the item of list or combo box ID whose text
///                     is TEXT
///   leave ID          the focus leaves control ID
///   answer WORD       the next message box is answered ok, cancel, yes
///                     or no
///   ok                close the sheet with OK: a step after it fails the
///                     run
///   dialog            the lines up to `ok`, `cancel` or `end` are what the
///                     person does in the next dialog that opens (dialogs
///                     open in the order their blocks stand; write the
///                     block before the click that opens it): click, type,
///                     select, choose, leave and answer as above on the
///                     dialog's controls, and
///     files FILTER DIR NAME...  the answer of the next file dialog:
///                     filter FILTER (from 1) and the files NAME... of DIR
///     paint           write the dialog to DIR/<sheet>-dialog-<n>.png
///                     ok and cancel then close the dialog with that
///                     button; after end its own actions must close it
///
/// Blank lines and lines starting with # are skipped. The actions play on
/// the document sheet, or on the device sheet when it is the one asked for.
struct DialogPictureTarget;
struct SheetActions {
    std::vector<SheetStep> steps;
    bool ok = false;
    /// Where the dialogs' pictures go, set when the sheet is shown.
    std::shared_ptr<DialogPictureTarget> dialogPictures;
};

/// The actions of a sheet script file, or nothing (the reason goes to
/// `err`).
std::optional<SheetActions> readSheetActions(const std::string& path, std::ostream& err);

/// `sheet` is "document", "device" or empty for both. Answers the exit
/// code: 0 when every sheet asked for showed a page and each was written, 1
/// otherwise (the reason goes to `err`).
/// With actions ending in OK the DEVMODE the document sheet hands back is
/// written to DIR/devmode.bin; any other run of the document sheet removes
/// an earlier one.
int writePropertyPictures(const std::string& printer, const std::string& directory, const std::string& sheet,
                          const SheetActions& actions, std::ostream& out, std::ostream& err);
