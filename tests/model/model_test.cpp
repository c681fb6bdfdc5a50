/*
 * Checks the printer model that the model writer builds, both as a file opened through the driver
 * server and as objects made directly in memory. The fixture points a test factory at the built
 * file and opens a printer from it; its tests then look for papers, trays, filters, fonts and
 * settings where their readers search. Further tests run the writer program again to compare
 * bytes, cut the file short at each length, and send a page through the PCL 5e and PCL XL writers
 * to look for the commands in the output. The last ones measure media, dither matrices and printer
 * fonts.
 */
#include "model/printer_model.h"

#include "fonts/font_records.h"
#include "filters/back_cover_filter.h"
#include "filters/extension_data_filters.h"
#include "filters/reducing_filter.h"
#include "framework/core/iterator.h"
#include "framework/device/device_font_description.h"
#include "framework/device/device_font_list.h"
#include "framework/device/custom_media.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/driver_server.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/printer_codes.h"
#include "framework/device/tray.h"
#include "framework/services/stream_reader.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/compact_codec.h"
#include "framework/settings/configuration.h"
#include "framework/settings/display_string.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/color_paint.h"
#include "graphics/rgb_color.h"
#include "graphics/state.h"
#include "pcl5e/pcl5e.h"
#include "pclxl/lynxel.h"
#include "pclxl/xl_stream.h"
#include "pipeline/document_commands.h"
#include "pipeline/pdl.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "postscript/postscript.h"
#include "raster/dither_matrix.h"
#include "tests/framework/device/test_device_factory.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/memory_channel.h"
#include "tests/support/printer_class_sets.h"
#include "winnt/device/text_output.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace {

// Done while the program's globals are set up, so the classes are registered before the first test
// reads a model.
const auto* const gRegistration = registerClassesForTheProgram(pcl5ePrinterClassSets());

// The private part of the DEVMODE keeps the compressed settings image in
// this many bytes.
constexpr uLong kDevmodeImageRoom = 902;

// A file that cannot be opened gives an empty vector, not an error, so two missing files would
// compare equal.
std::vector<BYTE> fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Widens byte by byte without decoding, which is right for ASCII paths only.
std::u16string wide(const std::string& text) {
    return {text.begin(), text.end()};
}

class PrinterModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFactory = &DeviceTestFactory::make();
        // The factory has to know the data file before a device is opened; the truncation test
        // replaces the path after this.
        fFactory->fDataFile = wide(kModelFile);
        fServer = new GDriverServer;
    }
    void TearDown() override { delete fServer; }

    // Answers null when the server refuses the model or hands back some other kind of device; the
    // truncation test counts on that. The tests do not delete the printer, as the server goes in
    // TearDown.
    GPrinterInstance* openPrinter() {
        DWORD handle = 0;
        GRenderDevice* device =
            fServer->openDevice(std::make_unique<TestPrinterRecord>(u"Office Laser", u"PD Laser"), handle);
        return device ? dynamic_cast<TestRenderDevice*>(device) : nullptr;
    }

    /// The item `entry` names, found where its parent lies, or null.
    static MPersistent* placeOf(GPrinterInstance& instance, DWORD parent) {
        // Parents with a place of their own are reached through the printer's accessors. The
        // writer and the stage under 106 hold configurations separate from the printer's, so a
        // search from the printer's configuration would start at the wrong root for their entries.
        switch (parent) {
        case 353:
            return instance.settingsRoot();
        case 76:
            return instance.printerPeripheral();
        case 198:
            return instance.configuration();
        case 101:
            return reinterpret_cast<MPersistent*>(
                dynamic_cast<GPeripheralHandlers*>(instance.pdlWriter())->configuration());
        case setting::filterChain:
            return instance.printerPeripheral()->findById(setting::filterChain);
        case 106:
            return reinterpret_cast<MPersistent*>(
                dynamic_cast<GPeripheralHandlers*>(instance.printerPeripheral()->findById(setting::pjlStage))
                    ->configuration());
        default:
            return instance.configuration()->findById(parent);
        }
    }

    TemporaryRoot fRoot;
    DeviceTestFactory* fFactory = nullptr;
    GDriverServer* fServer = nullptr;
};

TEST_F(PrinterModelTest, TheBuiltFileOpensADeviceWithTheSettingsRootTheMapsAndThePcl5eWriter) {
    GPrinterInstance* instance = openPrinter();
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->settingsRoot(), nullptr);
    EXPECT_EQ(instance->settingsRoot()->objectId(), setting::settingsRoot);
    ASSERT_NE(instance->formIndexMap(), nullptr);
    EXPECT_EQ(instance->formIndexMap()->entries(), 13u) << "ten papers and three large ones";
    ASSERT_NE(instance->osTrayMap(), nullptr);
    EXPECT_EQ(instance->osTrayMap()->entries(), 3u);
    ASSERT_NE(instance->formList(), nullptr);
    EXPECT_EQ(instance->formList()->entries(), 13u);
    MPersistent* writer = instance->pdlWriter();
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->isA(), GPcl5e::kClassNumber);
    EXPECT_EQ(writer->objectId(), setting::writerStage);
    // The search from the peripheral must reach the same object as the accessor, not a second
    // writer with the same id.
    EXPECT_EQ(instance->printerPeripheral()->findById(setting::writerStage), writer);
    ASSERT_NE(instance->defaultMediaPool(), nullptr);
    // The arguments are the form number, the orientation in degrees and the resolution in both
    // directions: form 9, turned by 90, at 600 dpi.
    EXPECT_NE(instance->defaultMediaPool()->findMedia(9, 90, 600, 600), nullptr);
    EXPECT_EQ(instance->dataFilePath(), u"pdui5.rc");
    EXPECT_EQ(instance->compactStoreFlag(), 0);
}

