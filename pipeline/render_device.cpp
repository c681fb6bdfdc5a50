/*
 * Turns the job's settings into commands and sends them through the chain of stages that starts at
 * the printer peripheral. setupJob reads the settings into flags; the create functions then gather
 * deep copies of settings into states for the document and page commands. A page start waits until
 * the first drawing command, so its media, paper source and scale are worked out just before
 * output. Sent commands meet in sendCommand, where the first failing status puts the device in an
 * error state that later commands answer. Path and clip escapes keep their own stacks, which
 * setupJob empties.
 */
#include "pipeline/render_device.h"

#include "fonts/download_table.h"
#include "fonts/resource_dictionary.h"
#include "framework/core/composite.h"
#include "framework/device/custom_media.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/driver_server.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/binary_data.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "framework/services/grey_conversion.h"
#include "framework/services/os_factory.h"
#include "graphics/clip.h"
#include "graphics/path_graphic.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/pdl.h"
#include "pipeline/peripheral.h"
#include "pipeline/state_commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace {

// Class number that processThroughChain looks for in what the chain hands back; objects of this
// class are cast to GErrorCommand there.
constexpr RWClassID kErrorClass = 714;


// These bits are tested against flags(). The first two choose a rendering mode when the job asks
// for none, the next two demand a writer capability, and the last takes part in the layout
// decision of readDriverLayout.
constexpr DWORD kFullRasterWord = 0x200000;
constexpr DWORD kGraphicsRasterWord = 0x400000;
constexpr DWORD kNeedsVectorTextWord = 0x4000000;
constexpr DWORD kNeedsVectorGraphicsWord = 0x8000000;
constexpr DWORD kLayoutWord = 0x20000;

// Ids that copyJobAccounting carries from one device's document settings to another's.
constexpr DWORD kJobAccountingIds[] = {setting::accountingUserName,        setting::accountingComputerName,
                                       setting::accountingDomainName,      setting::accountingOsInfo,
                                       setting::accountingApplicationInfo, setting::accountingProgramFile};
constexpr DWORD kJobFeatureIds[] = {setting::trueTypeAsBitmaps, setting::colorMode, setting::imageCompression,
                                    setting::imageMode};
// Copied only when the job has colour-control choices (the second).
constexpr DWORD kColorControlIds[] = {setting::colorControlMode, setting::colorControl, setting::defaultColorControl,
                                      setting::raisedColorControl};
// Added to the document state only for a PostScript writer.
constexpr DWORD kPostScriptIds[] = {setting::renderingSetupOff,     setting::screenAngle,
                                    setting::screenFrequency,       setting::fontDownloadFormat,
                                    setting::deviceFontRestriction, setting::postScriptSizeRecovery,
                                    setting::postScriptCopyStacking};
// These live in the document group but go into each page state. addPageMedia then takes the paper
// size out again and puts the media in its place.
constexpr DWORD kPageCopyIds[] = {setting::orientation, setting::paperSize, setting::resolutionGroup, setting::duplex};

/// The 16-bit value of a value or range setting.
std::optional<SHORT> renderDeviceShortOf(const MPersistent* item) {
    // A missing item and one of another class both give no value, so callers can compare directly:
    // an empty optional == 1 is false, and value_or supplies a default.
    if (!item)
        return std::nullopt;
    if (item->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(item)->value();
    if (item->isKindOf(GRangeAttribute::kClassNumber))
        return static_cast<const GRangeAttribute*>(item)->value();
    return std::nullopt;
}

// Accepts a null group, which lets callers pass the result of settingsGroup unchecked.
std::optional<SHORT> shortIn(const MPersistent* group, DWORD id) {
    return group ? renderDeviceShortOf(group->findById(id)) : std::nullopt;
}

/// Sets a value or range setting; a missing one is left missing.
void setShort(MPersistent* item, SHORT value) {
    if (!item)
        return;
    if (item->isKindOf(GValueAttribute::kClassNumber))
        static_cast<GValueAttribute*>(item)->setValue(value);
    else if (item->isKindOf(GRangeAttribute::kClassNumber))
        static_cast<GRangeAttribute*>(item)->setValue(value);
}

// Does nothing when the group or the item is missing; it does not create the setting.
void setShortIn(MPersistent* group, DWORD id, SHORT value) {
    if (group)
        setShort(group->findById(id), value);
}

/// Adds a deep copy of item `id` of `group` to `state` when it is there.
void addCopyOf(GState& state, const MPersistent* group, DWORD id) {
    // The copy keeps later changes to the state away from the settings. A null group counts as a
    // missing item.
    if (const MPersistent* item = group ? group->findById(id) : nullptr)
        state.add(item->deepCopy());
}

/// A new state numbered `id` holding deep copies of `group`'s children.
std::unique_ptr<GState> stateFrom(const MPersistent* group, DWORD id) {
    // A null group still gives a valid, empty state, so callers may dereference the result without
    // a check.
    auto state = std::make_unique<GState>(id);
    if (!group)
        return state;
    const auto children = group->createIterator();
    while (children->advance())
        state->add(children->current()->deepCopy());
    return state;
}

/// The bytes a setting carries: a string's characters or binary data.
std::span<const BYTE> bytesOf(const MPersistent* item) {
    // The span points into the item itself and is good only as long as the item lives and is not
    // changed. The string's length is used, so no terminator is included.
    if (item && item->isKindOf(GStringAttribute::kClassNumber)) {
        const RWCString& text = static_cast<const GStringAttribute*>(item)->value();
        return {reinterpret_cast<const BYTE*>(text.data()), text.length()};
    }
    if (item && item->isKindOf(GBinaryData::kClassNumber)) {
        const auto* data = static_cast<const GBinaryData*>(item);
        // Binary data without a buffer gives length 0, whatever length it reports, so size checks
        // on the span reject it.
        return {data->data(), data->data() ? data->length() : 0};
    }
    return {};
}

// A missing root, group or set, or a set of another class, reads as the capability not being
// there.
bool hasCapability(const MPersistent* root, DWORD setId, DWORD bit) {
    const MPersistent* group = root ? root->findById(setting::capabilitiesGroup) : nullptr;
    const MPersistent* set = group ? group->findById(setId) : nullptr;
    return set && set->isKindOf(GCapabilities::kClassNumber) && static_cast<const GCapabilities*>(set)->isSet(bit);
}

// Null tells the caller that the configuration has no such set, which hasCapability cannot tell
// apart from a bit that is not set.
const GCapabilities* capabilitySet(const MPersistent* root, DWORD setId) {
    const MPersistent* group = root ? root->findById(setting::capabilitiesGroup) : nullptr;
    const MPersistent* set = group ? group->findById(setId) : nullptr;
    return set && set->isKindOf(GCapabilities::kClassNumber) ? static_cast<const GCapabilities*>(set) : nullptr;
}

/// Port names of printers that answer back: LPT, USB and DOT4, upper case.
bool isBidirectionalPort(const std::u16string& port) {
    // The comparison is by prefix and case-sensitive: u"LPT1:" matches, u"FILE:" does not, and
    // neither would u"usb001".
    return port.starts_with(u"LPT") || port.starts_with(u"USB") || port.starts_with(u"DOT4");
}

/// The writer found in the chain as the writer class it is: its kind is
/// checked by class number, which costs far less on every drawing call than a
/// cast that compares type names.
const GPdl* asWriter(const MPersistent* object) {
    return object && object->isKindOf(GPdl::kClassNumber) ? static_cast<const GPdl*>(object) : nullptr;
}

}  // namespace

