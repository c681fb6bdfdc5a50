// Device values for the colour-rendering choices. A writer's configuration
// may hold association lists that map a choice (the key, a value attribute
// with object id 0) to the value the printer language expects (a value
// attribute); the tables are data of each printer's stored configuration.
#pragma once

#include "framework/settings/setting_ids.h"
#include "platform/win32/windows_types.h"

#include <string>

class GCountedRef;

/// The 16-bit device value that table `tableId` of the configuration held by
/// `holder` gives for `value`; 0 when there is no configuration, no such
/// table or no entry for the value.
SHORT lookupMappedValue(const int& tableId, const GCountedRef& holder, int value);
/// The same look-up for tables of texts: `out` becomes the entry's text (a
/// string attribute or a selection string), empty when there is no
/// configuration, no such table or no text entry for the value.
void lookupMappedString(std::string& out, const int& tableId, const GCountedRef& holder, int value);

SHORT mapHalftoneValue(const GCountedRef& holder, int value);
SHORT mapColorMapValue(const GCountedRef& holder, int value);
SHORT mapNeutralGraysValue(const GCountedRef& holder, int value);
SHORT mapEdgeControlValue(const GCountedRef& holder, int value);
SHORT mapSRGBColorValue(const GCountedRef& holder, int value);