// The papers the printer's own numbers name are, by their form ids, the
// model's papers of those sizes (from the paper standards, in millimetres),
// and its trays are the model's trays of those names.
TEST_F(PrinterModelTest, ThePrintersPaperAndTrayNumbersNameTheModelsPapersAndTrays) {
    GPrinterInstance* instance = openPrinter();
    ASSERT_NE(instance, nullptr);
    using printercode::formId;
    const struct Paper {
        const char* name;
        SHORT form;
        double width;
        double height;
    } papers[] = {
        {"Letter", formId(1), 215.9, 279.4},      {"Legal", formId(6), 215.9, 355.6},
        {"Executive", formId(17), 184.2, 266.7},  {"A4", formId(23), 210, 297},
        {"A5", formId(27), 148, 210},             {"B5 (JIS)", formId(40), 182, 257},
        {"Envelope #10", formId(8), 104.8, 241.3}, {"Envelope DL", formId(15), 110, 220},
        {"Envelope C5", formId(13), 162, 229},    {"Envelope Monarch", formId(16), 98.4, 190.5},
    };
    for (const Paper& paper : papers) {
        SCOPED_TRACE(paper.name);
        const GMedia* media = instance->defaultMediaPool()->findMedia(paper.form, 0, 600, 600);
        ASSERT_NE(media, nullptr);
        // Sizes are in dots at 600 dpi, so dots times 25.4 / 600 gives millimetres. Letter's 5100
        // dots across make 215.9. Half a millimetre is left for rounding in the table and in the
        // dots.
        EXPECT_NEAR(media->size().x * 25.4 / 600, paper.width, 0.5);
        EXPECT_NEAR(media->size().y * 25.4 / 600, paper.height, 0.5);
    }
    std::map<std::string, SHORT> trays;
    auto devices = instance->paperHandlingPool()->createIterator();
    // The pool holds paper handling devices and their trays lie one level below. Entries of other
    // types are passed over: a failed cast leaves `parts` null, which ends the inner loop at once.
    while (devices->advance()) {
        const auto* device = dynamic_cast<const GPaperHandlingDevice*>(devices->current());
        auto parts = device ? device->createIterator() : nullptr;
        while (parts && parts->advance())
            if (const auto* tray = dynamic_cast<const GTray*>(parts->current()))
                trays[tray->name().data()] = tray->trayId();
    }
    // The whole map is compared, so a tray too many under another name fails as much as a missing
    // or misnumbered one.
    EXPECT_EQ(trays, (std::map<std::string, SHORT>{{"Tray 1", printercode::trayId(6)},
                                                   {"Tray 2", printercode::trayId(1)},
                                                   {"Tray 3", printercode::trayId(3)}}));
}

// The rectangle reducing filter works on what every filter before it made
// of the page, back cover included, and hands its rectangles to the
// extension-data filter that ends the chain.
TEST_F(PrinterModelTest, TheChainsReducingFilterFollowsTheBackCoverAndPrecedesItsLastFilter) {
    GPrinterInstance* instance = openPrinter();
    ASSERT_NE(instance, nullptr);
    MPersistent* chain = instance->printerPeripheral()->findById(setting::filterChain);
    ASSERT_NE(chain, nullptr);
    std::vector<RWClassID> classes;
    const auto filters = chain->createIterator();
    // Taken in the chain's own order, so positions in the vector can stand for the order of the
    // filters.
    while (filters->advance())
        classes.push_back(filters->current()->isA());
    const auto backCover = std::find(classes.begin(), classes.end(), GBackCoverFilter::kClassNumber);
    const auto reducing = std::find(classes.begin(), classes.end(), GReducingFilter::kClassNumber);
    ASSERT_NE(reducing, classes.end());
    EXPECT_EQ(std::count(classes.begin(), classes.end(), GReducingFilter::kClassNumber), 1);
    // If the back cover filter were missing, its iterator would be the end and this check would
    // fail as well.
    EXPECT_LT(backCover, reducing);
    // A distance of 2 to the end means that exactly one filter follows the reducing one.
    ASSERT_EQ(classes.end() - reducing, 2);
    EXPECT_EQ(classes.back(), GAAFilter2::kClassNumber);
}