// The platform makes the dictionary that keeps its font bookkeeping in step;
// a platform without one (the user-interface modules) gets the plain one.
GRenderDevice::GRenderDevice()
    : fDownloadTable(std::make_unique<GDownloadTable>(this)), fGreyConversion(greyFixed) {
    GOSFactory* factory = GOSFactory::instance();
    fResources.reset(factory ? factory->createResourceDictionary(this) : nullptr);
    if (!fResources)
        fResources = std::make_unique<GResourceDictionary>(this);
}

GRenderDevice::~GRenderDevice() = default;

// ---- settings ----

MPersistent* GRenderDevice::settingsGroup(DWORD id) const {
    // The root of the settings may itself be the group asked for, so its own id is compared before
    // its contents are searched. Null means no settings or no such group.
    MPersistent* settings = documentSettings();
    if (!settings)
        return nullptr;
    return settings->objectId() == id ? settings : settings->findById(id);
}

// Searches from the root of the document settings rather than inside one named group.
MPersistent* GRenderDevice::jobSetting(DWORD id) const {
    MPersistent* settings = documentSettings();
    return settings ? settings->findById(id) : nullptr;
}

// The class number is checked before the cast; null means there is no chain to send to, and
// callers handle that case.
GPeripheral* GRenderDevice::rootStage() const {
    MPersistent* stage = printerPeripheral();
    return stage && stage->isKindOf(GPeripheral::kClassNumber) ? static_cast<GPeripheral*>(stage) : nullptr;
}

// ---- job set-up ----

// The job reads the document settings the platform layer gave the instance;
// without any (a device opened for a job without a DEVMODE) the instance's
// defaults serve.
void GRenderDevice::setupJob() {
    // Must come first, since the readers below take their values from these settings.
    if (!documentSettings())
        setDocumentSettings(createDocumentSettings().release());
    // Clears the error state and first error of an earlier job; otherwise sendCommand would go on
    // refusing commands.
    fDeviceState = kNormalState;
    fFirstError = 0;
    fDocumentPending = fDocumentStarted = 0;
    fPageOpen = fPageStartPending = 0;
    fPageCounter = 0;
    fScaledPage = 0;
    fCurrentLine = fDefaultLine;
    // The group may be null here. shortIn then gives no value and the comparison with 1 leaves the
    // flag off.
    MPersistent* job = settingsGroup(setting::jobSettingsGroup);
    fTextForcedBlack = shortIn(job, setting::textAsBlack) == 1;
    fTrueTypeAsBitmaps = renderDeviceShortOf(jobSetting(setting::trueTypeAsBitmaps)) == 1;
    const MPersistent* writer = pdlWriter();
    // The writer's class and the PostScript flag have to be set before readDriverLayout, which
    // uses the flag.
    fWriterClass = writer ? writer->isA() : writerclass::kPdl;
    fPostScriptWriter = writer && writer->isKindOf(setting::postScriptWriter);
    // The order matters for two of these: readPageScaling picks its capability bit by
    // fRenderingMode, so the mode has to be final by then.
    readPassThrough();
    readRenderingMode();
    readPageScaling();
    readDriverLayout();
    // A clip of the path escapes belongs to the job that set it.
    fPathGroups.clear();
    fCollectedPath.reset();
    fCurrentClip.reset();
    fClipRecords.clear();
    // The cached document state was built from the previous job's settings, so page scaling must
    // build a new one.
    fDocumentStateCache.reset();
}

