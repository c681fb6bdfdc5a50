// The data file's root, the settings root, the stages, and the file itself.
#include "model/printer_model.h"

#include "filters/back_cover_filter.h"
#include "filters/booklet_filter.h"
#include "filters/copy_page_filter.h"
#include "filters/emulate_margins_filter.h"
#include "filters/extension_data_filters.h"
#include "filters/fit_to_size_filter.h"
#include "filters/huewise_filter.h"
#include "filters/letterhead_filter.h"
#include "filters/manual_duplex_filter.h"
#include "filters/nup_filter.h"
#include "filters/reducing_filter.h"
#include "filters/reverse_filter.h"
#include "filters/scale_page_filter.h"
#include "filters/symetrical_duplex_filter.h"
#include "filters/watermark_filter.h"
#include "framework/core/composite.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/display_string.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "pcl5e/pcl5e.h"
#include "pclxl/lynxel.h"
#include "pipeline/printer.h"
#include "pjl/pjl.h"
#include "postscript/postscript.h"
#include "platform/toolsh/object_io.h"

namespace {

constexpr int kRawStream = 1;
constexpr const char* kModelName = "PD Laser";
// The list of add-on libraries a stage looks for; the model lists none.
constexpr LONG kAddOnKind = 6;
constexpr LONG kAddOnLoadMode = 2;

constexpr DWORD kWriterSettings[] = {setting::downloadMemory, setting::fontDimmsInstalled};
constexpr DWORD kMappingTables[] = {setting::halftoneChoiceMap, setting::colorMapChoiceMap, setting::neutralGreysChoiceMap, setting::edgeControlChoiceMap, setting::srgbColorChoiceMap};

}  // namespace

const char* languageName(ModelLanguage language) {
    switch (language) {
    case ModelLanguage::kPclxl: return "PCL XL";
    case ModelLanguage::kPostScript: return "PostScript";
    case ModelLanguage::kPcl5e: break;
    }
    return "PCL 5e";
}

std::unique_ptr<MPersistent> buildPrinterModel(ModelLanguage language) {
    auto root = std::make_unique<MPersistentComposite>(0);
    root->add(buildSettingsRoot(language));
    root->add(buildFormIndexMap());
    root->add(buildTrayMap());
    root->add(buildFormList());
    return root;
}

// The configuration is held by the printer stage and by the settings root:
// the stored graph keeps it once, and a restore shares it again.
MPersistent* buildSettingsRoot(ModelLanguage language) {
    auto* root = new GConfiguration(setting::settingsRoot);
    GConfiguration* configuration = buildPrinterConfiguration(language);
    addModelNames(*configuration, language);
    configuration->prepend(new GStringAttribute(languageName(language), setting::personalityName));
    if (language == ModelLanguage::kPclxl) {
        addPclXlCapabilities(*configuration);
        nameSheetModule(*configuration, "pdui6");
    }
    root->add(buildPrinterStage(configuration, language));
    root->add(configuration);
    return root;
}

void addModelNames(GConfiguration& configuration, ModelLanguage language) {
    auto* options = dynamic_cast<GAttributeComposite*>(configuration.findById(setting::printerOptionsGroup));
    if (!options)
        return;
    const char* suffix = language == ModelLanguage::kPclxl        ? " XL"
                         : language == ModelLanguage::kPostScript ? " PS"
                                                                  : "";
    const char* personality = languageName(language);
    options->add(new GDisplayStringAttribute(setting::modelName, 0, kModelName, ""));
    options->add(new GDisplayStringAttribute(setting::modelNameSuffix, 0, suffix, ""));
    options->add(new GDisplayStringAttribute(setting::personalityDisplayName, 0, personality, ""));
}

GPrinter* buildPrinterStage(GConfiguration* configuration, ModelLanguage language) {
    auto* printer = new GPrinter("Printer", nullptr, configuration, setting::printerStage);
    printer->add(buildFilterChain());
    printer->add(buildPjlStage());
    switch (language) {
    case ModelLanguage::kPclxl:
        printer->add(buildLynxelWriter());
        break;
    case ModelLanguage::kPostScript:
        printer->add(buildPostScriptWriter());
        break;
    case ModelLanguage::kPcl5e:
        printer->add(buildPcl5eWriter());
        break;
    }
    return printer;
}

namespace {

/// A filter built without arguments, numbered as its class and named.
template <class Filter>
Filter* numbered(const char* name) {
    auto* filter = new Filter;
    filter->setObjectId(Filter::kClassNumber);
    filter->setName(name);
    return filter;
}

}  // namespace

