// Registers the PJL stage's persistable classes with the class factory.
#pragma once

void registerPjlClasses();
void unregisterPjlClasses();