// Decides whether pass-through is on and rewrites the protocol settings to match. For other
// writers, or without a pass-through setting, the mode stays 0 and the protocol settings are left
// alone.
void GRenderDevice::readPassThrough() {
    fPassThroughMode = 0;
    const MPersistent* writer = pdlWriter();
    const auto mode = renderDeviceShortOf(jobSetting(setting::passThroughMode));
    if (!writer || !writer->isKindOf(writerclass::kLynxel) || !mode)
        return;
    GOSFactory* factory = GOSFactory::instance();
    const DWORD allowed = factory ? factory->printerDataNumber(this, u"PassThrough", 255) : 255;
    // Mode 0 needs the stored number to be exactly 1; other modes accept any non-zero number. With
    // 255, mode 0 gives off and mode 1 gives on; with 1 both give on; with 0 both give off.
    fPassThroughMode = *mode == 0 ? allowed == 1 : allowed != 0;
    MPersistent* language = jobSetting(setting::protocolClass);
    const auto current = renderDeviceShortOf(language);
    // Pass-through with a protocol class up to 3 selects class 3, revision 0 and the matching
    // personality name. Everything else, including a missing or higher class, selects class 2,
    // revision 1 and leaves the name as it is.
    if (fPassThroughMode && current && *current <= 3) {
        setShort(language, 3);
        setShort(jobSetting(setting::protocolRevision), 0);
        if (MPersistent* name = jobSetting(setting::personalityName);
            name && name->isKindOf(GStringAttribute::kClassNumber))
            static_cast<GStringAttribute*>(name)->setValue("PCL XL");
    } else {
        setShort(language, 2);
        setShort(jobSetting(setting::protocolRevision), 1);
    }
}

// A job's own choice wins when it lies between kVectorMode and kFullRasterMode. Otherwise the
// device flags decide, full raster before graphics raster, so a word of 0x600000 gives full
// raster.
void GRenderDevice::readRenderingMode() {
    const auto asked = shortIn(settingsGroup(setting::jobSettingsGroup), setting::renderingMode);
    const DWORD word = flags();
    if (asked && *asked >= kVectorMode && *asked <= kFullRasterMode)
        fRenderingMode = static_cast<WORD>(*asked);
    else
        fRenderingMode = (word & kFullRasterWord)       ? kFullRasterMode
                         : (word & kGraphicsRasterWord) ? kGraphicsRasterMode
                                                        : kVectorMode;
    if (fRenderingMode == kFullRasterMode)
        return;
    const MPersistent* root = configuration();
    // The flags can demand a writer capability for text (bit 1) or for graphics (bit 2). If a
    // demanded one is missing, even a mode the job asked for gives way to full raster.
    if (((word & kNeedsVectorTextWord) && !hasCapability(root, setting::writerCapabilities, 1)) ||
        ((word & kNeedsVectorGraphicsWord) && !hasCapability(root, setting::writerCapabilities, 2)))
        fRenderingMode = kFullRasterMode;
}

// Scaling needs three things: a capability set in the configuration, no refusal for the current
// rendering mode, and a root stage that reports a page scale.
void GRenderDevice::readPageScaling() {
    fPageScaleEnabled = 0;
    const GCapabilities* scaling = capabilitySet(configuration(), setting::pageScalingCapabilities);
    if (!scaling)
        return;
    // Here a set bit means refusal: bit 1 is read in vector mode, bit 4 in the raster modes.
    const bool refused = fRenderingMode == kVectorMode ? scaling->isSet(1) : scaling->isSet(4);
    GPeripheral* root = rootStage();
    fPageScaleEnabled = !refused && root && root->hasPageScale() == 1;
}

void GRenderDevice::readDriverLayout() {
    // The pages-per-sheet setting is looked at only when booklet is 0 or missing, so either one
    // being non-zero counts as a layout.
    auto booklet = renderDeviceShortOf(jobSetting(setting::booklet)).value_or(0);
    if (booklet == 0)
        booklet = shortIn(settingsGroup(setting::pageLayoutGroup), setting::pagesPerSheet).value_or(0);
    // When this is on, collectDocumentAttributes turns booklet off in the state it builds, while
    // the settings keep their value.
    fDriverLayoutOff = (flags() & kLayoutWord) && fPostScriptWriter && booklet != 0;
}

void GRenderDevice::selectGrayConversion(int type) {
    const MPersistent* root = configuration();
    const MPersistent* group = root ? root->findById(setting::greyConversionGroup) : nullptr;
    // The fixed conversion is set first, so an unknown type, a missing group or data that is too
    // short falls back to it.
    fGreyConversion = greyFixed;
    if (!group)
        return;
    if (type == 2) {
        // At least 4 bytes are needed and only the first 4 are used; the tables below need 1280 in
        // the same way. The size check has to precede first<N>(), whose behaviour is undefined on
        // a shorter span.
        const auto weights = bytesOf(group->findById(setting::greyWeights));
        if (weights.size() >= 4) {
            setGreyWeights(weights.first<4>());
            fGreyConversion = greyWeighted;
        }
    } else if (type == 1) {
        const auto tables = bytesOf(group->findById(setting::greyTables));
        if (tables.size() >= 1280) {
            loadGreyTables(tables.first<1280>());
            fGreyConversion = greyFromTables;
        }
    }
}

// ---- copies ----