// Each entry lies under its parent, with its class and default, and is the
// first the depth-first search of its reader meets.
TEST_F(PrinterModelTest, EveryEntryOfTheTableIsWhereItsReaderLooks) {
    GPrinterInstance* instance = openPrinter();
    ASSERT_NE(instance, nullptr);
    for (const GModelEntry& entry : modelTable()) {
        if (entry.parent == 0 || entry.parent == setting::postScriptWriter)
            continue;  // taken out of the root by the settings load; in another data file
        SCOPED_TRACE(testing::Message() << entry.id << " under " << entry.parent);
        MPersistent* parent = placeOf(*instance, entry.parent);
        ASSERT_NE(parent, nullptr);
        MPersistent* item = parent->findById(entry.id);
        ASSERT_NE(item, nullptr);
        // A derived class passes too; the casts below rely on this kind check and on the exact
        // class number in the table.
        EXPECT_TRUE(item->isKindOf(entry.classNumber));
        if (entry.classNumber == GValueAttribute::kClassNumber) {
            EXPECT_EQ(static_cast<GValueAttribute*>(item)->value(), entry.value);
        }
        if (entry.classNumber == GRangeAttribute::kClassNumber) {
            EXPECT_EQ(static_cast<GRangeAttribute*>(item)->value(), entry.value);
        }
        if (entry.classNumber == GStringAttribute::kClassNumber) {
            EXPECT_EQ(static_cast<GStringAttribute*>(item)->value(), RWCString(entry.text));
        }
        if (entry.classNumber == GCapabilities::kClassNumber) {
            // The entry's value is a mask with one capability per bit: 5 would mean 0 and 2 set.
            // The other bits are checked to be clear, so a capability too many is found as well.
            for (DWORD bit = 0; bit < 32; ++bit)
                EXPECT_EQ(static_cast<GCapabilities*>(item)->isSet(bit), ((entry.value >> bit) & 1) != 0) << bit;
        }
        // The search may also start higher, at the printer's configuration, and has to meet this
        // same object first. Another item with the same id earlier in the tree would hide it.
        if (entry.parent == setting::stageConfiguration) {
            EXPECT_EQ(instance->configuration()->findById(entry.id), item);
        }
    }
    // The settings root and the configuration both lead to this group, and they must lead to one
    // object, not to two equal ones.
    EXPECT_EQ(instance->settingsRoot()->findById(setting::defaultSettingsSourceGroup),
              instance->configuration()->findById(setting::defaultSettingsSourceGroup));
}

// The writer binds the printer fonts from its own configuration, and the
// printer instance, which merges the fonts of mass storage into them, finds
// the same lists.
TEST_F(PrinterModelTest, TheWriterAndThePrinterInstanceShareTheModelsPrinterFonts) {
    GPrinterInstance* instance = openPrinter();
    ASSERT_NE(instance, nullptr);
    auto* writer = dynamic_cast<GPdl*>(instance->pdlWriter());
    ASSERT_NE(writer, nullptr);
    GDeviceFontListComposite* bound = writer->deviceFonts();
    ASSERT_NE(bound, nullptr);
    EXPECT_NE(bound->findById(setting::residentFontList), nullptr);
    // Pointers are compared: fonts merged through the printer instance reach the writer only if
    // both hold the same composite.
    EXPECT_EQ(instance->configuration()->findById(setting::deviceFontLists), bound);
}

TEST_F(PrinterModelTest, WritingTheModelGivesTheSameBytesEveryRun) {
    const std::vector<BYTE> built = fileBytes(kModelFile);
    // Guards the comparison below, since a missing file reads as empty and would match another
    // missing one.
    ASSERT_FALSE(built.empty());
    for (int run = 0; run < 2; ++run) {
        const std::filesystem::path path = fRoot.path() / ("run" + std::to_string(run) + ".pmd");
        // The writer runs as a new process each time, so anything that varies from run to run,
        // such as addresses or uninitialised bytes, would show as a difference.
        const std::string command = std::string(kModelWriter) + " " + path.string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(fileBytes(path), built);
    }
}

TEST_F(PrinterModelTest, TheCompactSettingsImageFitsTheDevmodeCompressed) {
    GPrinterInstance* instance = openPrinter();
    ASSERT_NE(instance, nullptr);
    const std::unique_ptr<MPersistent> group = instance->buildSettingsGroup360();
    ASSERT_NE(group->findById(setting::documentSettingsGroup), nullptr);
    // A scratch buffer of 65536 bytes, far above what is needed; the writer's position after
    // encoding tells how much of it is the image.
    std::vector<BYTE> image(1 << 16);
    const auto writer = GStreamWriter::intoMemory(image.data(), static_cast<DWORD>(image.size()), 1);
    const GCompactCodec codec;
    ASSERT_EQ(codec.encode(group.get(), *writer, GCompactCodec::k16BitForm), 1);
    image.resize(writer->position());
    // compressBound gives zlib's worst case, so compress cannot fail for lack of room. The real
    // length comes back in compressedSize, and that is what has to fit into the 902 bytes.
    std::vector<Bytef> compressed(compressBound(image.size()));
    uLongf compressedSize = compressed.size();
    ASSERT_EQ(compress(compressed.data(), &compressedSize, image.data(), image.size()), Z_OK);
    EXPECT_LE(compressedSize, kDevmodeImageRoom);

    // The uncompressed image is read back in the 16-bit form it was written in, to show that the
    // small size was not bought by losing settings.
    const auto reader = GStreamReader::overMemory(image.data(), static_cast<DWORD>(image.size()), 1);
    const std::unique_ptr<MPersistent> decoded = codec.decode(*reader, *instance, GCompactCodec::k16BitForm);
    ASSERT_NE(decoded, nullptr);
    EXPECT_NE(decoded->findById(setting::yResolution), nullptr);
}

// Every cut of the file, in eight interleaved shares that run side by side.
class PrinterModelTruncation : public PrinterModelTest, public ::testing::WithParamInterface<size_t> {
public:
    static constexpr size_t kShares = 8;
};

