// The printer stage's configuration and the default settings.
#include "model/printer_model.h"

#include "framework/core/iterator.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/margin_pool.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"

#include <initializer_list>

namespace {

// Both the size given to each GCapabilities and the bound of the loop that fills it. It must not
// exceed the 32 bits of a DWORD, because a shift by 32 or more is undefined.
constexpr DWORD kCapabilityBits = 32;
constexpr SHORT kMappedChoices = 4;
// The paper code documentState asks the media pool for. It equals the default the table holds for
// paperSize, so the default paper and the default code agree.
constexpr SHORT kLetter = 1;
// The one resolution used for the default paper and for the first entry of buildResolutions. The
// table's xResolution and yResolution hold 600 as separate numbers, so a change here has to be
// made there too.
constexpr WORD kModelSettingsResolution = 600;
constexpr SHORT kPlaceholderIndex = 100;
/// The modules that fill the property sheets: the library itself (the
/// PCL 5e one's name; `nameSheetModule` names another personality's) and
/// the pages of the device extensions.
constexpr const char* kUIModules[] = {"pdui5", "GExtensionUIManager"};

// Makes a fresh object for each id from its table entry and hands it to the group. The parent is
// only the table key and is not read from the group, so it must be passed correctly:
// downloadMemory gives a range at 560 under paperHandlingGroup but a plain value 0 under
// installableGroup. Each pair needs a value, range or string entry, since modelSetting returns
// null for the other classes and that null would be passed on.
void addSettings(MPersistent& group, DWORD parent, std::initializer_list<DWORD> ids) {
    for (const DWORD id : ids)
        group.add(modelSetting(parent, id));
}

// Expands the bit word of a table entry into a set with one flag per bit. The word 0x1810 of
// textCapabilities sets flags 4, 11 and 12, and a word of 0 yields a set with no flag, which is
// still added to the tree. The entry must exist, as its value is read without a test.
GCapabilities* capabilitySet(DWORD id) {
    auto* set = new GCapabilities(id, kCapabilityBits);
    const auto bits = static_cast<DWORD>(modelEntry(setting::capabilitiesGroup, id)->value);
    for (DWORD bit = 0; bit < kCapabilityBits; ++bit) {
        // The unsigned 1 lets the shift reach bit 31 without running into a sign bit.
        if (bits & (1u << bit))
            set->set(bit);
    }
    return set;
}

// Stands in for the table's 600 in the Best Quality preset only. The table has a single
// presetXResolution entry, which the other two presets read.
constexpr SHORT kBestResolution = 1200;

/// A preset's value: its own entry, else the middle preset's, else Best
/// Quality's, so that each preset lists only where it differs.
MPersistent* presetSetting(DWORD preset, DWORD id) {
    // The first parent with an entry wins, so the order is the rule. For the custom preset,
    // presetCrispel has no entry of its own and takes the middle preset's 4, while
    // presetScalePatterns is found only under Best Quality and gives 1. Best Quality itself is
    // tried first for its own preset, so its presetCrispel stays 0.
    for (const DWORD parent : {preset, setting::middleQualityPresetGroup, setting::bestQualityPresetGroup})
        if (modelEntry(parent, id))
            return modelSetting(parent, id);
    // Reached only for an id that none of the three parents lists. Each id qualityPreset asks for
    // has a Best Quality entry, and a new one needs the same.
    return nullptr;
}

// Builds one preset as a complete group, with inherited values copied in as new objects, so a
// reader never has to look in another preset. It serves three ids: Best Quality and the middle
// preset go into the stage configuration, the custom one into the document state.
MPersistent* qualityPreset(DWORD id) {
    auto* preset = new GAttributeComposite(id);
    for (const DWORD item : {setting::presetCrispel, setting::presetScalePatterns, setting::presetEdgeToEdge,
                             setting::presetCompactel, setting::presetRenderingMode, setting::presetTrueTypeAsBitmaps,
                             setting::presetTextAsBlack, setting::presetImageLightness})
        preset->add(presetSetting(id, item));
    auto* resolution = new GAttributeComposite(setting::presetResolutionGroup);
    // Only Best Quality leaves the table's number: it gets 1200, the middle and custom presets get
    // 600. The same number then goes into both directions, so the table's presetYResolution entry
    // does not influence the result.
    const SHORT dots =
        id == setting::bestQualityPresetGroup
            ? kBestResolution
            : static_cast<SHORT>(modelEntry(setting::presetResolutionGroup, setting::presetXResolution)->value);
    resolution->add(new GValueAttribute(dots, setting::presetXResolution));
    resolution->add(new GValueAttribute(dots, setting::presetYResolution));
    // The key is the resolution group and not the preset, so the three presets share one table
    // entry for this value.
    resolution->add(modelSetting(setting::presetResolutionGroup, setting::presetBitsPerPixel));
    preset->add(resolution);
    preset->add(presetSetting(id, setting::presetLineScreen));
    // The label and description numbers belong to the middle preset alone. They are added by their
    // own parent key and not through presetSetting, so the custom preset does not inherit them.
    if (id == setting::middleQualityPresetGroup)
        addSettings(*preset, setting::middleQualityPresetGroup,
                    {setting::middlePresetLabel, setting::middlePresetDescription});
    return preset;
}

// Builds the group of items that make up a Quick Set, each with its default from the
// quicksetItemList entries. Those entries are separate from the document and job defaults of the
// same ids, so a changed default must be entered in both places.
MPersistent* packageTemplate() {
    auto* package = new GAttributeComposite(setting::quicksetItemList);
    addSettings(*package, setting::quicksetItemList,
                {setting::quicksetName, setting::paperSize, setting::orientation, setting::copiesAsked, setting::duplex,
                 setting::mediaTypeCode});
    return package;
}

// Assembles the defaults that hold for a whole document. The language matters only for the media
// pool the paper is taken from; the other settings are the same for every language.
MPersistent* documentState(ModelLanguage language) {
    auto* state = new GState(setting::documentState);
    // A temporary pool, separate from the one buildPrinterConfiguration puts in the tree. It is
    // destroyed when this function returns, which is why the paper below has to be a copy.
    const std::unique_ptr<GMediaPool> pool(buildMediaPool(language));
    // The pool must hold Letter at 0 degrees and 600 by 600 dpi, because the result is used
    // without a test for null.
    GMedia* paper = pool->findMedia(kLetter, 0, kModelSettingsResolution, kModelSettingsResolution)->copy();
    // The copy has to be found as the document's paper, so it takes the id setting::media in place
    // of the one it had in the pool.
    paper->setObjectId(setting::media);
    state->add(paper);
    auto* resolution = new GAttributeComposite(setting::resolutionGroup);
    // The index -4 and the 600 by 600 dpi belong together: buildResolutions gives its 600 dpi
    // entry the same quality number. Changing one without the other would make the default name a
    // different resolution.
    addSettings(*resolution, setting::resolutionGroup,
                {setting::xResolution, setting::yResolution, setting::bitsPerPixel, setting::resolutionIndex,
                 setting::lineScreen});
    state->add(resolution);
    addSettings(
        *state, setting::documentState,
        {setting::orientation, setting::duplex, setting::printerCopies, setting::booklet, setting::bookletPaperSize,
         setting::bookletStacking, setting::colorMode, setting::colorMatching, setting::colorMatchingMethod,
         setting::colorMatchingIntent, setting::customPaperWidth, setting::customPaperLength});
    auto* layout = new GAttributeComposite(setting::pageLayoutGroup);
    addSettings(*layout, setting::pageLayoutGroup,
                {setting::pagesPerSheet, setting::nupBorders, setting::nupPageOrder});
    state->add(layout);
    addSettings(
        *state, setting::documentState,
        {setting::scalingPercent, setting::fitToPaper, setting::scaleToFit, setting::fitPaperSize,
         setting::emulateMargins, setting::symmetricMargins, setting::backCover, setting::mediaTypeCode,
         setting::duplexInvertsPageOrder, setting::pageOrder, setting::straightPaperPath, setting::formsOnPrinterDisk});
    // These settings are read by the PostScript writer, yet they are added for every language, so
    // the document state has the same items whichever writer is in use.
    addSettings(*state, setting::documentState,
                {setting::fontDownloadFormat, setting::deviceFontRestriction, setting::binaryProtocolOff,
                 setting::ctrlDBeforeHeader, setting::ctrlDAfterTrailer, setting::ascii85Images,
                 setting::postScriptErrorHandler});
    addSettings(*state, setting::documentState,
                {setting::outputBin, setting::crispel, setting::compactel, setting::saverix, setting::scalePatterns,
                 setting::staple, setting::imageLightness, setting::jobRetentionMode, setting::extraPjlText,
                 setting::backCoverTray, setting::photoMedia});
    // The custom preset is part of the default settings, unlike the two fixed presets, which
    // buildPrinterConfiguration adds to the configuration itself.
    state->add(qualityPreset(setting::customQualityPresetGroup));
    return state;
}

MPersistent* pageState() {
    auto* state = new GState(setting::pageState);
    addSettings(*state, setting::pageState, {setting::driverCopies});
    return state;
}

// Collects what applies to a job as a whole. Some ids also occur elsewhere with another parent,
// such as pageOrder in the document state and copiesAsked in the Quick Set items; each occurrence
// is an object of its own, and setting one does not change the other.
MPersistent* jobSettings() {
    auto* group = new GAttributeComposite(setting::jobSettingsGroup);
    addSettings(
        *group, setting::jobSettingsGroup,
        {setting::copiesAsked, setting::collate, setting::renderingMode, setting::textAsBlack,
         setting::trueTypeAsBitmaps, setting::mediaType, setting::otherPagesMediaType, setting::differentFirstPage,
         setting::pageOrder, setting::autoConfigureAtSetup, setting::miniInstallerAtSetup});
    addSettings(
        *group, setting::jobSettingsGroup,
        {setting::paperSource, setting::otherPagesPaperSource, setting::paperSizeUnit, setting::trayNoticeShown});
    // The watermark choice is a nested group with its own parent key. Its mode starts at 2, which
    // is off, while shade, style, angle, colour and face still get usable defaults for the moment
    // it is switched on.
    auto* namedItem = new GAttributeComposite(setting::watermarkGroup);
    addSettings(
        *namedItem, setting::watermarkGroup,
        {setting::watermarkMode, setting::watermarkSelection, setting::watermarkNumber, setting::watermarkDrawFlag,
         setting::watermarkShade, setting::watermarkStyle, setting::watermarkAngleMode, setting::watermarkRed,
         setting::watermarkGreen, setting::watermarkBlue, setting::watermarkFace, setting::watermarkCharSet});
    group->add(namedItem);
    return group;
}

// Describes the printer as delivered, with accessories absent. Several ids, among them
// manualDuplexAllowed, staplerInstalled and largePaperAllowed, also stand directly in the stage
// configuration: the entries here are the source that synchronizeSettings copies from, those there
// the target.
MPersistent* installableOptions() {
    auto* group = new GAttributeComposite(setting::installableGroup);
    addSettings(*group, setting::installableGroup,
                {setting::monochromeOnly,
                 setting::edgeToEdge,
                 setting::installedMemory,
                 setting::printerMemory,
                 setting::outputDeviceInstalled,
                 setting::duplexUnitInstalled,
                 setting::manualDuplexAllowed,
                 setting::collationUnitInstalled,
                 setting::staplerInstalled,
                 setting::hardDiskInstalled,
                 setting::fontDimmsInstalled,
                 setting::jobRetentionAvailable,
                 setting::largePaperAllowed,
                 setting::outputAccessory,
                 setting::inputAccessory,
                 setting::trayModelSourcesCode,
                 setting::envelopeFeederInstalled,
                 setting::optionalSourcesCode,
                 setting::accessoryPart,
                 setting::ignoreCollation,
                 setting::formsAsBins,
                 setting::binderInstalled,
                 setting::jobRetention,
                 setting::downloadMemory,
                 setting::bundleNumber});
    // No form is tied to a tray: every form is offered, through every tray.
    group->add(new GFormToTrayDatabase(setting::formToTrayDatabase));
    return group;
}

/// An extension list that counts as empty: its only entry has index 100.
MPersistent* placeholderList(DWORD id) {
    // The entry has id 0 and is told apart by the extensionIndex value inside it, so two levels
    // are needed: the list holds the entry, the entry holds the index.
    auto* placeholder = new GAttributeComposite(0);
    placeholder->add(new GValueAttribute(kPlaceholderIndex, setting::extensionIndex));
    auto* list = new GAttributeComposite(id);
    list->add(placeholder);
    return list;
}

// Wraps the placeholder list in its outer group. The result is group, list, entry, index, the same
// shape for the extension section and for the extensions' private data.
MPersistent* extensionGroup(DWORD id, DWORD listId) {
    auto* group = new GAttributeComposite(id);
    group->add(placeholderList(listId));
    return group;
}

MPersistent* printerOptions() {
    auto* group = new GAttributeComposite(setting::printerOptionsGroup);
    addSettings(*group, setting::printerOptionsGroup,
                {setting::compactSettingsStore, setting::defaultWatermarkShade, setting::settingsExchangeMember});
    group->add(new GAttributeComposite(setting::watermarkList));
    // The order of the names counts: nameSheetModule rewrites the first entry, so the library's
    // own module has to stay ahead of the extension manager.
    auto* modules = new GAttributeComposite(setting::uiModuleList);
    for (const char* module : kUIModules)
        modules->add(new GStringAttribute(module, 0));
    group->add(modules);
    return group;
}

// Where the printer's memory is short of repeating a page itself, by the
// media type's code: heavy paper is printed slowly from a page the printer
// cannot hold twice, so the driver sends each copy.
MAssociationList* buildMemoryTable() {
    constexpr SHORT kPlain = 1;
    constexpr SHORT kHeavy = 17;
    // Each association pairs a media type code with a memory word. The default mediaTypeCode is 1,
    // so a default job meets the HIGH entry; code 17 meets LOW.
    auto* table = new MAssociationList(setting::mediaCodeMap);
    table->add(new MPersistentAssociation(new GValueAttribute(kPlain, 0), new GSelectionString("HIGH", 0, 0), 0));
    table->add(new MPersistentAssociation(new GValueAttribute(kHeavy, 0), new GSelectionString("LOW", 1, 0), 0));
    return table;
}

}  // namespace

