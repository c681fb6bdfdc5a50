/*
 * Reads a whole 64-bit ELF library into memory and walks its section headers to the dynamic symbol
 * table. Both public functions share this walk and differ only in which side of the
 * defined/undefined split they keep. A file that cannot be read gives an empty set, not an error.
 */
#include "tests/modules/defined_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

std::set<std::string> dynamicSymbols(const char* path, bool defined) {
    // One read: an instrumented library with its debug information runs
    // to some hundred megabytes, too many to take a character at a time.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<char> image(file ? static_cast<size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(image.data(), static_cast<std::streamsize>(image.size()));
    // A failed open or a short read both end here, so a partial image is never parsed.
    if (!file)
        image.clear();
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    // Copied out with memcpy because a file offset need not be aligned for the struct.
    const auto section = [&](size_t index) {
        Elf64_Shdr shdr;
        std::memcpy(&shdr, image.data() + header.e_shoff + index * sizeof shdr, sizeof shdr);
        return shdr;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        // For a symbol table, sh_link is the section index of its string table.
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.sh_size; offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + symbols.sh_offset + offset, sizeof symbol);
            const bool isDefined = symbol.st_shndx != SHN_UNDEF;
            // The reserved first entry has no name and drops out here; weak symbols stay in.
            if (isDefined == defined && symbol.st_name != 0 && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL)
                names.insert(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

}  // namespace

std::set<std::string> definedDynamicSymbols(const char* path) {
    return dynamicSymbols(path, true);
}

std::set<std::string> importedDynamicSymbols(const char* path) {
    return dynamicSymbols(path, false);
}
