// The binders of the Effects tab, in the order they hear messages and are
// updated, and the Watermark Details dialog its "Edit..." button opens.
#pragma once

#include "ui/sheet/modal_dialog.h"

#include <memory>

class GDialog;
class GUIContext;

/// Adds the Effects tab's binders to `page`.
void addEffectsBinders(GDialog& page, GUIContext* context, int hasHelp);

/// Dialog 5000 with its binders; the caller owns it.
std::unique_ptr<GModalDialog> buildWatermarkDetails(GUIContext* context, int hasHelp);