// Builds the whole configuration tree and returns it to the caller. The order of the additions is
// part of the result, because some ids occur more than once in the tree and a search by id can
// meet the earlier one first. Items that must win over the default settings are added before
// buildSettingsGroup, items that must not hide them after it.
GConfiguration* buildPrinterConfiguration(ModelLanguage language) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    configuration->add(buildCapabilities());
    configuration->add(buildMediaPool(language));
    // Only the PCL 5e configuration carries the margin pool for custom sizes; the other languages
    // get none.
    if (language == ModelLanguage::kPcl5e)
        configuration->add(buildMarginPool());
    configuration->add(buildOfferedForms());
    configuration->add(buildPaperHandling());
    // manualDuplexAllowed, staplerInstalled and largePaperAllowed recur inside the default
    // settings as installable options. They are added here, before that group, so that the copies
    // synchronizeSettings updates are the ones found.
    addSettings(*configuration, setting::stageConfiguration,
                {setting::copiesRange, setting::manualDuplexAllowed, setting::staplerInstalled,
                 setting::largePaperAllowed, setting::deviceColorKind, setting::manualDuplexHeaderFlag});
    addSettings(*configuration, setting::stageConfiguration, {setting::pageTabCount});
    configuration->add(buildDuplexPapers());
    configuration->add(packageTemplate());
    addSettings(*configuration, setting::stageConfiguration, {setting::uiResourceFile, setting::dimmFontDataFile});
    configuration->add(new MAssociationList(setting::printerDataSettingsMap));
    addSettings(*configuration, setting::stageConfiguration,
                {setting::doubleByteCodePage, setting::extensionsInstallable});
    configuration->add(new GAttributeComposite(setting::bundleList));
    // The dividing point of the order: what comes before takes precedence over equal ids in this
    // group, what comes after gives way to them.
    configuration->add(buildSettingsGroup(language));
    configuration->add(new MAssociationList(setting::sourceNameMap));
    configuration->add(buildMemoryTable());
    addSettings(*configuration, setting::stageConfiguration, {setting::duplexRange});
    configuration->add(buildOrientations());
    // Its entries reuse the ids xResolution, yResolution and bitsPerPixel. Placed before the
    // default settings, they would hide the job's own resolution from a search by id.
    configuration->add(buildResolutions());
    addSettings(
        *configuration, setting::stageConfiguration,
        {setting::colorOffered, setting::rotatedOrientationPreference, setting::duplexShiftOnly, setting::scalingRange,
         setting::watermarkFontSizeRange, setting::fontDimmsSupported, setting::fontDimmControlsUsable});
    configuration->add(buildTrayOrder());
    configuration->add(buildTrayPapers());
    configuration->add(new GAttributeComposite(setting::presetQuicksetList));
    configuration->add(qualityPreset(setting::bestQualityPresetGroup));
    configuration->add(qualityPreset(setting::middleQualityPresetGroup));
    addSettings(*configuration, setting::stageConfiguration,
                {setting::renderingModeOffered, setting::presetsHoldScreen, setting::compactelOffered,
                 setting::lighterImagesNeedLineScreen});
    return configuration;
}