// The cuts are taken from the longest down, each a shortening of one copy
// of the file: a file written afresh for each cut cost more than opening it.
TEST_P(PrinterModelTruncation, EveryTruncationOfTheBuiltFileOpensNothing) {
    const std::filesystem::path path = fRoot.path() / "cut.pmd";
    // A copy in the test's own folder, since the cutting destroys it and the other shares may be
    // running at the same time.
    std::filesystem::copy_file(kModelFile, path);
    const auto size = static_cast<size_t>(std::filesystem::file_size(path));
    fFactory->fDataFile = wide(path.string());
    // Counts this share's lengths below the full size and walks them downwards. For a file of 20
    // bytes, share 3 has (20 - 1 - 3) / 8 + 1 = 3 cuts: 19, 11 and 3. The comparison in front
    // keeps the unsigned subtraction from wrapping when the file is no longer than the share's
    // number.
    for (size_t cuts = size > GetParam() ? (size - 1 - GetParam()) / kShares + 1 : 0; cuts-- > 0;) {
        const size_t cut = GetParam() + cuts * kShares;
        SCOPED_TRACE(cut);
        // Works as a cut only because the lengths fall: growing the file again would fill it with
        // zero bytes instead of the model's.
        std::filesystem::resize_file(path, cut);
        ASSERT_EQ(openPrinter(), nullptr);
    }
    // A refused open must leave nothing behind: no device in the server, and as many objects
    // deleted by the factory as it made.
    EXPECT_EQ(fServer->deviceCount(), 0u);
    EXPECT_EQ(fFactory->fMade, fFactory->fDeleted);
}

INSTANTIATE_TEST_SUITE_P(Shares, PrinterModelTruncation, ::testing::Range<size_t>(0, PrinterModelTruncation::kShares));

}  // namespace

// The model's writer prints a Letter page from tray 2 with its own maps,
// capabilities and dither matrix.
TEST(PrinterModelWriter, APageUsesTheWritersMapsAndMatrix) {
    GPrinter printer(1);
    GPcl5e* writer = buildPcl5eWriter();
    printer.add(writer);
    EXPECT_TRUE(writer->hasCapability(2));
    MemoryChannel channel;
    channel.open(u"job");
    // Keeps a reference to each command until the test ends, because the writer may use parts of
    // it after process returns.
    std::vector<GCountedRef> held;
    auto run = [&](GCommand* command) {
        held.emplace_back(command);
        std::unique_ptr<GCommand> result(printer.process(command));
        // When process hands back the command itself, `held` already owns it, and the unique_ptr
        // must let go or it would be deleted twice. A different command that comes back belongs to
        // the caller and is deleted here.
        if (result.get() == command)
            result.release();
    };
    auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, nullptr, 0);
    // The channel travels with the start command, so it has to be set before the command is run.
    start->setOutputChannel(&channel);
    run(start);
    ASSERT_NE(writer->ditherMatrix(), nullptr);
    EXPECT_EQ(writer->ditherMatrix()->xResolution(), 600);

    auto* page = new GState(setting::pageState);
    const std::unique_ptr<GMediaPool> pool(buildMediaPool());
    // The page gets a copy because its id and media type are changed for this job, and the pool's
    // own Letter must keep its values.
    GMedia* letter = pool->findMedia(1, 0, 600, 600)->copy();
    letter->setObjectId(setting::media);
    letter->setMediaType("Bond");
    page->add(letter);
    // Value 2 as the paper source asks for tray 2, which the writer's map turns into the code
    // looked for below.
    page->add(new GValueAttribute(2, setting::paperSource));
    run(new GPageStart(page, 0));
    // The writer gathers its output in a buffer, so the channel has the page's commands only after
    // a flush.
    writer->flushBuffer();
    const std::string setup = channel.fBytes;
    EXPECT_NE(setup.find("\x1b&l1H"), std::string::npos);  // tray 2 is the main tray
    EXPECT_NE(setup.find("\x1b&l1M"), std::string::npos);  // Bond
    EXPECT_NE(setup.find("\x1b&l2A"), std::string::npos);  // Letter

    GCountedRef grey(new GColorPaint(new GRGBColor(128, 128, 128, 255)));
    writer->setPenColor(static_cast<GColorPaint*>(grey.get()));
    writer->flushBuffer();
    // The search starts behind the page setup, so the match can only come from the pen colour.
    // ESC*c#W is PCL's pattern download with its byte count, 44 here: grey is printed as a pattern
    // made from the dither matrix.
    EXPECT_NE(channel.fBytes.find("\x1b*c44W", setup.size()), std::string::npos);
}