SHORT GRenderDevice::setCopies(SHORT requested, SHORT& granted) {
    // Worked out in LONG so that the comparisons do not depend on the type the range's maximum
    // has.
    LONG count = std::max<LONG>(requested, 1);
    const MPersistent* root = configuration();
    if (const MPersistent* range = root ? root->findById(setting::copiesRange) : nullptr;
        range && range->isKindOf(GRangeAttribute::kClassNumber))
        count = std::min<LONG>(count, static_cast<const GRangeAttribute*>(range)->maximum());
    // A damaged range never grants fewer than one copy.
    granted = static_cast<SHORT>(std::max<LONG>(count, 1));
    MPersistent* job = settingsGroup(setting::jobSettingsGroup);
    MPersistent* copies = job ? job->findById(setting::copiesAsked) : nullptr;
    const SHORT previous = renderDeviceShortOf(copies).value_or(0);
    setShort(copies, granted);
    distributeCopies(job, settingsGroup(setting::documentSettingsGroup), settingsGroup(setting::pageSettingsGroup),
                     settingsGroup(setting::installableGroup));
    return previous;
}

// Decides who repeats the pages. The printer does so only with a collation unit installed and
// either collation asked for or the printer told to ignore it; in other cases the driver does. For
// 5 copies the pair printerCopies and driverCopies is 5 and 1, or 1 and 5, so their product stays
// the count.
void GRenderDevice::distributeCopies(MPersistent* group364, MPersistent* group362, MPersistent* group363,
                                     MPersistent* group365) {
    const MPersistent* copies = group364 ? group364->findById(setting::copiesAsked) : nullptr;
    if (!copies || !group362)
        return;
    group362->add(copies->deepCopy());
    const SHORT count = renderDeviceShortOf(copies).value_or(1);
    const bool printerCopies =
        shortIn(group365, setting::collationUnitInstalled) == 1 &&
        (shortIn(group364, setting::collate) == 1 || shortIn(group365, setting::ignoreCollation) == 1);
    setShortIn(group362, setting::printerCopies, printerCopies ? count : 1);
    setShortIn(group363, setting::driverCopies, printerCopies ? 1 : count);
}

// Values the source lacks are skipped, so the target keeps its own for those ids.
void GRenderDevice::copyJobAccounting(GRenderDevice& from, GRenderDevice& to) {
    MPersistent* source = from.settingsGroup(setting::documentSettingsGroup);
    MPersistent* target = to.settingsGroup(setting::documentSettingsGroup);
    if (!source || !target)
        return;
    for (DWORD id : kJobAccountingIds) {
        if (const MPersistent* item = source->findById(id)) {
            // An id the target does not have yet cannot be replaced, so a copy is added instead.
            if (!target->replaceById(id, item))
                target->add(item->deepCopy());
        }
    }
}

// ---- document and page states ----

std::unique_ptr<GState> GRenderDevice::collectDocumentAttributes() {
    MPersistent* job = settingsGroup(setting::jobSettingsGroup);
    MPersistent* document = settingsGroup(setting::documentSettingsGroup);
    // Has to run before stateFrom copies the document group, or the state would carry the copy
    // counts of an earlier split.
    distributeCopies(job, document, settingsGroup(setting::pageSettingsGroup),
                     settingsGroup(setting::installableGroup));
    std::unique_ptr<GState> state = stateFrom(document, setting::documentState);
    addCopyOf(*state, documentSettings(), setting::edgeToEdge);
    // The port name is turned into a number for the stages: u"LPT1:" gives 1, u"FILE:" gives 3.
    state->add(new GValueAttribute(isBidirectionalPort(portName()) ? 1 : 3, setting::portKind));
    addPageMedia(*state);
    // Fitting needs a target media. If none can be made from the paper size, fitting is switched
    // off in this state only; the job's settings are separate copies and keep their value.
    if (renderDeviceShortOf(state->findById(setting::fitToPaper)) == 1 &&
        !addMediaFor(*state, setting::fitPaperSize, setting::fitMedia))
        setShortIn(state.get(), setting::fitToPaper, 0);
    if (const auto booklet = renderDeviceShortOf(state->findById(setting::booklet)); booklet == 1 || booklet == 2) {
        // addMediaFor stands first so that the paper size id is taken out of the state even when
        // the layout is off. With the operands swapped, the bare id would stay behind in that
        // case.
        if (!addMediaFor(*state, setting::bookletPaperSize, setting::bookletMedia) || fDriverLayoutOff)
            setShortIn(state.get(), setting::booklet, 0);
    }
    for (DWORD id : kJobFeatureIds)
        addCopyOf(*state, job, id);
    if (job && job->findById(setting::colorControl)) {
        for (DWORD id : kColorControlIds)
            addCopyOf(*state, job, id);
    }
    if (const MPersistent* grey = jobSetting(setting::imageLightness)) {
        // A copy of the setting travels with the state, and the same value picks this device's
        // conversion: 22 asks for the tables, other values for the fixed one. Without the setting
        // the conversion is left as it was.
        state->add(grey->deepCopy());
        selectGrayConversion(renderDeviceShortOf(grey) == 22 ? 1 : 0);
        addCopyOf(*state, documentSettings(), setting::lineScreen);
    }
    if (fPostScriptWriter) {
        for (DWORD id : kPostScriptIds)
            addCopyOf(*state, documentSettings(), id);
    }
    // Copies reach the writers through the copy settings alone: the
    // PostScript writer reads a non-zero postScriptFormOutput as form output.
    state->add(namedItemGroup().release());
    return state;
}

