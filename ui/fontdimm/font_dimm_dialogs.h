// The font DIMM controls of the Configure page with the three dialogs
// behind them, made in the order the page takes them: the error dialog
// (7300), the add dialog (7200), the DIMM configuration (7100) and the
// page's check box and button, whose binder owns the rest.
#pragma once

#include "ui/fontdimm/font_dimm_wrapper.h"

#include <memory>

class GPrinterInstance;

/// The page's binder; the dialogs work on `instance` (borrowed), by
/// default the context's printer.
std::unique_ptr<GFontDimmWrapper> makeFontDimmWrapper(GUIContext* context, GPrinterInstance* instance = nullptr);
