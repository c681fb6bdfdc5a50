// libFuzzer entry point: the Windows reader's operations over the input as
// the font file image of an engine font object, DejaVu Sans Bold by name,
// so that a collection's member search runs as well.
#include "fonts/fonts_classes.h"
#include "framework/core/class_block.h"
#include "framework/core/framework_classes.h"
#include "tests/fonts/exercise_samples.h"
#include "tests/fonts/nt_reader_exercise.h"
#include "winnt/fonts/tt_font_file_nt.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerFrameworkClasses();
    registerFontsClasses();
    registerClasses<GTTFontFileNT>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exerciseWindowsReader(std::vector<BYTE>(data, data + size), 1, fuzzSeed(data, size), 16);
    return 0;
}
