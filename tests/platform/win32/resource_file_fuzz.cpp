// Fuzz entry point of the resource file reader (built with clang and
// libFuzzer when PD_FUZZ is on): any text reads to resources or is refused
// naming a line, without a crash or an overread. Seed it with
// tests/data/ui, the resource files of the window tests.
#include "platform/win32/resource_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ResourceReading reading = readResourceText(std::string_view(reinterpret_cast<const char*>(data), size), ".");
    if (!reading.file && !reading.error.starts_with("line "))
        std::abort();
    return 0;
}