// Exchanges a paper size id in the state for the media it names. The id is removed and freed on
// both outcomes, so after false the caller has to switch off the feature that needed the media.
bool GRenderDevice::addMediaFor(GState& state, DWORD idId, DWORD mediaItemId) {
    const std::unique_ptr<MPersistent> taken(state.removeById(idId));
    const auto id = renderDeviceShortOf(taken.get());
    std::unique_ptr<GMedia> media = id ? mediaForId(*id) : nullptr;
    if (!media)
        return false;
    // The new object id lets the state hold this media beside the page's own and still find each
    // by id.
    media->setObjectId(mediaItemId);
    state.add(media.release());
    return true;
}

// Exchanges the paper size in the state for full media plus a transform that moves the origin to
// the printable area. It serves both the document and the page state.
void GRenderDevice::addPageMedia(GState& state) {
    std::unique_ptr<MPersistent> paper(state.removeById(setting::paperSize));
    const MPersistent* item = paper.get();
    std::unique_ptr<GMedia> media =
        item && item->isKindOf(GValueAttribute::kClassNumber) ? mediaForId(*renderDeviceShortOf(item)) : nullptr;
    if (!media) {
        // The paper size was already taken out, so it is put back when no media could be made; the
        // state then still names the paper.
        if (paper)
            state.add(paper.release());
        return;
    }
    const MPersistent* document = settingsGroup(setting::documentSettingsGroup);
    const bool singleSided =
        shortIn(document, setting::duplex).value_or(0) == 0 || renderDeviceShortOf(jobSetting(setting::booklet)).value_or(0) != 0;
    // The first sheet keeps the first media type. Single-sided, or in a booklet, that is page 1;
    // with duplex it is pages 1 and 2, and page 3 is the first to use the other type. The document
    // state, built at count 0, gets the first type too.
    const LONG firstPages = singleSided ? 2 : 3;
    const DWORD typeId =
        fPageCounter < firstPages || fFirstPageFlag == 1 ? setting::mediaType : setting::otherPagesMediaType;
    const MPersistent* job = settingsGroup(setting::jobSettingsGroup);
    if (const MPersistent* type = job ? job->findById(typeId) : nullptr;
        type && type->isKindOf(GStringAttribute::kClassNumber))
        media->setMediaType(static_cast<const GStringAttribute*>(type)->value());
    media->setObjectId(setting::media);
    // Read while the media is still held here; below, it is handed to the state.
    const GShortPair origin = media->printableOrigin();
    state.add(new GTransformAttribute(0, GPoint{origin.x, origin.y}, GScaleFactors{}));
    state.add(media.release());
}

std::unique_ptr<GDocumentStart> GRenderDevice::createDocumentStart(const std::u16string& documentName,
                                                                   const std::u16string& outputName) {
    // Reset before the attributes are collected, because addPageMedia picks the media type by this
    // counter.
    fPageCounter = 0;
    fScaledPage = 0;
    return std::make_unique<GDocumentStart>(documentName, outputName, this,
                                            collectDocumentAttributes().release(), 0);
}

std::unique_ptr<GDocumentEnd> GRenderDevice::createDocumentEnd() {
    return std::make_unique<GDocumentEnd>(0);
}

std::unique_ptr<GPageStart> GRenderDevice::createPageStart() {
    // Counted first, so that the paper source, the media type and the page scale below all go by
    // the number of the page being started.
    ++fPageCounter;
    const MPersistent* document = settingsGroup(setting::documentSettingsGroup);
    const MPersistent* job = settingsGroup(setting::jobSettingsGroup);
    std::unique_ptr<GState> state = stateFrom(settingsGroup(setting::pageSettingsGroup), setting::pageState);
    for (DWORD id : kPageCopyIds)
        addCopyOf(*state, document, id);
    const bool booklet = renderDeviceShortOf(jobSetting(setting::booklet)).value_or(0) != 0;
    // The same first-sheet rule as in addPageMedia, written as the last page of that sheet: 2 for
    // duplex without booklet, else 1. The test below is therefore > where the other one is <.
    const LONG firstPages = shortIn(document, setting::duplex).value_or(0) != 0 && !booklet ? 2 : 1;
    const MPersistent* laterSource = job ? job->findById(setting::otherPagesPaperSource) : nullptr;
    if (fPageCounter > firstPages && shortIn(job, setting::differentFirstPage) == 1 && fFirstPageFlag == 0 &&
        laterSource) {
        MPersistent* source = laterSource->deepCopy();
        // The copy is renumbered, so the stages find the later pages' source under the usual paper
        // source id.
        source->setObjectId(setting::paperSource);
        state->add(source);
    } else {
        addCopyOf(*state, documentSettings(), setting::paperSource);
    }
    // Has to follow the copying of kPageCopyIds, which brings the paper size it replaces, and
    // precede the scaling, which is given the finished page state.
    addPageMedia(*state);
    if (fPageScaleEnabled)
        computePageScale(*state);
    return std::make_unique<GPageStart>(state.release(), 0);
}

