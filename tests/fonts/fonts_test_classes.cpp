// The classes every font test may restore, in the factory for the whole
// program.
#include "fonts/fonts_classes.h"
#include "framework/core/class_block.h"
#include "framework/core/framework_classes.h"
#include "tests/fonts/image_font_reader.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/class_registration.h"

namespace {

void registerTestReader() {
    registerClasses<ImageFontReader>();
}

void unregisterTestReader() {
    unregisterClasses<ImageFontReader>();
}

const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerFontsClasses, unregisterFontsClasses},
    {registerTestReader, unregisterTestReader},
    {registerClasses<TestMetrics, TestFontImp, TestFont>, unregisterClasses<TestMetrics, TestFontImp, TestFont>},
});

}  // namespace
