// Registers the page filters' persistable classes with the class factory.
#pragma once

void registerFiltersClasses();
void unregisterFiltersClasses();