// Asks the root stage for the scale of the current page from the document and page states, and
// notes in fScaledPage which page the answer belongs to.
void GRenderDevice::computePageScale(GState& pageState) {
    GPeripheral* root = rootStage();
    if (!root)
        return;
    // Built once and reused for later pages until setupJob or releaseDeviceObjects drops it.
    if (!fDocumentStateCache)
        fDocumentStateCache.reset(collectDocumentAttributes().release());
    LONG answered = 0;
    const GScaleFactors scale =
        root->pageScale(static_cast<GState*>(fDocumentStateCache.get()), &pageState, fPageCounter, &answered);
    fPageScaleX = scale.x;
    fPageScaleY = scale.y;
    fScaledPage = fPageCounter;
    // A scale of 1 by 1 changes nothing, and 0 by 0 is treated as no scale; neither marks the page
    // as scaled.
    fPageScaled = !(scale == GScaleFactors{1.0F, 1.0F}) && !(scale == GScaleFactors{0.0F, 0.0F});
}

std::unique_ptr<GPageEnd> GRenderDevice::createPageEnd() {
    auto state = std::make_unique<GState>(setting::pageState);
    addCopyOf(*state, settingsGroup(setting::pageSettingsGroup), setting::driverCopies);
    // Forgets the scaled page, so sendNoCommandIfNeeded will not take this page's scale for the
    // next one's.
    if (fPageScaleEnabled)
        fScaledPage = 0;
    fPageOpen = 0;
    return std::make_unique<GPageEnd>(state.release(), 0);
}

// ---- media ----

std::unique_ptr<GMedia> GRenderDevice::mediaForId(SHORT mediaId) {
    const MPersistent* document = settingsGroup(setting::documentSettingsGroup);
    const MPersistent* resolution = document ? document->findById(setting::resolutionGroup) : nullptr;
    const auto x = shortIn(resolution, setting::xResolution);
    const auto y = shortIn(resolution, setting::yResolution);
    const auto orientation = shortIn(document, setting::orientation);
    if (!x || !y || !orientation)
        return nullptr;
    return mediaForIdAt(mediaId, static_cast<WORD>(*x), static_cast<WORD>(*y), *orientation);
}

std::unique_ptr<GMedia> GRenderDevice::mediaForIdAt(SHORT mediaId, WORD xResolution, WORD yResolution,
                                                    LONG orientation) {
    std::unique_ptr<GMedia> media;
    // Ids in the custom range, both ends included, are looked up in the job's own size list; the
    // others go to the media pool, if there is one.
    if (mediaId >= paperid::firstCustom && mediaId <= paperid::lastCustom) {
        const MPersistent* sizes = jobSetting(setting::customPaperSizeList);
        const MPersistent* root = configuration();
        if (!sizes || !root)
            return nullptr;
        const auto entries = sizes->createIterator();
        // Stops at the first entry that yields media, so of two entries with the same code the
        // earlier one counts.
        while (!media && entries->advance()) {
            const MPersistent* entry = entries->current();
            if (entry->isKindOf(GCustomMediaSize::kClassNumber) &&
                static_cast<const GCustomMediaSize*>(entry)->code() == mediaId)
                media = makeCustomMedia(*static_cast<const GCustomMediaSize*>(entry), *root, xResolution,
                                        yResolution, orientation);
        }
    } else if (const GMediaPool* pool = mediaPoolForJob()) {
        if (const GMedia* found = pool->findMedia(mediaId, orientation, xResolution, yResolution))
            media = std::make_unique<GMedia>(*found);
    }
    if (media && renderDeviceShortOf(jobSetting(setting::edgeToEdge)) == 1)
        adjustMediaForOrientation(*media);
    return media;
}

// Looks the same paper up again at the same resolution for the other orientation. If that fails,
// the media is left as it was, so callers that need the turn must check its orientation
// afterwards.
void GRenderDevice::reorientMedia(GMedia& media, LONG orientation) {
    if (media.orientation() == orientation)
        return;
    if (std::unique_ptr<GMedia> turned =
            mediaForIdAt(media.mediaId(), media.xResolution(), media.yResolution(), orientation))
        media = *turned;
}

// ---- sending ----

void GRenderDevice::setPendingDocument(std::u16string documentName, std::u16string outputName) {
    fDocumentName = std::move(documentName);
    fOutputName = std::move(outputName);
    fDocumentPending = 1;
}

WORD GRenderDevice::startDocument() {
    if (!fDocumentPending) {
        // Starting without a pending document puts the device in the error state, so later
        // commands are refused as well.
        fail(kNoPendingDocument);
        return kNoPendingDocument;
    }
    // From the second document on, the stages are reset before the new document start reaches
    // them. The first one finds nothing to reset.
    if (fDocumentSent) {
        if (GPeripheral* root = rootStage())
            root->reset();
    }
    const WORD status = sendCommand(createDocumentStart(fDocumentName, fOutputName));
    fDocumentSent = 1;
    if (status)
        fail(status);
    fDocumentStarted = 1;
    fDocumentPending = 0;
    return status;
}

// Sends the page start that was put off until there is something to draw; 0 means that the page is
// open or none was waiting.
WORD GRenderDevice::ensurePageStarted() {
    if (!fPageStartPending)
        return 0;
    const WORD status = sendCommand(createPageStart());
    // Cleared whatever the status, since a second createPageStart would count the same page again.
    fPageStartPending = 0;
    fPageOpen = 1;
    return status;
}

WORD GRenderDevice::sendDrawingCommand(std::unique_ptr<GCommand> command) {
    // An earlier error is answered before the page is started, so a failed job does not open new
    // pages.
    if (const WORD error = pendingError())
        return error;
    if (const WORD status = ensurePageStarted())
        return status;
    return sendCommand(std::move(command));
}

