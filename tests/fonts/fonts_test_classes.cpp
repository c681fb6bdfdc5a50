// The classes every font test may restore, in the factory for the whole
// program; the printer stage's, for the data file of the devices the tests
// open through a driver server.
#include "fonts/fonts_classes.h"
#include "framework/core/class_block.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pipeline/pipeline_classes.h"
#include "tests/fonts/image_font_reader.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/class_registration.h"
#include "winnt/fonts/bitmap_font_manager_nt.h"
#include "winnt/fonts/font_metrics_nt.h"
#include "winnt/fonts/tt_font_file_nt.h"

namespace {

void registerTestReader() {
    registerClasses<ImageFontReader, GTTFontFileNT, GBitmapFontManagerNT, GFontMetricsNT>();
}

void unregisterTestReader() {
    unregisterClasses<ImageFontReader, GTTFontFileNT, GBitmapFontManagerNT, GFontMetricsNT>();
}

const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerFontsClasses, unregisterFontsClasses},
    {registerTestReader, unregisterTestReader},
    {registerClasses<TestMetrics, TestFontImp, TestFont>, unregisterClasses<TestMetrics, TestFontImp, TestFont>},
});

}  // namespace
