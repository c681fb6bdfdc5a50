// libFuzzer entry point: every reader operation over the input as a font
// file. Inputs that break the reader go to tests/data/fonts, where the
// normal test run replays them.
#include "fonts/fonts_classes.h"
#include "framework/core/class_block.h"
#include "framework/core/framework_classes.h"
#include "tests/fonts/image_font_reader.h"
#include "tests/fonts/reader_exercise.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerFrameworkClasses();
    registerFontsClasses();
    registerClasses<ImageFontReader>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t seed = 2166136261u;
    for (std::size_t i = 0; i < size && i < 64; ++i)
        seed = (seed ^ data[i]) * 16777619u;
    exerciseReader(std::vector<BYTE>(data, data + size), seed, 16);
    return 0;
}