// The PCL XL model's writer speaks class 2.1 and prints a Letter page from
// tray 2 with its own size names and MediaSource codes.
TEST(PrinterModelWriter, ThePclxlWriterUsesItsOwnMaps) {
    GPrinter printer(1);
    GLynxel* writer = buildLynxelWriter();
    printer.add(writer);
    EXPECT_EQ(writer->name(), "PCLXL");
    // At least 2.1 but not 3.0: a job may use what class 2.1 brings and must not use operators of
    // class 3.0.
    EXPECT_EQ(writer->protocolAtLeast(2, 1), 1);
    EXPECT_EQ(writer->protocolAtLeast(3, 0), 0);
    MemoryChannel channel;
    channel.open(u"job");
    std::vector<GCountedRef> held;
    auto run = [&](GCommand* command) {
        held.emplace_back(command);
        std::unique_ptr<GCommand> result(printer.process(command));
        if (result.get() == command)
            result.release();
    };
    auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, nullptr, 0);
    start->setOutputChannel(&channel);
    run(start);
    EXPECT_NE(writer->ditherMatrix(), nullptr);
    // The PCL XL stream has its own buffer. Flushing here puts the session's start on the channel,
    // so that sessionEnd marks where the page begins.
    xlFlushStream(writer->stream());
    const size_t sessionEnd = channel.fBytes.size();

    auto* page = new GState(setting::pageState);
    const std::unique_ptr<GMediaPool> pool(buildMediaPool(ModelLanguage::kPclxl));
    GMedia* letter = pool->findMedia(1, 0, 600, 600)->copy();
    letter->setObjectId(setting::media);
    page->add(letter);
    page->add(new GValueAttribute(2, setting::paperSource));
    run(new GPageStart(page, 0));
    xlFlushStream(writer->stream());
    const std::string setup = channel.fBytes.substr(sessionEnd);
    // In PCL XL a value comes before the name of its attribute: 0xC0 marks one unsigned byte, here
    // 4, and 0xF8 0x26 names MediaSource.
    EXPECT_NE(setup.find("\xC0\x04\xF8\x26"), std::string::npos);  // tray 2: the upper cassette
    // The size is sent as a name: an array of bytes (0xC8) with a 16-bit length of 6 (0xC1, low
    // byte first), then LETTER, then the attribute MediaSize. The literal holds a zero byte, so
    // its length has to be given: 4 + 6 + 2 = 12. Without it the string would end before the name.
    EXPECT_NE(setup.find(std::string("\xC8\xC1\x06\x00LETTER\xF8\x25", 12)), std::string::npos) << setup;
}

TEST(PrinterModelWriter, ThePclxlFileNamesItselfAndIsTheSameEveryRun) {
    const TemporaryRoot root;
    std::vector<std::vector<BYTE>> runs;
    for (int run = 0; run < 2; ++run) {
        const std::filesystem::path pcl5e = root.path() / ("run" + std::to_string(run) + ".pmd");
        const std::filesystem::path pclxl = root.path() / ("run" + std::to_string(run) + "xl.pmd");
        // The program writes the PCL 5e model to its first path and the PCL XL model to its
        // second.
        const std::string command = std::string(kModelWriter) + " " + pcl5e.string() + " " + pclxl.string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        runs.push_back(fileBytes(pclxl));
        // The two files must differ, which shows that the second path does not just receive the
        // first model again.
        EXPECT_NE(runs.back(), fileBytes(pcl5e));
    }
    EXPECT_EQ(runs[0], runs[1]);
    const std::unique_ptr<MPersistent> model = buildPrinterModel(ModelLanguage::kPclxl);
    auto* path = dynamic_cast<GStringAttribute*>(model->findById(setting::uiResourceFile));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path->value().data()), "pdui5.rc") << "both personalities share the UI resources";
    // Each personality's sheets come from its own user-interface library:
    // a sibling build loaded beside it would be unloaded while the sheet's
    // settings still hold objects of its code.
    for (const auto& [language, library] : {std::pair{ModelLanguage::kPclxl, "pdui6"},
                                            std::pair{ModelLanguage::kPcl5e, "pdui5"}}) {
        const std::unique_ptr<MPersistent> personality = buildPrinterModel(language);
        MPersistent* modules = personality->findById(setting::uiModuleList);
        ASSERT_NE(modules, nullptr);
        const auto entries = modules->createIterator();
        // Order counts in this list: the personality's own library comes first and the extension
        // manager second.
        ASSERT_TRUE(entries->advance());
        auto* own = dynamic_cast<GStringAttribute*>(entries->current());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(std::string(own->value().data()), library);
        ASSERT_TRUE(entries->advance());
        // Cast to a reference, so an entry of another type throws and fails the test instead of
        // being read as a string.
        EXPECT_EQ(std::string(dynamic_cast<GStringAttribute&>(*entries->current()).value().data()),
                  "GExtensionUIManager");
    }
    MPersistent* writer = model->findById(setting::writerStage);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->isA(), GLynxel::kClassNumber);
}

// The About box's product and personality lines, per data file.
TEST(PrinterModelWriter, EachPersonalityNamesItsModelAndItself) {
    const struct {
        ModelLanguage language;
        // Begins with its own space, so that product name and suffix can be joined as they are:
        // "PD Laser" and " XL".
        const char* suffix;
        const char* personality;
    } cases[] = {{ModelLanguage::kPcl5e, "", "PCL 5e"},
                 {ModelLanguage::kPclxl, " XL", "PCL XL"},
                 {ModelLanguage::kPostScript, " PS", "PostScript"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.personality);
        const std::unique_ptr<MPersistent> model = buildPrinterModel(c.language);
        MPersistent* options = model->findById(setting::printerOptionsGroup);
        ASSERT_NE(options, nullptr);
        // Answers "(none)" when the item is missing or of another class. That keeps a missing
        // suffix apart from the empty one PCL 5e is meant to have, and a failure shows the text
        // instead of crashing on null.
        const auto text = [&](DWORD id) {
            const auto* name = dynamic_cast<const GDisplayStringAttribute*>(options->findById(id));
            return name ? std::string(name->displayString().text().data()) : std::string("(none)");
        };
        EXPECT_EQ(text(setting::modelName), "PD Laser");
        EXPECT_EQ(text(setting::modelNameSuffix), c.suffix);
        EXPECT_EQ(text(setting::personalityDisplayName), c.personality);
    }
}

