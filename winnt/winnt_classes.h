// Registers the persistable classes of the graphics-driver layer with the
// class factory; each module calls it at start-up and the unregistering twin
// at unload.
#pragma once

void registerWinntClasses();
void unregisterWinntClasses();
