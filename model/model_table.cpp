// The one table of the model's settings. Readers are named by the class and
// operation that read the setting.
#include "model/printer_model.h"

#include "filters/back_cover_filter.h"
#include "filters/booklet_filter.h"
#include "filters/copy_page_filter.h"
#include "filters/emulate_margins_filter.h"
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
#include "framework/device/device_font_list_composite.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/margin_pool.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/display_string.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/printer.h"
#include "pjl/pjl.h"

#include <array>

namespace {

// Marks a row that has no number. Groups, maps and strings carry it; value, range and capability
// rows must hold a real number instead, since modelSetting and capabilitySet use it without
// comparing it with this marker. In a value row it would be narrowed to a SHORT and become the
// setting's default.
constexpr LONG kNone = GModelEntry::kNoValue;
constexpr RWClassID kComposite = MPersistentComposite::kClassNumber;
// The class of the two roots of the tree, of the capability groups and of the dither matrix lists.
// Such rows only describe where a container sits and who reads it: modelSetting returns null for
// them, and functions such as buildPrinterConfiguration and buildCapabilities make the objects.
constexpr RWClassID kConfiguration = GConfiguration::kClassNumber;
// The class of plain groups and lists. A row of this class does not create its members, nor does
// it list them: the members name the group as their parent in their own rows, and the building
// functions decide which of them are added and in what order.
constexpr RWClassID kGroup = GAttributeComposite::kClassNumber;
// Used for the document state and the page state, the two parts of the default settings that
// documentState and pageState build as GState objects and not as ordinary groups. A change of
// class in a row does not change the object built, so row and function have to be kept in step.
constexpr RWClassID kState = GState::kClassNumber;
// A single number. The row's fourth field becomes the default, and the text after it is only a
// description: crispel with 4 and "Crispel on" gives an attribute holding 4. The number passes
// through a SHORT on its way, which limits it to -32768 to 32767.
constexpr RWClassID kValue = GValueAttribute::kClassNumber;
// A number with limits and a step. The row holds only the default; the limits are chosen by id in
// modelSetting. A text such as "25 to 400 by 1" is therefore a description, and editing it alone
// leaves the limits as they were.
constexpr RWClassID kRange = GRangeAttribute::kClassNumber;
// A text setting. Here the row's fifth field is no description but the default itself, since
// modelSetting copies it into the attribute: uiResourceFile starts as "pdui5.rc" and watermarkFace
// as "Arial". An explanatory note written in that field would become the value of the setting, so
// remarks on a string row belong in the reader field.
constexpr RWClassID kString = GStringAttribute::kClassNumber;
// A word of flags. The number is read bit by bit in capabilitySet, so 0x5 means flags 0 and 2 and
// 0x1B means flags 0, 1, 3 and 4. modelSetting does not make these sets and returns null for them.
constexpr RWClassID kCapabilities = GCapabilities::kClassNumber;
// A list of key and value pairs. The row names the map and describes its content, while the pairs
// come from the functions that build it, such as buildMemoryTable for mediaCodeMap. Changing the
// description does not change a pair.
constexpr RWClassID kAssociations = MAssociationList::kClassNumber;
// The other kind of map, with a class of its own. One id can have either class depending on the
// parent: pdlTrayMap is a GResourceMappingList under the PCL 5e writer but an MAssociationList
// under the PostScript writer. Code that casts the object found must therefore know which writer
// it came from.
constexpr RWClassID kMappings = GResourceMappingList::kClassNumber;
// Occurs in one row, formToTrayDatabase among the installable options. The object is created
// directly in installableOptions, with nothing added to it, because modelSetting does not handle
// this class.
constexpr RWClassID kFormToTray = GFormToTrayDatabase::kClassNumber;
// The class of the model name, its suffix and the personality's name. Their texts list the
// possible wordings, such as "PCL 5e", "PCL XL" or "PostScript", and are not defaults. That is the
// difference from kString, whose text is the value, and modelSetting returns null for these rows
// accordingly.
constexpr RWClassID kDisplayString = GDisplayStringAttribute::kClassNumber;

/// The printer's memory as installed: the Configure page's base size
/// ("(base)", as it stores it in 307), which the printer instance copies into
/// the writer's download memory (202). Both count 10485-byte units: about
/// 5.6 MB for downloaded fonts.
constexpr LONG kBaseMemory = 560;
/// The Configure page's largest printer memory ("72 MB"): the download
/// memory's range holds every choice, so that each gives its own budget.
constexpr LONG kLargestMemory = 5040;

// clang-format off
constexpr std::array kTable = {
    // The data file's root.
    GModelEntry{setting::settingsRoot, 0, kConfiguration, kNone, "the printer stage and its configuration", "GDriverServer, settings load", false},
    GModelEntry{setting::formIndexMap, 0, kMappings, kNone, "paper codes to media ids", "GPrinterInstance::formIdForIndex, indexForFormId", false},
    GModelEntry{setting::windowsTrayMap, 0, kMappings, kNone, "source codes to tray ids", "GPrinterInstance::forEachTray, hasTrayForSourceCode", false},
    GModelEntry{setting::formList, 0, kMappings, kNone, "the paper codes offered, with their names", "GPrinterInstance::formList", false},
    // The settings root.
    GModelEntry{setting::printerStage, setting::settingsRoot, GPrinter::kClassNumber, kNone, "the printer stage", "GPrinterInstance::printerPeripheral", false},
    GModelEntry{setting::stageConfiguration, setting::settingsRoot, kConfiguration, kNone, "the printer stage's own configuration, shared",
                "GPrinterInstance::compactStoreFlag, compact template (lookups from the settings root)", true},
    GModelEntry{setting::filterChain, setting::printerStage, GPeripheralComposite::kClassNumber, kNone, "the filter chain, named Filters",
                "GPrinter::process, GRenderDevice::computePageScale", true},
    // The filters in chain order, each numbered as its class. The two
    // extension-data filters stand first and last; they store nothing, not
    // even their id, so no entry finds them. The spooling filters follow the
    // n-up filter and every filter that answers a page scale, the booklet
    // first (its answer ends the question); manual duplex takes the sheets
    // last. The rectangle reducing filter (on in every job, holding runs of
    // rectangles back) follows the back cover.
    GModelEntry{GHuewiseFilter::kClassNumber, setting::filterChain, GHuewiseFilter::kClassNumber, kNone, "colour control per object kind, mode 1",
                "GPrinter filter chain", true},
    GModelEntry{GWatermarkFilter::kClassNumber, setting::filterChain, GWatermarkFilter::kClassNumber, kNone, "watermark (379: 382 = 2, off)", "GPrinter filter chain", true},
    GModelEntry{GLetterheadFilter::kClassNumber, setting::filterChain, GLetterheadFilter::kClassNumber, kNone, "letterhead", "GPrinter filter chain", true},
    GModelEntry{GScalePageFilter::kClassNumber, setting::filterChain, GScalePageFilter::kClassNumber, kNone, "% of normal size (269)", "GPrinter filter chain", true},
    GModelEntry{GFitToSizeFilter::kClassNumber, setting::filterChain, GFitToSizeFilter::kClassNumber, kNone, "fit to paper (270 to 273)", "GPrinter filter chain", true},
    GModelEntry{GEmulateMarginsFilter::kClassNumber, setting::filterChain, GEmulateMarginsFilter::kClassNumber, kNone, "emulated margins (711, 713)", "GPrinter filter chain", true},
    GModelEntry{GNupFilter::kClassNumber, setting::filterChain, GNupFilter::kClassNumber, kNone, "pages per sheet (329)", "GPrinter filter chain", true},
    GModelEntry{GSymetricalDuplexFilter::kClassNumber, setting::filterChain, GSymetricalDuplexFilter::kClassNumber, kNone, "centred duplex pages (983 in the job)",
                "GPrinter filter chain", true},
    GModelEntry{GBookletFilter::kClassNumber, setting::filterChain, GBookletFilter::kClassNumber, kNone, "booklet (279, 288, sheet paper 280)",
                "GPrinter filter chain", true},
    GModelEntry{GReverseFilter::kClassNumber, setting::filterChain, GReverseFilter::kClassNumber, kNone, "pages last to first (710, 1116)", "GPrinter filter chain", true},
    GModelEntry{GCopyPageFilter::kClassNumber, setting::filterChain, GCopyPageFilter::kClassNumber, kNone, "copies made by the driver (906 by 907)",
                "GPrinter filter chain", true},
    GModelEntry{GManualDuplexFilter::kClassNumber, setting::filterChain, GManualDuplexFilter::kClassNumber, kNone,
                "two-sided printing in two passes (245, 204, 188, 905), second pass from the first page's tray",
                "GPrinter filter chain", true},
    GModelEntry{GBackCoverFilter::kClassNumber, setting::filterChain, GBackCoverFilter::kClassNumber, kNone, "back cover", "GPrinter filter chain", true},
    GModelEntry{GReducingFilter::kClassNumber, setting::filterChain, GReducingFilter::kClassNumber, kNone, "rectangle reducing, always on", "GPrinter filter chain",
                true},
    GModelEntry{setting::pjlStage, setting::printerStage, GPJL::kClassNumber, kNone, "the PJL stage", "GPrinter routing", false},
    GModelEntry{setting::writerStage, setting::printerStage, GPcl5e::kClassNumber, kNone, "the PCL 5e writer, named PCL (373)",
                "GPrinterInstance::pdlWriter, GPrinter routing, GPJL (ENTER LANGUAGE)", false},
    // The PJL stage's configuration.
    GModelEntry{setting::pjlBinMap, setting::pjlStage, kAssociations, kNone, "bins 30 and 31 to the output accessory's PJL names",
                "GPJL (OUTBIN), GPrinterInstance::replaceFromNamedObjects", true},
    GModelEntry{setting::mediaSizeMap, setting::pjlStage, kAssociations, kNone, "media id to PJL paper name", "GPJL (PAPER)", true},
    // The printer stage's configuration; the targets of the settings copy
    // come before group 359, whose source items share their ids.
    GModelEntry{setting::capabilitiesGroup, setting::stageConfiguration, kConfiguration, kNone, "the capability sets", "GPcl5e::loadCapabilities, GDIINFO text caps", false},
    GModelEntry{setting::commonTextCapabilities, setting::capabilitiesGroup, kCapabilities, 0x8, "bit 3: vertical text", "GDIINFO flTextCaps", true},
    GModelEntry{setting::textCapabilities, setting::capabilitiesGroup, kCapabilities, 0x1810, "bits 4, 11, 12: 90-degree rotation, italic, underline", "GDIINFO flTextCaps", true},
    GModelEntry{setting::bitmapTextCapabilities, setting::capabilitiesGroup, kCapabilities, 0x1810, "as 127", "GDIINFO flTextCaps", true},
    GModelEntry{setting::pageScalingCapabilities, setting::capabilitiesGroup, kCapabilities, 0x0,
                "no bit set: page scaling in every rendering mode (bits 1 and 4 would refuse it), TrueType as bitmaps acceptable (bit 0)",
                "GRenderDevice::readPageScaling", true},
    GModelEntry{setting::writerCapabilities, setting::capabilitiesGroup, kCapabilities, 0x5,
                "bit 0: two-byte soft fonts and text; bit 2: the printer takes logical operations; bit 11 clear: duplex by command",
                "GPcl5e::loadCapabilities (the writer's own copy under 101)", true},
    GModelEntry{setting::documentCapabilities, setting::capabilitiesGroup, kCapabilities, 0x1, "bit 0: journaling allowed", "DEVINFO journaling", true},
    GModelEntry{setting::extDeviceCapabilities, setting::capabilitiesGroup, kCapabilities, 0x1B, "bits 0, 1, 3, 4: what EXT_DEVICE_CAPS index 1 reports",
                "GRenderDeviceNT::extDeviceCapsEscape", true},
    GModelEntry{setting::formStorageCapabilities, setting::capabilitiesGroup, kCapabilities, 0x6, "bits 1, 2: the printer disk keeps variable-data forms",
                "GRenderDeviceNT::formsAvailable", true},
    GModelEntry{setting::mediaPool, setting::stageConfiguration, GMediaPool::kClassNumber, kNone, "every paper at 600, 1200 and 300 dpi, 0, 90 and 180 degrees; PCL 5e across its logical page",
                "GPrinterInstance::defaultMediaPool, mediaPoolForJob, forEachMedia", true},
    GModelEntry{setting::marginPool, setting::stageConfiguration, GMarginPool::kClassNumber, kNone,
                "the PCL 5e printer's custom-size margins: its logical page's, 1/4 inch left and right upright, 1/5 turned",
                "makeCustomMedia", true},
    GModelEntry{setting::mediaSizeMap, setting::stageConfiguration, kAssociations, kNone, "media id (value 0) to paper name", "GPrinterInstance::formKind", true},
    GModelEntry{setting::paperHandlingGroup, setting::stageConfiguration, kGroup, kNone, "paper handling", "GPrinterInstance::synchronizeSettings", false},
    GModelEntry{setting::downloadMemory, setting::paperHandlingGroup, kRange, kBaseMemory, "10 to 5040 by 10", "GPrinterInstance::synchronizeSettings (added to the writer)", true},
    GModelEntry{setting::printerMemorySize, setting::paperHandlingGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 925)", true},
    GModelEntry{setting::outputDeviceReported, setting::paperHandlingGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 918)", true},
    GModelEntry{setting::duplexUnitAvailable, setting::paperHandlingGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 308)", true},
    GModelEntry{setting::printerCollation, setting::paperHandlingGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 310)", true},
    GModelEntry{setting::hardDiskCount, setting::paperHandlingGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 239)", true},
    GModelEntry{setting::jobRetentionAvailable, setting::paperHandlingGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 441)", true},
    GModelEntry{setting::reportedModelName, setting::paperHandlingGroup, kString, kNone, "", "the model the printer-registry agent reported; GTLXRequest", true},
    GModelEntry{setting::autoConfigurationStatus, setting::paperHandlingGroup, kValue, 0, "never auto-configured (2 after a success, 1 after a failure)",
                "GTLXRequest, GDMCSettingsExchange::isAutoConfigured", true},
    GModelEntry{setting::supportedModelList, setting::paperHandlingGroup, kGroup, kNone, "the models this driver supports", "GTLXRequest (model check)", true},
    GModelEntry{setting::trayCapacityReported, setting::paperHandlingGroup, kValue, 0, "", "GTLXRequest (prtInputMaxCapacity1)", true},
    GModelEntry{setting::reportedMediaNames, setting::paperHandlingGroup, kGroup, kNone, "the media names the printer reported", "GTLXRequest", true},
    GModelEntry{setting::paperHandlingDeviceRange, setting::paperHandlingGroup, kRange, 1, "paper-handling devices 1 to 4", "GTLXRequest", true},
    GModelEntry{setting::inputTrayRange, setting::paperHandlingGroup, kRange, 1, "input trays 1 to 6", "GTLXRequest", true},
    GModelEntry{setting::outputBinRange, setting::paperHandlingGroup, kRange, 1, "output bins 1 to 4", "GTLXRequest", true},
    GModelEntry{setting::storageDeviceRange, setting::paperHandlingGroup, kRange, 1, "storage devices 1 to 2", "GTLXRequest", true},
    GModelEntry{setting::reportedMediaNameRange, setting::paperHandlingGroup, kRange, 1, "media names 1 to 8", "GTLXRequest", true},
    GModelEntry{setting::paperHandlingPool, setting::paperHandlingGroup, kGroup, kNone, "the paper-handling devices",
                "GPrinterInstance::paperHandlingPool, forEachTray, synchronizeSettings", false},
    GModelEntry{setting::copiesRange, setting::stageConfiguration, kRange, 1, "1 to 999 by 1", "GRenderDevice::setCopies", true},
    GModelEntry{setting::manualDuplexAllowed, setting::stageConfiguration, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 245)", true},
    GModelEntry{setting::staplerInstalled, setting::stageConfiguration, kValue, 0, "", "GPrinterInstance::synchronizeSettings (from 311)", true},
    GModelEntry{setting::manualDuplexHeaderFlag, setting::stageConfiguration, kValue, 1, "the job header may announce manual duplex", "GPJL (MANUALDUPLEX), GManualDuplexFilter", true},
    GModelEntry{setting::duplexPaperList, setting::stageConfiguration, kGroup, kNone, "the papers a duplex unit turns: Letter, Legal, Executive, A4, A5, B5",
                "GManualDuplexFilter", true},
    GModelEntry{setting::largePaperAllowed, setting::stageConfiguration, kValue, 0, "forms are tested against the paper limits", "GPrinterInstance::synchronizeSettings; form fit test", true},
    GModelEntry{setting::pageTabCount, setting::stageConfiguration, kValue, 2, "two page tabs: no back-cover tab", "GDiffFirstTabsFeature", true},
    GModelEntry{setting::deviceColorKind, setting::stageConfiguration, kValue, 2, "a monochrome printer: no palettes, greys as downloaded patterns",
                "GPrinterInstance::cachedSetting, GPcl5e::configurePalettes", true},
    GModelEntry{setting::quicksetItemList, setting::stageConfiguration, kGroup, kNone, "the settings a Quick Set captures",
                "GPrinterInstance::normaliseAndStore, compact template", true},
    GModelEntry{setting::quicksetName, setting::quicksetItemList, kString, kNone, "", "compact template (package name)", false},
    GModelEntry{setting::paperSize, setting::quicksetItemList, kValue, 1, "Letter", "GPrinterInstance::normaliseAndStore", true},
    GModelEntry{setting::orientation, setting::quicksetItemList, kValue, 0, "portrait", "GQuicksetFeature::captureCurrent (orientation)", true},
    GModelEntry{setting::copiesAsked, setting::quicksetItemList, kValue, 1, "one copy", "GQuicksetFeature::captureCurrent (copies)", true},
    GModelEntry{setting::duplex, setting::quicksetItemList, kValue, 0, "simplex", "GQuicksetFeature::captureCurrent (binding)", true},
    GModelEntry{setting::mediaTypeCode, setting::quicksetItemList, kValue, 1, "Plain", "GQuicksetFeature::captureCurrent (media type)", true},
    GModelEntry{setting::uiResourceFile, setting::stageConfiguration, kString, kNone, "pdui5.rc", "the UI resource module beside the UI library; GPrinterInstance::dataFilePath", true},
    GModelEntry{setting::dimmFontDataFile, setting::stageConfiguration, kString, kNone, "", "no font data file for the first DIMM; GUISession::loadDimmFonts", true},
    GModelEntry{setting::printerDataSettingsMap, setting::stageConfiguration, kAssociations, kNone, "empty: no setting is backed by printer data",
                "GPrinterInstanceNT::refreshFromPrinterData", true},
    GModelEntry{setting::doubleByteCodePage, setting::stageConfiguration, kValue, 0, "", "GPrinterInstance::attribute958", false},
    GModelEntry{setting::extensionsInstallable, setting::stageConfiguration, kValue, 1, "device extensions can be installed", "GPrinterInstance::changeExtension", true},
    GModelEntry{setting::bundleList, setting::stageConfiguration, kGroup, kNone, "no bundle of installed options", "GBundlesAdaptor, GPrinterInstance::hasNamedEntry", true},
    GModelEntry{setting::defaultSettingsSourceGroup, setting::stageConfiguration, kGroup, kNone, "the default settings",
                "GPrinterInstanceNT::buildSettingsGroup360, GPrinterInstance::compactStoreFlag", false},
    // What the DEVMODE's fields are checked against; after group 359, so
    // that the resolution entries never hide the job's own resolution.
    GModelEntry{setting::mediaCodeMap, setting::stageConfiguration, kAssociations, kNone, "memory by media type code: Plain (1) HIGH, Heavy (17) LOW",
                "GCopyPageFilter", true},
    GModelEntry{setting::sourceNameMap, setting::stageConfiguration, kAssociations, kNone, "empty: no source has a name of its own", "GDevMode::sourceCodeForName", true},
    GModelEntry{setting::duplexRange, setting::stageConfiguration, kRange, 0, "duplex 0 to 2", "GDevMode::validate", true},
    GModelEntry{setting::orientationList, setting::stageConfiguration, kGroup, kNone, "0, 90, 180 and 270 degrees", "GDevMode::publicToSettings", true},
    GModelEntry{setting::resolutionList, setting::stageConfiguration, kGroup, kNone, "600, 1200 and 300 dpi, 1 bit, qualities -4 to -2", "GDevMode::resolutionForQuality, hasEntryPair", true},
    GModelEntry{setting::colorOffered, setting::stageConfiguration, kValue, 0, "no colour offered", "GDevMode::settingsToPublic", true},
    GModelEntry{setting::rotatedOrientationPreference, setting::stageConfiguration, kValue, 0, "", "GDevMode::publicToSettings", true},
    GModelEntry{setting::duplexShiftOnly, setting::stageConfiguration, kValue, 0, "", "GDevMode::publicToSettings", true},
    // What the property sheets read of the device description.
    GModelEntry{setting::scalingRange, setting::stageConfiguration, kRange, 100, "% of normal size: 25 to 400 by 1", "GScalingFeature, GScalingWrapper", true},
    GModelEntry{setting::watermarkFontSizeRange, setting::stageConfiguration, kRange, 24, "watermark font sizes: 6 to 200 by 1", "watermark details (font size)", true},
    GModelEntry{setting::trayOrderList, setting::stageConfiguration, kGroup, kNone, "trays shown in the order 1, 2, 3", "the paper tab's tray list", true},
    GModelEntry{setting::trayPaperList, setting::stageConfiguration, kGroup, kNone, "every offered paper in every tray", "GPaperSizeFeature (paper availability)", true},
    GModelEntry{setting::presetQuicksetList, setting::stageConfiguration, kGroup, kNone, "no preset Quick Sets", "GUIContext::quicksetPool (seeding)", true},
    // The print-quality presets: preset ids as the Finishing page pairs them
    // with live ids; Best Quality prints at 1200 dpi, the middle preset at
    // 600 dpi with Crispel, as the defaults do.
    GModelEntry{setting::bestQualityPresetGroup, setting::stageConfiguration, kGroup, kNone, "Best Quality", "GPrintQualityFeature (preset 0)", true},
    GModelEntry{setting::presetCrispel, setting::bestQualityPresetGroup, kValue, 0, "Crispel off", "GPrintQualityFeature", true},
    GModelEntry{setting::presetScalePatterns, setting::bestQualityPresetGroup, kValue, 1, "patterns scaled", "GPrintQualityFeature", true},
    GModelEntry{setting::presetEdgeToEdge, setting::bestQualityPresetGroup, kValue, 0, "", "GPrintQualityFeature", true},
    GModelEntry{setting::presetCompactel, setting::bestQualityPresetGroup, kValue, 1, "Compactel", "GPrintQualityFeature", true},
    GModelEntry{setting::presetRenderingMode, setting::bestQualityPresetGroup, kValue, 0, "automatic rendering", "GPrintQualityFeature", true},
    GModelEntry{setting::presetTrueTypeAsBitmaps, setting::bestQualityPresetGroup, kValue, 0, "TrueType as outlines", "GPrintQualityFeature", true},
    GModelEntry{setting::presetTextAsBlack, setting::bestQualityPresetGroup, kValue, 0, "text in its colours", "GPrintQualityFeature", true},
    GModelEntry{setting::presetImageLightness, setting::bestQualityPresetGroup, kValue, 22, "images normal", "GPrintQualityFeature", true},
    GModelEntry{setting::presetResolutionGroup, setting::bestQualityPresetGroup, kGroup, kNone, "the resolution", "GPrintQualityFeature", true},
    GModelEntry{setting::presetXResolution, setting::presetResolutionGroup, kValue, 600, "(Best Quality's: 1200)", "GPrintQualityFeature", true},
    GModelEntry{setting::presetYResolution, setting::presetResolutionGroup, kValue, 600, "(Best Quality's: 1200)", "GPrintQualityFeature", true},
    GModelEntry{setting::presetBitsPerPixel, setting::presetResolutionGroup, kValue, 1, "bits per pixel", "GPrintQualityFeature", true},
    GModelEntry{setting::presetLineScreen, setting::bestQualityPresetGroup, kValue, 0, "no line screen", "GPrintQualityFeature", true},
    GModelEntry{setting::middleQualityPresetGroup, setting::stageConfiguration, kGroup, kNone, "Faster Printing: as 326 at 600 dpi with Crispel on",
                "GPrintQualityFeature (preset 1)", true},
    GModelEntry{setting::presetCrispel, setting::middleQualityPresetGroup, kValue, 4, "Crispel on", "GPrintQualityFeature", true},
    GModelEntry{setting::middlePresetLabel, setting::middleQualityPresetGroup, kValue, 11906, "the middle button's text", "GPrintQualityFeature::middleLabel", true},
    GModelEntry{setting::middlePresetDescription, setting::middleQualityPresetGroup, kValue, 11907, "the middle preset's description", "GPrintQualityFeature::middleDescription", true},
    GModelEntry{setting::renderingModeOffered, setting::stageConfiguration, kValue, 1, "rendering modes offered", "GRenderingModeWrapper", true},
    GModelEntry{setting::presetsHoldScreen, setting::stageConfiguration, kValue, 0, "582 to 584 are no preset values", "GPrintQualityFeature", true},
    GModelEntry{setting::compactelOffered, setting::stageConfiguration, kValue, 1, "Compactel offered", "GCompactelFeature", true},
    GModelEntry{setting::lighterImagesNeedLineScreen, setting::stageConfiguration, kValue, 0, "lighter images need no line screen", "GLighterImagesFeature", true},
    GModelEntry{setting::fontDimmsSupported, setting::stageConfiguration, kValue, 1, "the printer takes font DIMMs", "GFontDimmWrapper", true},
    GModelEntry{setting::fontDimmControlsUsable, setting::stageConfiguration, kValue, 1, "the font DIMM controls are usable", "GFontDimmWrapper", true},
    // The default settings.
    GModelEntry{setting::documentState, setting::defaultSettingsSourceGroup, kState, kNone, "the document state", "GPcl5e::handleDocumentStart", false},
    GModelEntry{setting::media, setting::documentState, GMedia::kClassNumber, kNone, "Letter, 600 dpi, 0 degrees", "the writers' paper", true},
    GModelEntry{setting::resolutionGroup, setting::documentState, kGroup, kNone, "the resolution", "GPcl5e::handleDocumentStart, checkFormForMedia", false},
    GModelEntry{setting::xResolution, setting::resolutionGroup, kValue, 600, "", "GPcl5e::handleDocumentStart", false},
    GModelEntry{setting::yResolution, setting::resolutionGroup, kValue, 600, "", "GPcl5e::handleDocumentStart", false},
    GModelEntry{setting::bitsPerPixel, setting::resolutionGroup, kValue, 1, "bits per pixel", "GDevMode::publicToSettings", true},
    GModelEntry{setting::resolutionIndex, setting::resolutionGroup, kValue, -4, "the highest resolution", "GDevMode::settingsToPublic", true},
    GModelEntry{setting::lineScreen, setting::resolutionGroup, kValue, 0, "", "GDevMode::publicToSettings", true},
    GModelEntry{setting::orientation, setting::documentState, kValue, 0, "degrees", "GPrinterInstance::checkFormForMedia", true},
    GModelEntry{setting::duplex, setting::documentState, kValue, 0, "simplex", "GPcl5e::handleDocumentStart", true},
    GModelEntry{setting::printerCopies, setting::documentState, kValue, 1, "copies the printer makes", "GRenderDevice::distributeCopies, GPJL (QTY)", true},
    GModelEntry{setting::booklet, setting::documentState, kValue, 0, "no booklet", "GRenderDevice::collectDocumentAttributes, createPageStart", true},
    GModelEntry{setting::bookletPaperSize, setting::documentState, kValue, 1, "the booklet's sheets: Letter", "GRenderDevice::collectDocumentAttributes (281 from it)", true},
    GModelEntry{setting::bookletStacking, setting::documentState, kValue, 0, "a booklet's outermost sheet first", "GBookletFilter", true},
    // What the option-conflict rules keep in step with the output accessory.
    GModelEntry{setting::outputBin, setting::documentState, kValue, 1, "Top Bin (Face-Down)", "GPjlHeader::outputBin, GOutputBinConstraint, GManualDuplexFilter", true},
    GModelEntry{setting::staple, setting::documentState, kValue, 0, "no staple", "GPjlHeader::finishing, GStapleConstraint", true},
    GModelEntry{setting::jobRetentionMode, setting::documentState, kValue, 0, "job retention off", "GPjlHeader::jobRetention, GOutputBinConstraint", true},
    GModelEntry{setting::extraPjlText, setting::documentState, kString, kNone, "", "GPjlHeader (extra lines), GStapleConstraint", true},
    GModelEntry{setting::colorMode, setting::documentState, kValue, 1, "monochrome", "GDevMode::publicToSettings, GPostScript::handleDocumentStart", true},
    GModelEntry{setting::colorMatching, setting::documentState, kValue, 0, "no colour matching", "GDevMode::settingsToPublic", true},
    GModelEntry{setting::colorMatchingMethod, setting::documentState, kValue, 0, "", "GDevMode::publicToSettings", true},
    GModelEntry{setting::colorMatchingIntent, setting::documentState, kValue, 0, "", "GDevMode::publicToSettings", true},
    GModelEntry{setting::pageLayoutGroup, setting::documentState, kGroup, kNone, "the page layout", "GNupFilter::readNupSettings, GRenderDevice::readDriverLayout", false},
    GModelEntry{setting::pagesPerSheet, setting::pageLayoutGroup, kValue, 1, "one page per sheet: n-up off", "GNupFilter::readNupSettings", true},
    GModelEntry{setting::nupBorders, setting::pageLayoutGroup, kValue, 0, "no page borders", "GNupFilter::readNupSettings", true},
    GModelEntry{setting::nupPageOrder, setting::pageLayoutGroup, kValue, 0, "right then down", "GNupFilter::readNupSettings", true},
    GModelEntry{setting::scalingPercent, setting::documentState, kValue, 100, "% of normal size: scaling off", "GScalePageFilter", true},
    GModelEntry{setting::fitToPaper, setting::documentState, kValue, 0, "fit to another paper off", "GFitToSizeFilter, GRenderDevice (273 from 272)", true},
    GModelEntry{setting::scaleToFit, setting::documentState, kValue, 1, "fitting scales", "GFitToSizeFilter", true},
    GModelEntry{setting::fitPaperSize, setting::documentState, kValue, 1, "the paper to fit onto: Letter", "GRenderDevice::collectDocumentAttributes", true},
    GModelEntry{setting::emulateMargins, setting::documentState, kValue, 0, "margins emulation off", "GEmulateMarginsFilter", true},
    GModelEntry{setting::symmetricMargins, setting::documentState, kValue, 0, "symmetric margins off", "GEmulateMarginsFilter", true},
    GModelEntry{setting::backCover, setting::documentState, kValue, 0, "no back cover", "GBackCoverFilter", true},
    GModelEntry{setting::backCoverTray, setting::documentState, kValue, 1, "the back cover's tray: Tray 1", "GPaperSourceFeature (back-cover tab), GInputBinAdaptor", true},
    GModelEntry{setting::mediaTypeCode, setting::documentState, kValue, 1, "the media type's code: Plain", "GCopyPageFilter (key of 906)", true},
    GModelEntry{setting::duplexInvertsPageOrder, setting::documentState, kValue, 0, "two-sided printing keeps the page order", "GReverseFilter", true},
    GModelEntry{setting::straightPaperPath, setting::documentState, kValue, 0, "manual duplex only where the printer cannot turn the paper", "GManualDuplexFilter, GReverseFilter", true},
    GModelEntry{setting::crispel, setting::documentState, kValue, 4, "Crispel on", "GPJL (CRISPEL)", true},
    GModelEntry{setting::compactel, setting::documentState, kValue, 1, "Compactel: complex graphics use less memory", "GPJL (PAGEPROTECT)", true},
    GModelEntry{setting::saverix, setting::documentState, kValue, 0, "Saverix off", "GPJL (SAVERIX)", true},
    GModelEntry{setting::scalePatterns, setting::documentState, kValue, 1, "patterns scaled to the resolution, as without the setting", "the writers' pattern scaling", true},
    GModelEntry{setting::imageLightness, setting::documentState, kValue, 22, "images normal (18 lighter)", "GRenderDevice grey conversion, the writers' dither mode", true},
    GModelEntry{setting::customQualityPresetGroup, setting::documentState, kGroup, kNone, "the Custom preset: a copy of 327 without its strings", "GPrintQualityFeature (preset 2)", true},
    GModelEntry{setting::formsOnPrinterDisk, setting::documentState, kValue, 0, "variable-data forms on the printer disk off", "GRenderDeviceNT::formsAvailable", true},
    GModelEntry{setting::pageOrder, setting::documentState, kValue, 0, "pages first to last (the document's copy of the job's 710)", "GReverseFilter", true},
    GModelEntry{setting::customPaperWidth, setting::documentState, kValue, 2159, "Letter width, tenths of a millimetre", "GDevMode::publicToSettings", true},
    GModelEntry{setting::customPaperLength, setting::documentState, kValue, 2794, "Letter length, tenths of a millimetre", "GDevMode::publicToSettings", true},
    GModelEntry{setting::fontDownloadFormat, setting::documentState, kValue, 0, "fonts go as Type 42 unless the printer asks for Type 1", "GPostScript::handleDocumentStart", true},
    GModelEntry{setting::deviceFontRestriction, setting::documentState, kValue, 2, "only the standard PostScript fonts (list 424) stand in", "GPostScript::handleDocumentStart", true},
    GModelEntry{setting::binaryProtocolOff, setting::documentState, kValue, 1, "no tagged binary protocol: the job is plain text", "GPostScript::handleDocumentStart", true},
    GModelEntry{setting::ctrlDBeforeHeader, setting::documentState, kValue, 0, "no Ctrl-D before the header: the PJL frame ends the job", "GPostScript::handleDocumentStart", true},
    GModelEntry{setting::ctrlDAfterTrailer, setting::documentState, kValue, 0, "no Ctrl-D after the trailer", "GPostScript::handleDocumentEnd", true},
    GModelEntry{setting::ascii85Images, setting::documentState, kValue, 0, "image data in hexadecimal", "GPostScript::handleDocumentStart", true},
    GModelEntry{setting::postScriptErrorHandler, setting::documentState, kValue, 1, "the error handler prints PostScript errors on the page", "GPostScript::handleDocumentStart", true},
    // The document settings the configuration-management exchange reads and
    // writes (group 362 once the document bundle becomes the document group);
    // those the job header reads stay out, so a default job is unchanged.
    GModelEntry{setting::photoMedia, setting::documentState, kValue, 0, "no photo media", "GDMCSettingsExchange::adjustResolutionForMedia", true},
    GModelEntry{setting::pageState, setting::defaultSettingsSourceGroup, kState, kNone, "the page state", "the stages' page state", false},
    GModelEntry{setting::driverCopies, setting::pageState, kValue, 1, "copies the driver makes", "GRenderDevice::distributeCopies, GPcl5e page end", true},
    GModelEntry{setting::jobSettingsGroup, setting::defaultSettingsSourceGroup, kGroup, kNone, "the job settings", "GRenderDevice::setupJob, createPageStart", false},
    GModelEntry{setting::copiesAsked, setting::jobSettingsGroup, kValue, 1, "copies asked for", "GRenderDevice::setCopies, distributeCopies", true},
    GModelEntry{setting::collate, setting::jobSettingsGroup, kValue, 0, "not collated", "GRenderDevice::distributeCopies", true},
    GModelEntry{setting::renderingMode, setting::jobSettingsGroup, kValue, 0, "the printer's capability word decides", "GRenderDevice::setupJob", true},
    GModelEntry{setting::textAsBlack, setting::jobSettingsGroup, kValue, 0, "text in its colours", "GRenderDevice::setupJob", true},
    GModelEntry{setting::trueTypeAsBitmaps, setting::jobSettingsGroup, kValue, 0, "TrueType as outlines", "GRenderDevice::setupJob", true},
    GModelEntry{setting::mediaType, setting::jobSettingsGroup, kString, kNone, "", "GRenderDevice::createPageStart (all or the first pages)", true},
    GModelEntry{setting::otherPagesMediaType, setting::jobSettingsGroup, kString, kNone, "", "GRenderDevice::createPageStart (the later pages)", true},
    GModelEntry{setting::differentFirstPage, setting::jobSettingsGroup, kValue, 0, "same source for every page", "GRenderDevice::createPageStart", true},
    GModelEntry{setting::paperSource, setting::jobSettingsGroup, kValue, 1, "Tray 1 for all pages, or for the first", "GRenderDevice::createPageStart, GPcl5e::sendPaperSource, GPaperSourceConstraint", true},
    GModelEntry{setting::otherPagesPaperSource, setting::jobSettingsGroup, kValue, 1, "Tray 1 for the other pages", "GRenderDevice::createPageStart, GFormToTrayConstraint", true},
    GModelEntry{setting::paperSizeUnit, setting::jobSettingsGroup, kValue, 0, "size texts follow the Windows measurement setting", "GPaperSizeFeature::sizeText, GCustomPaperFeature::unit", true},
    GModelEntry{setting::trayNoticeShown, setting::jobSettingsGroup, kValue, 1, "the notice of tray 18 is shown", "GPaperSourceWrapper", true},
    GModelEntry{setting::pageOrder, setting::jobSettingsGroup, kValue, 0, "pages in order", "GRenderDeviceNT::bitmapFromSurface (grey images)", true},
    GModelEntry{setting::autoConfigureAtSetup, setting::jobSettingsGroup, kValue, 1, "printer set-up asks the printer-registry agent", "GUISession::applyPrinterSetup", true},
    GModelEntry{setting::miniInstallerAtSetup, setting::jobSettingsGroup, kValue, 0, "no mini installer at set-up", "GUISession::applyPrinterSetup", true},
    GModelEntry{setting::watermarkGroup, setting::jobSettingsGroup, kGroup, kNone, "the named item (watermark) choice", "GRenderDevice::isNamedItemOn", false},
    GModelEntry{setting::watermarkMode, setting::watermarkGroup, kValue, 2, "off", "GRenderDevice::isNamedItemOn", true},
    GModelEntry{setting::watermarkSelection, setting::watermarkGroup, kString, kNone, "", "GRenderDevice::selectedNamedItem", true},
    GModelEntry{setting::watermarkNumber, setting::watermarkGroup, kValue, 0, "no watermark chosen, none built in", "GWatermarksAdaptor, GWMListFeature::setBuiltinNumber", true},
    GModelEntry{setting::watermarkShade, setting::watermarkGroup, kValue, 224, "very light shade", "GWMShadeLevelAdaptor", true},
    GModelEntry{setting::watermarkStyle, setting::watermarkGroup, kValue, 0, "regular font style", "GWMFontStyleAdaptor", true},
    GModelEntry{setting::watermarkAngleMode, setting::watermarkGroup, kValue, 1, "diagonal text", "GWMFontEscapementAdaptor", true},
    GModelEntry{setting::watermarkRed, setting::watermarkGroup, kValue, 224, "light grey: red", "GWMColorAdaptor", true},
    GModelEntry{setting::watermarkGreen, setting::watermarkGroup, kValue, 224, "light grey: green", "GWMColorAdaptor", true},
    GModelEntry{setting::watermarkBlue, setting::watermarkGroup, kValue, 224, "light grey: blue", "GWMColorAdaptor", true},
    GModelEntry{setting::watermarkFace, setting::watermarkGroup, kString, kNone, "Arial", "GWMFontAdaptor", true},
    GModelEntry{setting::watermarkCharSet, setting::watermarkGroup, kValue, 0, "", "GWMFontAdaptor", true},
    GModelEntry{setting::watermarkDrawFlag, setting::watermarkGroup, kValue, 0, "the watermark is drawn on the application's side", "GUISession::prepareWatermark", true},
    GModelEntry{setting::installableGroup, setting::defaultSettingsSourceGroup, kGroup, kNone, "the installable options", "GPrinterInstance::synchronizeSettings (source)", false},
    GModelEntry{setting::monochromeOnly, setting::installableGroup, kValue, 0, "", "GDIINFO ulNumColors", true},
    GModelEntry{setting::edgeToEdge, setting::installableGroup, kValue, 0, "", "GPcl5e::handleDocumentStart (edge to edge)", true},
    GModelEntry{setting::installedMemory, setting::installableGroup, kValue, kBaseMemory, "", "GPrinterInstance::synchronizeSettings (to the writer's 202)", true},
    GModelEntry{setting::printerMemory, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::outputDeviceInstalled, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::duplexUnitInstalled, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::manualDuplexAllowed, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::collationUnitInstalled, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::staplerInstalled, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::hardDiskInstalled, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (to 226)", true},
    GModelEntry{setting::fontDimmsInstalled, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::jobRetentionAvailable, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::largePaperAllowed, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings", true},
    GModelEntry{setting::outputAccessory, setting::installableGroup, kString, kNone, "", "GPrinterInstance::synchronizeSettings (accessories)", true},
    GModelEntry{setting::bundleNumber, setting::installableGroup, kValue, 0, "no bundle", "GBundlesAdaptor", true},
    GModelEntry{setting::inputAccessory, setting::installableGroup, kString, kNone, "", "GPrinterInstance::synchronizeSettings (accessories)", true},
    GModelEntry{setting::trayModelSourcesCode, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (accessories)", true},
    GModelEntry{setting::envelopeFeederInstalled, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (accessories)", true},
    GModelEntry{setting::optionalSourcesCode, setting::installableGroup, kValue, 0, "", "GPrinterInstance::synchronizeSettings (accessories)", true},
    GModelEntry{setting::accessoryPart, setting::installableGroup, kValue, 1, "the first part", "GPrinterInstance::synchronizeSettings (accessories)", true},
    GModelEntry{setting::ignoreCollation, setting::installableGroup, kValue, 0, "no mailbox", "GRenderDevice::distributeCopies", true},
    GModelEntry{setting::formsAsBins, setting::installableGroup, kValue, 0, "forms are not listed as bins", "GUISession::binNames, bins", true},
    GModelEntry{setting::formToTrayDatabase, setting::installableGroup, kFormToTray, kNone, "no form tied to a tray",
                "GUISession::binNames, bins, paperList; GRenderDeviceNT::isFormOffered", false},
    GModelEntry{setting::binderInstalled, setting::installableGroup, kValue, 0, "no binder", "GSettingsKeyAdaptor (physical/BinderUnit)", true},
    GModelEntry{setting::jobRetention, setting::installableGroup, kValue, 0, "job retention off", "GSettingsKeyAdaptor (physical/JobRetention)", true},
    GModelEntry{setting::downloadMemory, setting::installableGroup, kValue, 0, "no work space set", "GSettingsKeyAdaptor (physical/DriverWorkSpaceSetting)", true},
    GModelEntry{setting::printerOptionsGroup, setting::defaultSettingsSourceGroup, kGroup, kNone, "printer options", "GPrinterInstance::compactStoreFlag", false},
    GModelEntry{setting::compactSettingsStore, setting::printerOptionsGroup, kValue, 0, "the framework's form", "GPrinterInstance::compactStoreFlag", true},
    GModelEntry{setting::watermarkList, setting::printerOptionsGroup, kGroup, kNone, "the watermark list", "compact template (font selection)", false},
    GModelEntry{setting::defaultWatermarkShade, setting::printerOptionsGroup, kValue, 224, "light grey", "GUISession::buildDefaultWatermarks (shade)", false},
    GModelEntry{setting::settingsExchangeMember, setting::printerOptionsGroup, kValue, 1, "inside the settings exchange", "GUISession (printer events, sheets)", true},
    GModelEntry{setting::uiModuleList, setting::printerOptionsGroup, kGroup, kNone, "the sheet modules: \"pdui5\", \"GExtensionUIManager\"", "GCPSOSUI", false},
    GModelEntry{setting::modelName, setting::printerOptionsGroup, kDisplayString, kNone, "the model's name: \"PD Laser\"", "GAboutFeature::AboutBoxProc", true},
    GModelEntry{setting::modelNameSuffix, setting::printerOptionsGroup, kDisplayString, kNone, "the model's suffix: none, \" XL\" or \" PS\"",
                "GAboutFeature::AboutBoxProc", true},
    GModelEntry{setting::personalityDisplayName, setting::printerOptionsGroup, kDisplayString, kNone, "the personality: \"PCL 5e\", \"PCL XL\" or \"PostScript\"",
                "GAboutFeature::AboutBoxProc", true},
    GModelEntry{setting::extensionSectionGroup, setting::defaultSettingsSourceGroup, kGroup, kNone, "the extension section", "GPrinterInstanceNT::applySettingsTree", false},
    GModelEntry{setting::extensionList, setting::extensionSectionGroup, kGroup, kNone, "the installed extensions: only the placeholder entry (995 = 100)",
                "GExtensionManager::addExtension, removeExtension, documentStart", false},
    GModelEntry{setting::extensionDataGroup, setting::defaultSettingsSourceGroup, kGroup, kNone, "the extensions' private data", "GExtensionManager::addExtension", false},
    GModelEntry{setting::extensionDataList, setting::extensionDataGroup, kGroup, kNone, "the private data: only the placeholder entry (995 = 100)",
                "GExtensionManager::addExtension, removeExtension, documentStart", false},
    GModelEntry{setting::uiPrivateGroup, setting::defaultSettingsSourceGroup, kGroup, kNone, "the user interface's own group", "GPrinterInstanceNT::applySettingsTree", false},
    GModelEntry{setting::customPaperSizeList, setting::defaultSettingsSourceGroup, kGroup, kNone, "no custom paper sizes", "GPrinterInstanceNT::syncCustomSizes, compact template", false},
    GModelEntry{setting::lockedSettingsList, setting::defaultSettingsSourceGroup, kGroup, kNone, "no id listed", "GConstraint::isListed", true},
    // The writer's configuration.
    GModelEntry{setting::downloadMemory, setting::writerStage, kRange, kBaseMemory, "10 to 5040 by 10", "GPdl download budget", true},
    GModelEntry{setting::fontDimmsInstalled, setting::writerStage, kValue, 0, "", "GPrinterInstance::synchronizeSettings (target)", true},
    GModelEntry{setting::halftoneChoiceMap, setting::writerStage, kAssociations, kNone, "choices 0 to 3 to themselves", "lookupMappedValue (halftone)", true},
    GModelEntry{setting::colorMapChoiceMap, setting::writerStage, kAssociations, kNone, "choices 0 to 3 to themselves", "lookupMappedValue (colour map)", true},
    GModelEntry{setting::neutralGreysChoiceMap, setting::writerStage, kAssociations, kNone, "choices 0 to 3 to themselves", "lookupMappedValue (neutral greys)", true},
    GModelEntry{setting::edgeControlChoiceMap, setting::writerStage, kAssociations, kNone, "choices 0 to 3 to themselves", "lookupMappedValue (edge control)", true},
    GModelEntry{setting::srgbColorChoiceMap, setting::writerStage, kAssociations, kNone, "choices 0 to 3 to themselves", "lookupMappedValue (sRGB colour)", true},
    GModelEntry{setting::capabilitiesGroup, setting::writerStage, kConfiguration, kNone, "the writer's capability bits (136, as under 198)", "GPcl5e::loadCapabilities", true},
    GModelEntry{setting::ditherMatrixList, setting::writerStage, kConfiguration, kNone, "16 x 16 Bayer dither, thresholds 1 to 253, at 300, 600 and 1200 dpi",
                "GPcl5e::handleDocumentStart (findDitherMatrix), grey patterns", true},
    GModelEntry{setting::mediaSizeMap, setting::writerStage, kAssociations, kNone, "media id to the PCL page-size command and code", "GPcl5e::handlePageStart", true},
    GModelEntry{setting::pdlTrayMap, setting::writerStage, kMappings, kNone, "paper source 1, 2, 3 to PCL source 4, 1, 5", "GPcl5e::handlePageStart", true},
    GModelEntry{setting::mediaTypeMap, setting::writerStage, kAssociations, kNone, "PCL media types 0 to 4: Plain, Bond, Special, Glossy, Transparency",
                "GPcl5e::handlePageStart", true},
    // In the writer's configuration, where the writer binds it; the printer
    // instance reaches it through the printer stage's merged configuration.
    GModelEntry{setting::deviceFontLists, setting::writerStage, GDeviceFontListComposite::kClassNumber, kNone,
                "the resident fonts (list 415) with their selection strings, a printer-disk font, font names by "
                "mapping key and code tables by character set",
                "GPdl::bindDeviceFontList, GPrinterInstance::applyAddedFonts", true},
    // The PostScript writer's configuration, in the PostScript data file.
    GModelEntry{setting::deviceFontLists, setting::postScriptWriter, GDeviceFontListComposite::kClassNumber, kNone,
                "the standard PostScript fonts (list 424) by the faces they stand in for, and their code table",
                "GPostScript::findResidentFont, GPostScript::fontRecordTreatment", true},
    GModelEntry{setting::pdlTrayMap, setting::postScriptWriter, kAssociations, kNone, "paper source 1, 2, 3 to media position 0, 1, 2",
                "GPostScript::handlePageStart (/MediaPosition)", true},
    GModelEntry{setting::mediaSizeMap, setting::postScriptWriter, kAssociations, kNone,
                "media id to the page size and its code: codes from 0x4000 are custom sizes",
                "GPostScript::handlePageStart (custom-size orientation)", true},
    GModelEntry{setting::ditherMatrixList, setting::postScriptWriter, kConfiguration, kNone, "as the PCL 5e writer's",
                "GPostScript::handleDocumentStart (halftone matrix)", true},
    GModelEntry{setting::postScriptSizeRecoveryMap, setting::postScriptWriter, kAssociations, kNone,
                "choice 1 of setting 605: a missing page size prints on the nearest", "GPostScript::handleDocumentStart",
                true},
    GModelEntry{setting::postScriptCopyStackingMap, setting::postScriptWriter, kAssociations, kNone,
                "choice 1 of setting 608: copies stacked offset", "GPostScript::handleDocumentStart", true},
};
// clang-format on

}  // namespace

// Gives read access to all rows in the order they are written, for callers that walk the table
// instead of asking for one pair. The span refers to the constant array and copies nothing. The
// array lives as long as the program, so the span and pointers to its rows can be kept, and nobody
// has to free them.
std::span<const GModelEntry> modelTable() {
    return kTable;
}

// Finds the row for one setting in one place of the tree. The id alone does not identify a row:
// downloadMemory stands under paperHandlingGroup, installableGroup and writerStage, with different
// classes and defaults. The arguments run parent first, then id, while the rows are written id
// first, then parent. Both are DWORDs, so swapped arguments compile and simply find nothing or the
// wrong row.
const GModelEntry* modelEntry(DWORD parent, DWORD id) {
    // A plain scan from the top, so a second row with the same pair would never be returned and
    // edits to it would have no effect. A new row needs a pair that is not yet in use. As long as
    // the pairs are unique, the order of the rows does not affect the answer. The loop takes each
    // row by reference, because the address returned must be that of the row in the table and not
    // of a local copy.
    for (const GModelEntry& entry : kTable) {
        // Both halves must match. With the id alone, a request for duplex under documentState
        // would stop at the earlier row under quicksetItemList. The two happen to share the
        // default 0 today, but they are separate settings and can be changed apart.
        if (entry.parent == parent && entry.id == id)
            return &entry;
    }
    // Null is an ordinary answer. presetSetting depends on it to learn that a preset has no row of
    // its own and to go on to the next parent, and modelSetting passes it on as a null setting.
    // capabilitySet and qualityPreset read the result directly, so the rows they ask for must stay
    // in the table.
    return nullptr;
}

namespace {

/// The last index the printer-registry agent is asked for, per range; 0 for
/// a range of another kind.
SHORT agentIndexRangeEnd(DWORD id) {
    // The upper limits are kept here because a row has room for a default but not for limits. Each
    // number has to agree with the text of its row, such as "input trays 1 to 6", which is written
    // separately. The choice depends on the id only, so a range with one of these ids would have
    // the same limits under any parent.
    switch (id) {
    // With the default 1 from its row, the range modelSetting builds is 1, 2, 3, 4.
    case setting::paperHandlingDeviceRange: return 4;
    // The widest of the tray and bin ranges: six indexes, 1 to 6, starting at 1.
    case setting::inputTrayRange: return 6;
    case setting::outputBinRange: return 4;
    // Leaves two indexes, 1 and 2, with 1 as the default.
    case setting::storageDeviceRange: return 2;
    // The longest of the five ranges, with eight indexes from 1 to 8. It bounds the index and not
    // the number of names stored: the reportedMediaNames group that holds the names starts empty.
    case setting::reportedMediaNameRange: return 8;
    // Zero can never be a real end, because these ranges start at 1. The caller can thus use the
    // result directly as its condition: a number means an index range, zero means the id has to be
    // treated as something else.
    default: return 0;
    }
}

}  // namespace

// Turns a table row into a new setting object that carries the row's default and the id. Every
// call allocates a separate object, so the same row can feed several groups: the custom and middle
// presets both take presetCrispel from one row yet hold their own attribute. The parent serves
// only to find the row and is not stored in the object; the caller places it in the right group
// and so decides where it ends up. Only value, range and string rows give an object.
MPersistent* modelSetting(DWORD parent, DWORD id) {
    const GModelEntry* entry = modelEntry(parent, id);
    // An unknown pair gives null before the row is touched. addSettings passes the result on
    // without a test, so a mistyped parent shows up as a null member and not as an error at this
    // point.
    if (!entry)
        return nullptr;
    // Attributes hold a SHORT while the row holds a LONG, so a default must lie between -32768 and
    // 32767; a larger one would be cut without notice. The present defaults fit, for instance -4
    // for resolutionIndex, 5040 or less for memory and 11907 for middlePresetDescription. The
    // conversion runs for each class, but its result is used only for values and ranges, so the
    // marker in string and group rows does no harm.
    const auto value = static_cast<SHORT>(entry->value);
    // The class number in the row selects the object to build, which means that changing a row
    // from kValue to kRange changes the type its readers get. Readers that cast to the attribute
    // class have to be changed along with it.
    switch (entry->classNumber) {
    case kValue:
        // The default goes first and the id second. Both are numbers, so an exchange would compile
        // and give an attribute with the wrong id.
        return new GValueAttribute(value, id);
    // Range rows need limits that the row does not hold, so the branches below choose them by id,
    // from the special cases to the general one. The arguments are the lowest value, the highest
    // value, the step, the default and the id. The default has to lie within the limits and on a
    // step: scalingRange starts at 100 within 25 to 400, and watermarkFontSizeRange at 24 within 6
    // to 200.
    case kRange:
        // Copies run from 1 to 999, with 1 as the default. The lower limit excludes zero copies.
        if (id == setting::copiesRange)
            return new GRangeAttribute(1, 999, 1, value, id);
        // This range has to begin at 0, because 0 is a real choice, simplex, and also the default.
        // With the values 1 and 2 it offers three settings in all. It is the only range here that
        // includes zero.
        if (id == setting::duplexRange)
            return new GRangeAttribute(0, 2, 1, value, id);
        // Percentages from 25 to 400 in steps of 1. The default 100 leaves the page at its normal
        // size and matches the default of scalingPercent in the document state, which is a
        // separate row.
        if (id == setting::scalingRange)
            return new GRangeAttribute(25, 400, 1, value, id);
        // Sizes from 6 to 200 in steps of 1, with 24 as the default. The size is the only part of
        // the watermark described as a range; its other details are single values or strings under
        // watermarkGroup.
        if (id == setting::watermarkFontSizeRange)
            return new GRangeAttribute(6, 200, 1, value, id);
        // The function is asked once, and its answer serves both as the test and as the upper
        // limit. For inputTrayRange it returns 6 and the range becomes 1 to 6 with the default 1.
        // For downloadMemory it returns 0, the condition fails, and control goes on to the memory
        // range.
        if (const SHORT last = agentIndexRangeEnd(id))
            return new GRangeAttribute(1, last, 1, value, id);
        // The rest of the range rows end here, which at present means downloadMemory, under
        // paperHandlingGroup and under writerStage. Both get 10, 20, 30 and so on up to 5040,
        // which is 504 steps, and the default 560 is the 56th of them. A new range row whose id
        // has no branch above would receive these memory limits without any warning, so it needs a
        // branch of its own.
        return new GRangeAttribute(10, kLargestMemory, 10, value, id);
    case kString:
        // The row's text becomes the content of the attribute, wrapped in an RWCString. The number
        // computed above plays no part.
        return new GStringAttribute(RWCString(entry->text), id);
    // Groups, states, maps, capability sets and the stages themselves end here. They have members
    // or constructor arguments that a row cannot express, so their own building functions create
    // them. The null is the same as for an unknown pair, so a caller that must tell the two apart
    // has to ask modelEntry. An id of such a class must not be put in an addSettings list, where
    // the null would be added as a member.
    default:
        return nullptr;
    }
}
