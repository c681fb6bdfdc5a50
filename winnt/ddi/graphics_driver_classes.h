// Registers every persistable class the PCL 5e graphics driver links, folder
// by folder from the bottom up, so that the printer's stored objects can be
// recreated by class number; the unregistering twin removes them in the
// reverse order. The module's start-up calls them, as do programs that load
// the driver's data without the module.
#pragma once

void registerGraphicsDriverClasses();
void unregisterGraphicsDriverClasses();