TEST(PrinterModelWriter, ThePostScriptFileHoldsItsWriterWithItsMapsAndIsTheSameEveryRun) {
    const TemporaryRoot root;
    std::vector<std::vector<BYTE>> runs;
    for (int run = 0; run < 2; ++run) {
        // Names one run's output, so that the second run cannot overwrite the first's files:
        // "run0ps.pmd", "run1ps.pmd".
        const auto file = [&](const char* kind) { return root.path() / ("run" + std::to_string(run) + kind); };
        const std::string command = std::string(kModelWriter) + " " + file("5e.pmd").string() + " " +
                                    file("xl.pmd").string() + " " + file("ps.pmd").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        runs.push_back(fileBytes(file("ps.pmd")));
        EXPECT_NE(runs.back(), fileBytes(file("xl.pmd")));
    }
    EXPECT_EQ(runs[0], runs[1]);
    const std::unique_ptr<MPersistent> model = buildPrinterModel(ModelLanguage::kPostScript);
    auto* path = dynamic_cast<GStringAttribute*>(model->findById(setting::uiResourceFile));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path->value().data()), "pdui5.rc") << "every personality shares the UI resources";
    auto* writer = dynamic_cast<GPostScript*>(model->findById(setting::writerStage));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(std::string(writer->name().data()), "POSTSCRIPT");
    for (const GModelEntry& entry : modelTable()) {
        // Covers the entries the table test on the opened PCL 5e printer passes over. They are
        // looked up in the writer's own configuration, where its maps have to lie.
        if (entry.parent != setting::postScriptWriter)
            continue;
        MPersistent* item = writer->configuration()->findById(entry.id);
        ASSERT_NE(item, nullptr) << entry.id;
        EXPECT_TRUE(item->isKindOf(entry.classNumber)) << entry.id;
    }
}

// The PCL 5e printer's media print across its PCL logical page, as the PCL
// 5 reference's logical-page table places it (in 300-dpi dots: 75 in and
// 2400 wide on Letter upright, 71 and 2338 on A4, 60 and 59 turned), at
// every resolution the pool holds, a sixth of an inch from the top and the
// bottom; the area ends within the paper. The PCL XL printer's media keep a
// sixth of an inch on every side.
TEST(PrinterModelMedia, ThePcl5ePrintableAreaIsItsLogicalPage) {
    const std::unique_ptr<GMediaPool> pcl5e(buildMediaPool(ModelLanguage::kPcl5e));
    const std::unique_ptr<GMediaPool> pclxl(buildMediaPool(ModelLanguage::kPclxl));
    const struct {
        SHORT mediaId;
        LONG orientation;
        // Offset from the left edge and width of the printable area, both in dots at 300 dpi; the
        // heights follow from the paper's size instead.
        SHORT offset;
        SHORT width;
    } cases[] = {{1, 0, 75, 2400},   {1, 90, 60, 3180},  {1, 180, 75, 2400}, {9, 0, 71, 2338},
                 {9, 90, 59, 3389},  {5, 90, 60, 4080},  {7, 0, 75, 2025},   {20, 90, 60, 2730},
                 {27, 0, 71, 1157}};
    for (const auto& paper : cases) {
        for (const WORD resolution : {WORD{300}, WORD{600}, WORD{1200}}) {
            SCOPED_TRACE(testing::Message() << "paper " << paper.mediaId << " at " << paper.orientation << " degrees, "
                                            << resolution << " dpi");
            const GMedia* media = pcl5e->findMedia(paper.mediaId, paper.orientation, resolution, resolution);
            const GMedia* other = pclxl->findMedia(paper.mediaId, paper.orientation, resolution, resolution);
            ASSERT_NE(media, nullptr);
            ASSERT_NE(other, nullptr);
            // Multiplies before it divides, and the resolutions are multiples of 300, so nothing
            // is rounded: A4's 71 dots become 142 at 600 dpi and 284 at 1200.
            const auto scaled = [resolution](SHORT dots) { return dots * resolution / 300; };
            const auto sixth = static_cast<SHORT>(resolution / 6);
            EXPECT_EQ(media->printableOrigin().x, scaled(paper.offset));
            EXPECT_EQ(media->printableSize().x, scaled(paper.width));
            // At 300 dpi Letter ends at 75 + 2400 = 2475 of its 2550 dots.
            EXPECT_LE(media->printableOrigin().x + media->printableSize().x, media->size().x);
            EXPECT_EQ(media->printableOrigin().y, sixth);
            // One sixth is lost at the top and one at the bottom: 50 dots each at 300 dpi, 200
            // each at 1200.
            EXPECT_EQ(media->printableSize().y, media->size().y - 2 * sixth);
            EXPECT_EQ(other->printableOrigin(), (GShortPair{sixth, sixth}));
            EXPECT_EQ(other->printableSize(), (GShortPair{static_cast<SHORT>(other->size().x - 2 * sixth),
                                                          static_cast<SHORT>(other->size().y - 2 * sixth)}));
        }
    }
}

