// Registers the page display list's persistable classes with the class
// factory, so that stored objects can be recreated by class number or name,
// and installs their part of the compact settings encoding.
// Each module calls it at start-up and the unregistering twin at unload.
#pragma once

void registerGraphicsClasses();
void unregisterGraphicsClasses();