// Once the chain has failed, the stages have let go of the channel and the
// job abort has been sent: nothing more goes down, and every later command
// answers the first error.
WORD GRenderDevice::sendCommand(std::unique_ptr<GCommand> command) {
    if (fDeviceState == kErrorState)
        return fFirstError;
    // The hook sees the command first and can hold it back with a non-zero answer. That answer
    // goes to the caller but does not put the device in the error state.
    if (const WORD held = fHook.beforeSend(command.get()))
        return held;
    const WORD status = processThroughChain(std::move(command));
    if (status) {
        // The abort goes straight into the chain, past the hook and the status handling, so a
        // failing abort cannot start another one. Its own result is ignored in favour of the
        // status that caused it.
        processThroughChain(std::make_unique<GJobAbort>(0));
        fail(status);
    }
    return status;
}

void GRenderDevice::fail(WORD status) {
    fDeviceState = kErrorState;
    // Only the first error is kept, because that is the one sendCommand answers from then on.
    if (!fFirstError)
        fFirstError = status;
}

// Runs one command through the stages and answers the first non-zero error code found in what
// comes back. Without a root stage the command is dropped and counts as success.
WORD GRenderDevice::processThroughChain(std::unique_ptr<GCommand> command) {
    GPeripheral* root = rootStage();
    if (!root)
        return 0;
    // Ownership passes from the unique pointer to a counted reference that lasts until the return,
    // so the command outlives the call into the chain.
    const GCountedRef entered(command.release());
    const GCountedRef result(root->processOrKeep(static_cast<GCommand*>(entered.get())));
    // What is not a command composite holds no command but graphics: a
    // drawing that came through whole is not searched for errors.
    if (result->isA() != kErrorClass && !result->asComposite())
        return 0;
    // Gathered on the stack: every drawing call comes through here, and
    // most find no error, so a selection built on the heap was pure cost.
    MPersistentComposite errors;
    result->collectByClass(kErrorClass, &errors);
    for (const GCountedPtr& error : errors.children()) {
        if (const WORD code = static_cast<GErrorCommand*>(error.get())->errorCode())
            return code;
    }
    return 0;
}

// Makes sure that the page scale is known before a caller relies on it. The empty command goes the
// way of a drawing command, so a waiting page start is sent and computePageScale runs with it.
WORD GRenderDevice::sendNoCommandIfNeeded() {
    // The scale is current only if no page start is waiting and it was worked out for this very
    // page. fScaledPage is 0 when there is none, which must not match a page counter of 0.
    const bool scaled = !fPageStartPending && fScaledPage != 0 && fScaledPage == fPageCounter;
    if (!fPageScaleEnabled || scaled)
        return 0;
    return sendDrawingCommand(std::make_unique<GNoCommand>(0));
}

WORD GRenderDevice::sendPassThrough(const BYTE* data, WORD length, RWClassID targetClass, int withState, int record,
                                    int direct) {
    auto command = std::make_unique<GPassThroughCommand>(data, length, targetClass, 0);
    if (withState) {
        auto* state = new GState(0);
        state->add(new GValueAttribute(1, setting::rawDataOriginShift));
        command->setAttributes(state);
    }
    if (record)
        fHook.setMarker(command.get());
    // For PostScript, data not marked direct goes out without starting a waiting page, so it can
    // precede the page start. All other data opens the page first, like a drawing.
    if (fPostScriptWriter && !direct)
        return sendCommand(std::move(command));
    return sendDrawingCommand(std::move(command));
}

int GRenderDevice::fontRealizationGone(std::uint64_t fontId, int codeIndex) {
    // The qualified name calls the base class version even if the platform's dictionary overrides
    // removeFont.
    return fResources->GResourceDictionary::removeFont(fontId, codeIndex);
}

void GRenderDevice::releaseDownloads() {
    fDownloadTable->releaseAll();
}

// Lets go of the downloads, paths, clips and cached state, but leaves the job flags and page
// counters as they are.
void GRenderDevice::releaseDeviceObjects() {
    releaseDownloads();
    fPathGroups.clear();
    fCollectedPath.reset();
    fCurrentClip.reset();
    fClipRecords.clear();
    fDocumentStateCache.reset();
}

// ---- named items ----

int GRenderDevice::isNamedItemOn() {
    const MPersistent* group = settingsGroup(setting::watermarkGroup);
    const auto state = shortIn(group, setting::watermarkMode);
    return state && *state != 2;
}

// ---- watermarks ----

DWORD GRenderDevice::createMarkFont(const LOGFONTW&, const SHORT[2], DWORD&) {
    // The base device makes no font and no graphic for marks: it answers 0 here and null in
    // createMarkGraphic.
    return 0;
}

void GRenderDevice::releaseMarkFont(DWORD& font) {
    font = 0;
}

std::unique_ptr<GCommand> GRenderDevice::createMarkGraphic(std::u16string, DWORD, DWORD, const GRGBColor&,
                                                           const GMedia*, int) {
    return nullptr;
}

