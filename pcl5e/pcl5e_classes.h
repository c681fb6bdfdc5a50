// Registers the PCL 5e folder's persistable classes with the class factory.
#pragma once

void registerPcl5eClasses();
void unregisterPcl5eClasses();
