// Registers the font model's persistable classes with the class factory, so
// that stored text can be recreated by class number or name. Each module
// calls it at start-up and the unregistering twin at unload.
#pragma once

void registerFontsClasses();
void unregisterFontsClasses();
