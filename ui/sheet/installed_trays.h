// The printer's installed input trays in the order the sheet shows them:
// behind the Paper page's source list and the rule that turns a tray no
// longer installed into the automatic selection, so the two cannot
// disagree; the same walk gives applications their bins.
#pragma once

#include <optional>
#include <vector>

class GTray;
class GUIContext;

/// The installed trays (installedTraysInOrder) of the device description's
/// bin pool (90) in the order of its display-order list 1114. Nothing
/// without a bin pool. The trays are borrowed from the device description.
std::optional<std::vector<const GTray*>> installedTrays(GUIContext* context);
