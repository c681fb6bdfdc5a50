// libFuzzer entry point: every reader operation over the input as a font
// file. Inputs that break the reader go to tests/data/fonts, where the
// normal test run replays them.
#include "fonts/fonts_classes.h"
#include "framework/core/class_block.h"
#include "framework/core/framework_classes.h"
#include "tests/fonts/exercise_samples.h"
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
    exerciseReader(std::vector<BYTE>(data, data + size), fuzzSeed(data, size), 16);
    return 0;
}