// A custom size on the PCL 5e printer prints across the logical page its
// standard margins give (a quarter inch in from either side upright, a
// fifth turned), so the writer needs no margins of its own for it; the
// other printers print a custom size to its edges.
TEST(PrinterModelMedia, ACustomSizeOnThePcl5ePrinterSpansItsLogicalPage) {
    const std::unique_ptr<GConfiguration> pcl5e(buildPrinterConfiguration(ModelLanguage::kPcl5e));
    const std::unique_ptr<GConfiguration> pclxl(buildPrinterConfiguration(ModelLanguage::kPclxl));
    const GCustomMediaSize photo(0x4000, "Photo", 1, 102, 152, 0);  // millimetres
    for (const LONG orientation : {0, 90, 180, 270}) {
        SCOPED_TRACE(orientation);
        const std::unique_ptr<GMedia> media = makeCustomMedia(photo, *pcl5e, 600, 600, orientation);
        const std::unique_ptr<GMedia> other = makeCustomMedia(photo, *pclxl, 600, 600, orientation);
        ASSERT_NE(media, nullptr);
        ASSERT_NE(other, nullptr);
        // At 600 dpi a quarter inch is 150 dots and a fifth is 120. The remainder by 180 is
        // nonzero for 90 and 270 degrees, the turned cases.
        const SHORT margin = orientation % 180 ? 120 : 150;
        // The margin is taken off left and right only; top and bottom print to the edge, so y
        // starts at 0 and the height is the full one.
        EXPECT_EQ(media->printableOrigin(), (GShortPair{margin, 0}));
        EXPECT_EQ(media->printableSize(),
                  (GShortPair{static_cast<SHORT>(media->size().x - 2 * margin), media->size().y}));
        EXPECT_EQ(other->printableOrigin(), (GShortPair{0, 0}));
        EXPECT_EQ(other->printableSize(), other->size());
    }
}

// A grey pattern sets a dot where the threshold lies above the grey, and
// an image keeps a pixel white where its grey reaches the threshold: the
// fixed conversion's greys run from 0 (black) to 253 (white). Every grey
// must give its share of dots, and the dots of every grey must spread over
// the matrix's 4 x 4 cells evenly instead of clumping.
TEST(PrinterModelWriter, TheDitherMatricesGiveEveryGreyItsShareOfDotsSpreadEvenly) {
    constexpr int kWhite = 253;
    constexpr int kCell = 4;
    const std::unique_ptr<MPersistent> matrices(buildDitherMatrices());
    std::set<WORD> resolutions;
    const auto items = matrices->createIterator();
    while (items->advance()) {
        const auto* matrix = dynamic_cast<const GDitherMatrix*>(items->current());
        ASSERT_NE(matrix, nullptr);
        SCOPED_TRACE(matrix->xResolution());
        resolutions.insert(matrix->xResolution());
        const int width = matrix->width();
        const int height = matrix->height();
        // The cells below are counted in whole blocks of 4 x 4. A side that is no multiple of 4
        // would leave smaller cells at the border, whose counts could not be compared with the
        // rest.
        ASSERT_TRUE(width > 0 && height > 0 && width % kCell == 0 && height % kCell == 0);
        const double pixels = width * height;
        for (int grey = 0; grey <= kWhite; ++grey) {
            std::map<int, int> cells;
            int dots = 0;
            for (int row = 0; row < height; ++row) {
                for (int column = 0; column < width; ++column) {
                    // A threshold above the grey sets the dot, so a darker (lower) grey sets more
                    // of them: 0 must fill the matrix and 253 must leave it empty.
                    const bool dot = matrix->thresholdAt(static_cast<WORD>(row), static_cast<WORD>(column)) > grey;
                    dots += dot;
                    // The key is unique because a column's cell number stays below width: with
                    // width 16, row 5 and column 9 fall into cell 1 * 16 + 2 = 18. Adding even a
                    // false dot creates the entry, so cells without dots count as 0 in the search
                    // for the fewest.
                    cells[row / kCell * width + column / kCell] += dot;
                }
            }
            const auto [fewest, most] = std::minmax_element(
                cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            // The share of dots may be off by one pixel of the matrix at most: grey 126 wants 127
            // / 253, a little over half. The fullest and the emptiest cell may differ by one dot,
            // the least possible when the dots do not divide evenly.
            if (std::abs(dots / pixels - double(kWhite - grey) / kWhite) > 1.0 / pixels ||
                most->second - fewest->second > 1) {
                ADD_FAILURE() << "grey " << grey << ": " << dots << " dots, from " << fewest->second << " to "
                              << most->second << " a cell";
                // Ends the greys of this matrix after its first report, as the others would likely
                // repeat it; the next matrix is still checked.
                break;
            }
        }
        EXPECT_EQ(matrix->bitsPerPixel(), 1);
    }
    EXPECT_EQ(resolutions, (std::set<WORD>{300, 600, 1200}));
}

TEST(PrinterModelFonts, TheWriterChoosesAmongTheModelsPrinterFonts) {
    GPcl5e* writer = buildPcl5eWriter();
    GPrinter printer(1);
    printer.add(writer);
    EXPECT_TRUE(writer->hasCapability(0));
    const std::unique_ptr<MPersistent> fonts(buildResidentFonts());
    // The resident fonts have to be merged in before the lookups, which search the writer's own
    // composite.
    writer->deviceFonts()->mergeFrom(static_cast<GDeviceFontListComposite&>(*fonts));

    GFontDescriptionRecord garamond;
    garamond.faceName = "Garamond";
    garamond.weight = 400;
    garamond.charSet = 4;
    garamond.widthScale = garamond.heightScale = 1;
    const RWCString* name = nullptr;
    const RWCString* table = nullptr;
    const GDeviceFontDescription* device = nullptr;
    // The call answers with a number and fills `name`, `table` and `device`. Here 8 comes with a
    // printer font found for the record, and the match goes by more than the exact name:
    // "Garamond" finds "Garamond Antiqua".
    EXPECT_EQ(writer->fontRecordTreatment(garamond, 1, 0, name, table, 0, 400, device), 8u);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->location(), GDeviceFontDescription::kPrinterDisk);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, RWCString("Garamond Antiqua"));
    // The code table comes by the printer font's own character set.
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(codeTableFromText(std::string_view(table->data(), table->length())).empty());
    // By the record's character set, the list's text is that same table.
    const RWCString* ownTable = table;
    EXPECT_EQ(writer->fontRecordTreatment(garamond, 1, 1, name, table, 0, 400, device), 8u);
    ASSERT_NE(name, nullptr);
    // Compares pointers, not text: with the third argument 1 the list's own string comes back
    // through `name`, the same object that came through `table` before.
    EXPECT_EQ(name, ownTable);
    garamond.faceName = "Garamond Bold";
    // No printer font answers to this face name. The result changes to 48, and `device`, still set
    // from the calls before, must be put back to null so that the caller does not use the old
    // font.
    EXPECT_EQ(writer->fontRecordTreatment(garamond, 1, 0, name, table, 0, 400, device), 48u);
    EXPECT_EQ(device, nullptr);
}

