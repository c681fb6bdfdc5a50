// The printer's installed input trays in the order the user sees them: the
// one walk behind the Paper page's source list and the bins
// DrvDeviceCapabilities reports, so applications and the sheet offer the
// same trays.
#pragma once

#include <vector>

class GTray;
class MPersistent;

/// The trays of the active input devices of the bin pool `pool`, each once.
/// With the display-order list `order` (tray codes; null for none) the trays
/// it names come first, in its order; the trays it leaves out follow in
/// pool order, since an installed tray stays choosable. The trays are
/// borrowed from the pool.
std::vector<GTray*> installedTraysInOrder(const MPersistent& pool, const MPersistent* order);
