// The DEVMODE's update of the model's default settings (public fields, the
// compact encoding and zlib) against zlib's own compress of the same raw
// image: the update should stay within twice the compress.
#include "framework/settings/setting_ids.h"
#include "tests/support/build_paths.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "framework/core/persistent.h"
#include "framework/services/stream_reader.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/compact_codec.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "platform/toolsh/object_io.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/printer_instance_nt.h"
#include "winnt/services/setting_values.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

// A printer instance with no device behind it: the handle, the owners and the identity are all
// null, and there is nothing to release. It serves to hold the model's settings and to build the
// defaults from them.
class ModelPrinter : public GPrinterInstanceNT {
public:
    HANDLE printerHandle() const override { return nullptr; }
    GRenderDevice* owner() override { return nullptr; }
    GUISession* sessionOwner() override { return nullptr; }
    void releaseDeviceObjects() override {}
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override { return nullptr; }
};

// What both benchmarks work on: the defaults as objects for the DEVMODE's update, and raw, the
// same defaults in compact form before zlib. If the model file cannot be read, defaults stays null
// and raw stays empty.
struct Model {
    ModelPrinter printer;
    std::unique_ptr<MPersistent> defaults;
    std::vector<BYTE> raw;

    Model() {
        registerGraphicsDriverClasses();
        const auto stream = GStreamReader::overFile(kModelFile, 1);
        std::unique_ptr<MPersistent> root(stream ? rwReadObjectAs<MPersistent>(stream->stream()) : nullptr);
        if (!root)
            return;
        printer.setPrinterName(u"Office Laser");
        // The settings and the form map are taken out of root rather than borrowed, because root
        // is destroyed when this constructor ends and the printer goes on using them.
        printer.setSettingsRoot(root->removeById(setting::settingsRoot));
        printer.setFormIndexMap(
            dynamic_cast<GResourceMappingList*>(root->removeById(setting::formIndexMap)));
        // Set before the defaults are built and before a DEVMODE is made over this printer.
        settings::setValue(printer.configuration(), setting::compactSettingsStore, 1);
        defaults = printer.buildSettingsGroup360();
        raw.resize(4096);
        const auto writer = GStreamWriter::intoMemory(raw.data(), static_cast<DWORD>(raw.size()), 1);
        // The writer works straight in raw's storage, so raw must keep its 4096 bytes until
        // encoding is done. It is then cut to the bytes written, or zlib would also be timed on
        // the unused tail.
        GCompactCodec().encode(defaults.get(), *writer, GCompactCodec::k16BitForm);
        raw.resize(writer->position());
    }
};

// Loaded on the first call and shared afterwards. Both benchmarks call it ahead of their loops, so
// reading the file is not timed.
Model& model() {
    static Model loaded;
    return loaded;
}

void DevmodeUpdateOfTheModelDefaults(benchmark::State& state) {
    Model& m = model();
    if (!m.defaults) {
        state.SkipWithError("the model's data file cannot be read");
        return;
    }
    GDevModeNT devmode(&m.printer, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(devmode.update(m.defaults.get()));
}
BENCHMARK(DevmodeUpdateOfTheModelDefaults);

void ZlibCompressOfTheSameImage(benchmark::State& state) {
    Model& m = model();
    // compressBound gives zlib's worst case, so even an image that does not shrink fits.
    std::vector<Bytef> out(compressBound(m.raw.size()));
    for (auto _ : state) {
        // compress reads the room from size and writes the compressed length back into it, so size
        // is set afresh on each pass; otherwise the second pass would be offered only the first
        // one's result length.
        uLongf size = out.size();
        benchmark::DoNotOptimize(compress(out.data(), &size, m.raw.data(), m.raw.size()));
    }
    state.counters["image bytes"] = static_cast<double>(m.raw.size());
}
BENCHMARK(ZlibCompressOfTheSameImage);

}  // namespace

BENCHMARK_MAIN();