// Puts the eight capability sets in a configuration of their own. A new set needs both an id in
// this list and a table entry under capabilitiesGroup, because capabilitySet reads that entry
// untested.
MPersistent* buildCapabilities() {
    auto* group = new GConfiguration(setting::capabilitiesGroup);
    for (const DWORD id :
         {setting::commonTextCapabilities, setting::textCapabilities, setting::bitmapTextCapabilities,
          setting::extDeviceCapabilities, setting::pageScalingCapabilities, setting::writerCapabilities,
          setting::formStorageCapabilities, setting::documentCapabilities})
        group->add(capabilitySet(id));
    return group;
}

MPersistent* buildPaperHandling() {
    auto* group = new GAttributeComposite(setting::paperHandlingGroup);
    addSettings(*group, setting::paperHandlingGroup,
                {setting::reportedModelName, setting::autoConfigurationStatus, setting::downloadMemory,
                 setting::printerMemorySize, setting::outputDeviceReported, setting::duplexUnitAvailable,
                 setting::printerCollation, setting::trayCapacityReported, setting::hardDiskCount,
                 setting::jobRetentionAvailable, setting::paperHandlingDeviceRange, setting::inputTrayRange,
                 setting::outputBinRange, setting::storageDeviceRange, setting::reportedMediaNameRange});
    // The model names are plain strings with id 0, so they are compared by text and not looked up
    // by id.
    auto* models = new GAttributeComposite(setting::supportedModelList);
    for (const char* model : {"PD Laser", "PD Laser XL", "PD Laser PS"})
        models->add(new GStringAttribute(model, 0));
    group->add(models);
    group->add(new GAttributeComposite(setting::reportedMediaNames));
    group->add(buildPaperHandlingPool());
    return group;
}