// Finds the list entry whose name equals the selected one and returns a copy that also carries the
// mode, the draw flag if present, and the selected name. Null means off, nothing selected or no
// such entry.
std::unique_ptr<GAttributeComposite> GRenderDevice::selectedNamedItem() {
    if (!isNamedItemOn())
        return nullptr;
    const MPersistent* group = settingsGroup(setting::watermarkGroup);
    const MPersistent* name = group->findById(setting::watermarkSelection);
    const MPersistent* options = settingsGroup(setting::printerOptionsGroup);
    const MPersistent* list = options ? options->findById(setting::watermarkList) : nullptr;
    if (!name || !name->isKindOf(GStringAttribute::kClassNumber) || !list)
        return nullptr;
    const RWCString& wanted = static_cast<const GStringAttribute*>(name)->value();
    const auto entries = list->createIterator();
    while (entries->advance()) {
        const MPersistent* entry = entries->current();
        const MPersistent* entryName = entry->findById(setting::watermarkName);
        if (!entry->isKindOf(GAttributeComposite::kClassNumber) || !entryName ||
            !entryName->isKindOf(GStringAttribute::kClassNumber) ||
            static_cast<const GStringAttribute*>(entryName)->value() != wanted)
            continue;
        std::unique_ptr<GAttributeComposite> copy(static_cast<GAttributeComposite*>(entry->deepCopy()));
        // The mode is known to exist here, because isNamedItemOn has just read it from the same
        // group.
        copy->add(group->findById(setting::watermarkMode)->deepCopy());
        if (const MPersistent* drawn = group->findById(setting::watermarkDrawFlag))
            copy->add(drawn->deepCopy());
        copy->add(name->deepCopy());
        return copy;
    }
    return nullptr;
}

// The state gets a group in every case. Without a selected item it holds just mode 2, the value
// isNamedItemOn reads as off.
std::unique_ptr<GAttributeComposite> GRenderDevice::namedItemGroup() {
    std::unique_ptr<GAttributeComposite> group = selectedNamedItem();
    if (!group) {
        group = std::make_unique<GAttributeComposite>(setting::watermarkGroup);
        group->add(new GValueAttribute(2, setting::watermarkMode));
    }
    // A copied list entry brings its own id, so it is renumbered for the stages to find it as the
    // watermark group.
    group->setObjectId(setting::watermarkGroup);
    return group;
}

// ---- path and clip escapes ----

GClip* GRenderDevice::currentClip() const {
    return static_cast<GClip*>(fCurrentClip.get());
}

// The innermost path still being collected, or null outside beginPath and endPath.
GPathGraphic* GRenderDevice::openPathGroup() const {
    return fPathGroups.empty() ? nullptr : static_cast<GPathGraphic*>(fPathGroups.back().get());
}

int GRenderDevice::writerTakesComplexClips() const {
    const GPdl* writer = asWriter(pdlWriter());
    return writer ? writer->takesComplexClips() : 0;
}

// Without a writer in the chain the answer is the fixed code 0xF0, whatever operation was asked
// for.
BYTE GRenderDevice::writerRasterOperation(WORD binaryRop) const {
    const GPdl* writer = asWriter(pdlWriter());
    return writer ? writer->rasterOperationCode(binaryRop) : 0xF0;
}

WORD GRenderDevice::beginPath() {
    // Paths nest: each beginPath opens a group on top of the stack and the matching endPath closes
    // it.
    fPathGroups.emplace_back(new GPathGraphic(nullptr, 0));
    return 1;
}

WORD GRenderDevice::endPath(int) {
    if (fPathGroups.empty())
        return 0;
    GCountedRef closed = std::move(fPathGroups.back());
    fPathGroups.pop_back();
    // An inner path becomes part of the one around it; only the outermost replaces fCollectedPath.
    // After two begins, the first endPath adds to the outer group and the second stores the
    // result. An endPath without a begin answers 0.
    if (fPathGroups.empty())
        fCollectedPath = std::move(closed);
    else
        fPathGroups.back()->add(closed.handOver());
    return 1;
}

// Modes 0 and 1 save and restore the clip; 2 and 3 make the collected path the clip, differing in
// the flag given to GClipToPath (0 and 1). Other modes, or 2 and 3 without a collected path,
// answer 0.
WORD GRenderDevice::clipToPath(int mode) {
    switch (mode) {
    case 0: saveClipState(); return 1;
    case 1: restoreClipState(); return 1;
    case 2:
    case 3: {
        if (!fCollectedPath)
            return 0;
        // The clip gets its own copy, so the collected path stays available for another call.
        auto* path = static_cast<GPathGraphic*>(fCollectedPath->deepCopy());
        fCurrentClip.reset(new GClipToPath(path, mode == 3 ? 1 : 0, 0, setting::clip));
        return 1;
    }
    default: return 0;
    }
}

void GRenderDevice::saveClipState() {
    // No clip is saved as null, which restoreClipState turns back into a clip to the page. The
    // line settings are saved in the same record.
    MPersistent* clip = fCurrentClip ? fCurrentClip->copy() : nullptr;
    fClipRecords.push_back({fCurrentLine, GCountedRef(clip)});
}

void GRenderDevice::restoreClipState() {
    // A restore without a matching save changes nothing.
    if (fClipRecords.empty())
        return;
    ClipRecord saved = std::move(fClipRecords.back());
    fClipRecords.pop_back();
    // Only the cap and joint return to their saved values; other line settings keep what was set
    // since the save.
    fCurrentLine.cap = saved.line.cap;
    fCurrentLine.joint = saved.line.joint;
    fCurrentClip = saved.clip ? saved.clip : GCountedRef(new GClipToPage());
}

// ---- lookup by handle ----

GRenderDevice* renderDeviceForHandle(LONG handle) {
    GDriverServer* server = GDriverServer::instance();
    // Zero and negative handles are refused before the cast, which would turn -1 into a large
    // unsigned number.
    return server && handle > 0 ? server->device(static_cast<DWORD>(handle)) : nullptr;
}
