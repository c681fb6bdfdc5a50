// Registers the persistable classes of the settings model with the class factory, so
// that stored objects can be recreated by class number or name.
#pragma once

void registerSettingsClasses();
void unregisterSettingsClasses();
