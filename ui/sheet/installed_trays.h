// The printer's installed input trays in the order the sheet shows them:
// the one walk behind the Paper page's source list and the rule that turns a
// tray no longer installed into the automatic selection, so the two cannot
// disagree.
#pragma once

#include <optional>
#include <vector>

class GTray;
class GUIContext;

/// The trays of the installed input devices of the device description's bin
/// pool (90), each once. With the display-order list 1114 (tray codes) the
/// trays it names come first, in its order; the trays it leaves out follow
/// in bin-pool order, since an installed tray stays choosable. Nothing
/// without a bin pool. The trays are borrowed from the device description.
std::optional<std::vector<const GTray*>> installedTrays(GUIContext* context);
