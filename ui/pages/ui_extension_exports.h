// The library as a UI extension module of its own property sheets: the
// five UI_ functions the glue calls. The counting call answers how many
// entries the sheet kind needs (5 for a document sheet, 2 for a device
// sheet, both added for both); the filling call builds the pages into the
// entries from the given index, within the copy's page count, over one
// context kept in the record until UI_DESTROY. Code 0x789A shows the
// manual-duplex instructions instead.
#pragma once

#include "platform/win32/windows_types.h"

struct GUIData;

extern "C" {
/// Answers 2.
WORD UI_INTERFACEVERSION();
WORD UI_INITIALIZE(GUIData* record, WORD value);
/// Frees the pages this library put into the entries, the context and the
/// resource module's use; answers 0.
WORD UI_DESTROY(GUIData* record);
/// Copies what an auto-configured printer reported into the document
/// settings; answers 0.
WORD UI_CONFIGTOSETTINGS(GUIData* record);
/// Answers 0 and changes nothing.
WORD UI_SETTINGSTOCONFIG(GUIData* record);
}
