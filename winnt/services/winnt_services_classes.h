// Registers the persistable classes of the Windows platform services (the
// locale and the spooler provider), which the graphics and user-interface
// libraries both link; the unregistering twin runs at unload.
#pragma once

void registerWinntServicesClasses();
void unregisterWinntServicesClasses();
