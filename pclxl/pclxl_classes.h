// Registers the PCL XL folder's persistable classes with the class factory.
#pragma once

void registerPclxlClasses();
void unregisterPclxlClasses();
