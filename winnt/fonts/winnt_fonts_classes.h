// Registers the persistable classes of the engine's fonts (the TrueType file
// the engine maps, its glyph source and its metrics service), which only the
// graphics libraries link; the unregistering twin runs at unload.
#pragma once

void registerWinntFontsClasses();
void unregisterWinntFontsClasses();
