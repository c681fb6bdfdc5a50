// Registers the raster folder's persistable classes with the class factory,
// so that stored objects can be recreated by class number or name. Each
// module calls it at start-up and the unregistering twin at unload.
#pragma once

void registerRasterClasses();
void unregisterRasterClasses();
