// Registers the persistable classes of the framework core with the class factory, so
// that stored objects can be recreated by class number or name.
#pragma once

void registerCoreClasses();
void unregisterCoreClasses();