// Replaces the name in the first entry of the module list and leaves the later entries alone, so
// the extension manager stays in place. It relies on printerOptions putting the library first.
// Nothing changes when the list is absent, is empty or starts with an entry that is not a string.
void nameSheetModule(GConfiguration& configuration, const char* module) {
    MPersistent* modules = configuration.findById(setting::uiModuleList);
    const auto entries = modules ? modules->createIterator() : nullptr;
    if (entries && entries->advance())
        if (auto* own = dynamic_cast<GStringAttribute*>(entries->current()))
            own->setValue(module);
}

// Gathers the defaults in one group under the stage configuration. The language is passed to the
// document state only.
MPersistent* buildSettingsGroup(ModelLanguage language) {
    auto* group = new GAttributeComposite(setting::defaultSettingsSourceGroup);
    group->add(documentState(language));
    group->add(pageState());
    group->add(jobSettings());
    group->add(installableOptions());
    group->add(printerOptions());
    group->add(extensionGroup(setting::extensionSectionGroup, setting::extensionList));
    group->add(extensionGroup(setting::extensionDataGroup, setting::extensionDataList));
    // These three groups start empty but are present, so that a lookup finds a container to read
    // or fill.
    for (const DWORD id : {setting::uiPrivateGroup, setting::customPaperSizeList, setting::lockedSettingsList})
        group->add(new GAttributeComposite(id));
    return group;
}

