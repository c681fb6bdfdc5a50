// Registers the persistable classes of the platform services with the class factory, so
// that stored objects can be recreated by class number or name.
#pragma once

void registerServicesClasses();
void unregisterServicesClasses();
