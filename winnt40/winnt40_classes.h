// Registers the user-interface layer's own persistable classes (the agent
// provider and its descriptors) with the class factory.
#pragma once

void registerWinnt40Classes();
void unregisterWinnt40Classes();