TEST(PrinterModelFonts, ThePclXlWriterSelectsThePrinterFontsByTheNamesSetFontSends) {
    std::unique_ptr<GLynxel> writer(buildLynxelWriter());
    const auto* fonts =
        dynamic_cast<const GDeviceFontList*>(writer->deviceFonts()->findById(setting::residentFontList));
    ASSERT_NE(fonts, nullptr);
    ASSERT_EQ(fonts->fontCount(), 4u);
    for (DWORD i = 0; i < fonts->fontCount(); ++i) {
        GDeviceFontDescription font;
        ASSERT_EQ(fonts->fontAt(i, font), 1);
        SCOPED_TRACE(font.familyName().data());
        const std::string name = font.selectionString().str();
        // Names are padded with blanks to 16 characters: the eight of "CG Times" are followed by
        // eight spaces, as compared in full below.
        EXPECT_EQ(name.size(), 16u);
        // rfind from position 0 can match only at the start, so this asks whether the name begins
        // with the family name.
        EXPECT_EQ(name.rfind(font.familyName().str(), 0), 0u);
        // An escape character would mean a PCL selection sequence, which PCL XL's SetFont cannot
        // take as a font name.
        EXPECT_EQ(name.find('\x1B'), std::string::npos);
    }
    GFontDescriptionRecord times;
    times.faceName = "CG Times";
    times.weight = 400;
    times.charSet = 4;
    times.widthScale = times.heightScale = 1;
    const RWCString* name = nullptr;
    const RWCString* table = nullptr;
    const GDeviceFontDescription* device = nullptr;
    EXPECT_EQ(writer->fontRecordTreatment(times, 1, 0, name, table, 0, 400, device), 8u);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->selectionString(), RWCString("CG Times        "));
    // The code table of the font that stands in comes with it.
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(codeTableFromText(std::string_view(table->data(), table->length())).empty());
}

// Text output reads the list's text for a font's own character set as the
// code table of the characters the printer font can take over from an
// engine font; a text that is no table covers nothing.
TEST(PrinterModelFonts, EveryPrinterFontsCharacterSetHasACodeTableCoveringLatin1) {
    const std::unique_ptr<MPersistent> lists(buildResidentFonts());
    const auto* fonts = dynamic_cast<const GDeviceFontList*>(lists->findById(setting::residentFontList));
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->fontCount(), 0u);
    // Character codes on both sides of each edge of printable Latin-1: 0x20 to 0x7E and 0xA0 to
    // 0xFF are covered, while the control ranges and characters beyond 0xFF, such as the euro sign
    // 0x20AC, are not.
    const struct {
        WORD code;
        int covered;
    } codes[] = {
        {0x1F, 0},   {0x20, 1},  {0x41, 1},  {0x7E, 1},  {0x7F, 0},   {0x80, 0},   {0x9F, 0},
        {0xA0, 1},   {0xE9, 1},  {0xFF, 1},  {0x100, 0}, {0x3B1, 0},  {0x20AC, 0},
    };
    for (DWORD i = 0; i < fonts->fontCount(); ++i) {
        GDeviceFontDescription font;
        ASSERT_EQ(fonts->fontAt(i, font), 1);
        SCOPED_TRACE(font.familyName().data());
        // The font's character set number is the key of its text, so a font whose set has no entry
        // in the list fails here.
        const RWCString* text = fonts->nameForLongKey(static_cast<DWORD>(font.characterSet()));
        ASSERT_NE(text, nullptr);
        const std::vector<WORD> table = codeTableFromText(std::string_view(text->data(), text->length()));
        // A text that cannot be read as a table gives an empty one, which would cover nothing and
        // leave the printer font without characters to take over.
        ASSERT_FALSE(table.empty()) << "not a code table";
        for (const auto& c : codes)
            EXPECT_EQ(rangeCovers(c.code, table), c.covered) << std::hex << c.code;
    }
}
