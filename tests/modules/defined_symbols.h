// What a built shared library exports and imports, read from its ELF file.
#pragma once

#include <set>
#include <string>

/// The names the library's dynamic symbol table defines.
std::set<std::string> definedDynamicSymbols(const char* path);
/// The names it imports: undefined in its dynamic symbol table.
std::set<std::string> importedDynamicSymbols(const char* path);