// Every filter starts with empty attribute sets and configuration: each
// reads its settings from the job's document and page states. The chain
// lists no add-on libraries. The spooling filters follow the n-up filter,
// so that they hold whole sheets, and every filter that answers a page
// scale: the booklet filter answers for the sheet and ends the question,
// so it stands first among them; manual duplex takes the finished sheets
// last. The rectangle reducing filter follows the back cover.
GPeripheralComposite* buildFilterChain() {
    auto* chain = new GPeripheralComposite("Filters", nullptr, nullptr, setting::filterChain, 0, kAddOnKind,
                                           kAddOnLoadMode);
    chain->add(numbered<GAAFilter1>("AAFilter1"));
    chain->add(new GHuewiseFilter("Huewise", nullptr, nullptr, GHuewiseFilter::kClassNumber, 1));
    chain->add(new GWatermarkFilter("Watermark", nullptr, nullptr, GWatermarkFilter::kClassNumber));
    chain->add(numbered<GLetterheadFilter>("Letterhead"));
    chain->add(new GScalePageFilter("Scale", nullptr, nullptr, GScalePageFilter::kClassNumber));
    chain->add(new GFitToSizeFilter("FitToSize", nullptr, nullptr, GFitToSizeFilter::kClassNumber));
    chain->add(new GEmulateMarginsFilter("EmulateMargins", nullptr, nullptr, GEmulateMarginsFilter::kClassNumber));
    chain->add(new GNupFilter("Nup", nullptr, nullptr, GNupFilter::kClassNumber, nullptr));
    chain->add(new GSymetricalDuplexFilter("SymetricalDuplex", nullptr, nullptr,
                                           GSymetricalDuplexFilter::kClassNumber));
    chain->add(numbered<GBookletFilter>("Booklet"));
    chain->add(numbered<GReverseFilter>("Reverse"));
    chain->add(numbered<GCopyPageFilter>("CopyPage"));
    chain->add(new GManualDuplexFilter(0, GManualDuplexFilter::kClassNumber));
    chain->add(numbered<GBackCoverFilter>("BackCover"));
    chain->add(numbered<GReducingFilter>("Reducing"));
    chain->add(numbered<GAAFilter2>("AAFilter2"));
    return chain;
}

GPJL* buildPjlStage() {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    configuration->add(buildPjlBinNames());
    configuration->add(buildPjlPaperNames());
    return new GPJL("PJL", nullptr, configuration, setting::pjlStage, setting::addOnList, kAddOnKind, kAddOnLoadMode);
}

GPcl5e* buildPcl5eWriter() {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    for (const DWORD id : kWriterSettings)
        configuration->add(modelSetting(setting::writerStage, id));
    for (const DWORD id : kMappingTables)
        configuration->add(buildMappingTable(id));
    configuration->add(buildWriterCapabilities());
    configuration->add(buildDitherMatrices());
    configuration->add(buildPageSizeMap());
    configuration->add(buildSourceMap());
    configuration->add(buildMediaTypeMap());
    configuration->add(buildResidentFonts());
    return new GPcl5e("PCL", nullptr, configuration, setting::writerStage, setting::addOnList, kAddOnKind, kAddOnLoadMode);
}

GLynxel* buildLynxelWriter() {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    for (const DWORD id : kWriterSettings)
        configuration->add(modelSetting(setting::writerStage, id));
    for (const DWORD id : kMappingTables)
        configuration->add(buildMappingTable(id));
    addLynxelProtocol(*configuration);
    configuration->add(buildDitherMatrices());
    configuration->add(buildMediaSizeNames());
    configuration->add(buildMediaSourceMap());
    configuration->add(buildResidentFonts(ModelLanguage::kPclxl));
    return new GLynxel("PCLXL", nullptr, configuration, setting::writerStage, setting::addOnList, kAddOnKind, kAddOnLoadMode);
}

GPostScript* buildPostScriptWriter() {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    for (const DWORD id : kWriterSettings)
        configuration->add(modelSetting(setting::writerStage, id));
    configuration->add(buildDitherMatrices());
    configuration->add(buildPageSizeMap());
    configuration->add(buildMediaPositionMap());
    addPostScriptSetupTables(*configuration);
    configuration->add(buildResidentFonts(ModelLanguage::kPostScript));
    return new GPostScript("POSTSCRIPT", nullptr, configuration, setting::writerStage, setting::addOnList, kAddOnKind,
                           kAddOnLoadMode);
}

int writePrinterModel(const std::string& hostPath, ModelLanguage language) {
    const std::unique_ptr<MPersistent> root = buildPrinterModel(language);
    const auto writer = GStreamWriter::intoFile(hostPath, kRawStream);
    if (!writer)
        return 0;
    rwWriteObject(writer->stream(), root.get());
    return writer->stream().good() ? 1 : 0;
}
