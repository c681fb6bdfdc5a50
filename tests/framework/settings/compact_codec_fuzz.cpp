// Fuzz entry point of the compact settings reader (built with clang and
// libFuzzer when PD_FUZZ is on): any input decodes to nothing or to a tree
// the writer can write again, in both forms, without a crash, an overread or
// a leak. Seed it with the images the codec tests write.
#include "framework/settings/compact_codec.h"

#include "framework/device/custom_media_size.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/services/stream_reader.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphics_compact_records.h"
#include "graphics/huewise_attribute.h"
#include "graphics/state.h"
#include "tests/support/test_printer_instance.h"

#include <cstdlib>
#include <vector>

namespace {

/// A printer whose group 360 holds one setting of every kind.
const TestPrinterInstance& printer() {
    static TestPrinterInstance* instance = [] {
        installCompactGraphicsRecords();
        auto* group = new GAttributeComposite(setting::defaultSettingsGroup);
        group->add(new GValueAttribute(1, 361));
        group->add(new GHuewiseAttribute(227));
        group->add(new GRangeAttribute(0, 9, 1, 3, 364));
        group->add(new GStringAttribute("Tray 1", 366));
        group->add(new GFormToTrayDatabase(440));
        auto* enumeration = new GEnumAttribute(420);
        enumeration->add(new GValueAttribute(1, 421));
        group->add(enumeration);
        auto* state = new GState(430);
        state->add(new GHuewiseEnhancedAttribute(295));
        group->add(state);
        group->add(new GAttributeComposite(setting::reportedMediaNames));
        group->add(new GAttributeComposite(setting::uiModuleList));
        auto* sizes = new GAttributeComposite(setting::customPaperSizeList);
        sizes->add(new GCustomMediaSize);
        group->add(sizes);
        auto* result = new TestPrinterInstance;
        result->setGroup360(group);
        return result;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const GCompactCodec codec;
    for (int format : {GCompactCodec::k16BitForm, GCompactCodec::k32BitForm}) {
        const auto in = GStreamReader::overMemory(data, static_cast<DWORD>(size), 1);
        const auto tree = codec.decode(*in, printer(), format);
        if (!tree)
            continue;
        std::vector<BYTE> buffer(65536);
        const auto out = GStreamWriter::intoMemory(buffer.data(), static_cast<DWORD>(buffer.size()), 1);
        if (codec.encode(tree.get(), *out, GCompactCodec::k32BitForm) != 1)
            std::abort();
    }
    return 0;
}
