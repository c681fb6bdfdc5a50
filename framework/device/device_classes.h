// Registers the persistable classes of the device description with the class factory, so
// that stored objects can be recreated by class number or name.
#pragma once

void registerDeviceClasses();
void unregisterDeviceClasses();
