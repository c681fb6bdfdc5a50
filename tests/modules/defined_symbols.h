// What a built shared library exports, read from its ELF file.
#pragma once

#include <set>
#include <string>

/// The names the library's dynamic symbol table defines.
std::set<std::string> definedDynamicSymbols(const char* path);