// The angles carry id 0 and are recognised by their value.
MPersistent* buildOrientations() {
    auto* list = new GAttributeComposite(setting::orientationList);
    for (const SHORT angle : {0, 90, 180, 270})
        list->add(new GValueAttribute(angle, 0));
    return list;
}

// The media pool's resolution first, so that the highest print quality
// (-4) keeps meaning it; the DEVMODE's qualities -3 and -2 name the others.
MPersistent* buildResolutions() {
    auto* list = new GAttributeComposite(setting::resolutionList);
    SHORT quality = -4;
    // The position decides the quality number: 600 dpi gets -4, 1200 gets -3 and 300 gets -2.
    // Reordering the list or inserting a resolution before the end renumbers those after it.
    for (const SHORT dots : {SHORT{kModelSettingsResolution}, SHORT{1200}, SHORT{300}}) {
        auto* entry = new GAttributeComposite(0);
        entry->add(new GValueAttribute(dots, setting::xResolution));
        entry->add(new GValueAttribute(dots, setting::yResolution));
        entry->add(new GValueAttribute(1, setting::bitsPerPixel));
        // The number is used first and raised afterwards, so the first entry keeps -4.
        entry->add(new GValueAttribute(quality++, setting::resolutionIndex));
        entry->add(new GValueAttribute(0, setting::lineScreen));
        list->add(entry);
    }
    return list;
}

// The device maps each colour-rendering choice to itself.
MPersistent* buildMappingTable(DWORD id) {
    auto* table = new MAssociationList(id);
    // Gives the pairs 0 to 0, 1 to 1, 2 to 2 and 3 to 3. A choice of 4 or more has no entry.
    for (SHORT choice = 0; choice < kMappedChoices; ++choice)
        table->insert(new MPersistentAssociation(new GValueAttribute(choice, 0), new GValueAttribute(choice, 0), 0));
    return table;
}
