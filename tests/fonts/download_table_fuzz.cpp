// libFuzzer entry point: the input as a font spool file loaded into a
// device's download table. Inputs that break the load go to
// tests/data/spool, where the normal test run replays them.
#include "fonts/fonts_classes.h"
#include "framework/core/class_block.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pipeline/pipeline_classes.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/spool_file_exercise.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/plain_render_device.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The font tests' classes, so that a spool file those tests write
    // restores in full here.
    registerFrameworkClasses();
    registerGraphicsClasses();
    registerPipelineClasses();
    registerFontsClasses();
    registerClasses<TestMetrics, TestFontImp, TestFont>();
    FontTestFactory::make();
    new GTTFontPoolNT;  // the process's pool, for the fuzzer's life
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PlainRenderDevice device(3);
    static const std::string path = "/tmp/download_table_fuzz_" + std::to_string(::getpid());
    exerciseSpoolFile(*device.downloadTable(), path, {data, size});
    return 0;
}
