// The PDEV lifecycle of the printer device object: loading a job's DEVMODE,
// describing the device to the engine (GDIINFO, DEVINFO and the default
// palette), the device surface, and handing a running job over to the next
// PDEV when an application resets its DC.
#include "winnt/device/render_device_nt.h"

#include "framework/settings/setting_ids.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/drawing_attributes_nt.h"
#include "winnt/devmode/dev_mode_nt.h"

#include "fonts/resource_dictionary.h"
#include "framework/device/media.h"
#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/value_attribute.h"

#include "platform/gdi/ddi_functions.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/surfaces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// Bits of the printer instance's flags word.
constexpr DWORD kOpaqueBrushFlag = 0x4;
// Tested in isJournalingAllowed, where it overrules both the printer's own setting and the
// document capabilities.
constexpr DWORD kNoJournalingFlag = 0x20;
// Matters only when fColourMode is not 1: fillGdiInfo then reports 8 bits per pixel with this flag
// and 1 without it.
constexpr DWORD kEightBitFlag = 0x80000;
// Read by enablePDEV only when no named item is selected, since a selected one already forces
// fWholePage.
constexpr DWORD kWholePageFlag = 0x02000000;

// Reported to the engine only when the job has no devmode; otherwise the devmode's own specVersion
// is used.
constexpr ULONG kGdiInfoSpecVersion = 0x401;
constexpr ULONG kDevicePelsDpi = 600;

constexpr SHORT DMBIN_AUTO = 7;

// Copied byte for byte over GDIINFO's ciDevice, so the entries must stay in the member order of
// COLORINFO. The assertion below catches a wrong size, not a wrong order.
constexpr std::array<LDECI4, 30> kColourInfo = {6810, 3050, 0,     2260,  6550,  0,     1810, 500, 0,   2000,
                                                2450, 0,    5210,  2100,  0,     4750,  5100, 0,   3324, 3474,
                                                10000, 10000, 10000, 10000, 1422, 952,   787,  495, 324, 248};
static_assert(sizeof kColourInfo == sizeof(COLORINFO));

// Text capabilities: bit of the chosen capability set → engine flag.
struct TextCapability {
    DWORD bit;
    FLONG flag;
};
// The flags are ORed together, so the order of the rows has no effect.
constexpr TextCapability kTextCapabilities[] = {
    {15, TC_CP_STROKE}, {12, TC_UA_ABLE},   {11, TC_IA_ABLE}, {4, TC_CR_90},        {14, TC_OP_CHARACTER},
    {13, TC_SO_ABLE},   {8, TC_SA_INTEGER}, {16, TC_OP_STROKE}, {7, TC_SA_DOUBLE}, {5, TC_CR_ANY},
    {6, TC_SF_X_YINDEP}, {9, TC_SA_CONTIN},
};

// Reads a setting stored either as a single value or as a range. A null item or one of another
// class gives nullopt, which compares unequal to every number, so a caller testing "== 1" treats a
// missing setting as not set.
std::optional<SHORT> renderDeviceNTPdevShortOf(const MPersistent* item) {
    if (item && item->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(item)->value();
    if (item && item->isKindOf(GRangeAttribute::kClassNumber))
        return static_cast<const GRangeAttribute*>(item)->value();
    return std::nullopt;
}

// Accepts a null group and returns null for a missing item or one of another class. Together with
// isSet below, a capability set that isn't there reads as having no capabilities, with no checks
// at the call site.
const GCapabilities* renderDeviceNTPdevCapabilitySet(const MPersistent* group, DWORD id) {
    const MPersistent* set = group ? group->findById(id) : nullptr;
    return set && set->isKindOf(GCapabilities::kClassNumber) ? static_cast<const GCapabilities*>(set) : nullptr;
}

bool isSet(const GCapabilities* set, DWORD bit) {
    return set && set->isSet(bit);
}

// The face name is copied without its terminator: the zeroed structure supplies it, so a face must
// be shorter than the lfFaceName array.
LOGFONTW defaultFont(const char16_t* face, LONG height, BYTE pitchAndFamily) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfPitchAndFamily = pitchAndFamily;
    std::char_traits<char16_t>::copy(font.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return font;
}

}  // namespace

// ---- the job's settings ----

void GRenderDeviceNT::loadJobSettings(const DEVMODEW* devmode) {
    // The devmode is applied on every call, but the settings are rebuilt only when there are none
    // yet or bit 0 of the refresh word asks for it.
    applyDevmode(devmode);
    if (!documentSettings() || (refreshWord() & 1)) {
        // The previous settings go only once the new ones are in place.
        const GCountedRef previous(documentSettings());
        setDocumentSettings(buildDocumentSettings().release());
    }
}

// Maps the job setting to the value that picks the pixel format: setting 0 gives 1 (24 bits per
// pixel in the raster modes), setting 3 gives 2, and any other or missing setting gives 0. Mode 2
// differs from 0 only when fOneBitOutput is set, which then selects 1 bit per pixel instead of 8.
void GRenderDeviceNT::readColourMode() {
    const auto setting = renderDeviceNTPdevShortOf(jobSetting(setting::colorMode));
    fColourMode = setting == 0 ? 1 : setting == 3 ? 2 : 0;
}

WORD GRenderDeviceNT::xResolution() const {
    return devmode() ? static_cast<WORD>(devmode()->xResolution()) : 0;
}

WORD GRenderDeviceNT::yResolution() const {
    return devmode() ? static_cast<WORD>(devmode()->yResolution()) : 0;
}

// Looks up the media for the job's paper size. On failure the caller's structure is left
// untouched, and a zero resolution is refused here because the millimetre conversion below divides
// by it.
bool GRenderDeviceNT::pageGeometry(PageGeometry& geometry) {
    const auto paper = renderDeviceNTPdevShortOf(settingsGroup(setting::documentSettingsGroup)
                                   ? settingsGroup(setting::documentSettingsGroup)->findById(setting::paperSize)
                                   : nullptr);
    const std::unique_ptr<GMedia> media = paper ? mediaForId(*paper) : nullptr;
    if (!media || media->xResolution() == 0 || media->yResolution() == 0)
        return false;
    const GShortPair printable = media->printableSize();
    geometry.printableSize = {printable.x, printable.y};
    // Pixels times 25.4 over dots per inch, in whole numbers with both sides scaled by ten. 4800
    // pixels at 600 dpi give 4800 * 254 / 6000 = 203 mm, the fraction being dropped.
    geometry.printableMillimetres = {
        static_cast<LONG>(static_cast<ULONG>(printable.x) * 254 / (ULONG{media->xResolution()} * 10)),
        static_cast<LONG>(static_cast<ULONG>(printable.y) * 254 / (ULONG{media->yResolution()} * 10))};
    geometry.paperSize = {media->size().x, media->size().y};
    geometry.printableOrigin = {media->printableOrigin().x, media->printableOrigin().y};
    return true;
}

// ---- GDIINFO ----

FLONG GRenderDeviceNT::textCapabilities() const {
    const MPersistent* root = configuration();
    const MPersistent* group = root ? root->findById(setting::capabilitiesGroup) : nullptr;
    // Either set is read with the same bit numbers from kTextCapabilities; which one applies
    // depends on whether TrueType fonts go out as bitmaps.
    const GCapabilities* chosen =
        renderDeviceNTPdevCapabilitySet(group, isTrueTypeAsBitmaps() ? setting::bitmapTextCapabilities : setting::textCapabilities);
    // TC_VA_ABLE comes from the common set, so it does not depend on how TrueType fonts are sent.
    FLONG caps = isSet(renderDeviceNTPdevCapabilitySet(group, setting::commonTextCapabilities), 3) ? TC_VA_ABLE : 0;
    for (const TextCapability& capability : kTextCapabilities) {
        if (isSet(chosen, capability.bit))
            caps |= capability.flag;
    }
    return caps;
}

// The engine passes the whole structure; a shorter buffer is refused
// before anything is written into it.
bool GRenderDeviceNT::fillGdiInfo(ULONG capsSize, ULONG* caps) {
    const MPersistent* root = configuration();
    PageGeometry geometry;
    // pageGeometry runs last, once the buffer and configuration have passed, and fills the
    // geometry used below.
    if (!caps || capsSize < sizeof(GDIINFO) || !root || !root->findById(setting::capabilitiesGroup) ||
        !pageGeometry(geometry))
        return false;
    // Built in a zeroed local and copied out at the end, so fields not set here reach the engine
    // as 0, for instance ulNumPalReg in vector mode.
    GDIINFO info{};
    info.ulVersion = devmode() ? devmode()->specVersion() : kGdiInfoSpecVersion;
    info.ulTechnology = DT_RASPRINTER;
    info.flTextCaps = textCapabilities();
    info.cBitsPixel = fColourMode == 1 ? 24 : (flags() & kEightBitFlag) ? 8 : 1;
    info.cPlanes = 1;
    const MPersistent* installed = settingsGroup(setting::installableGroup);
    if (renderDeviceNTPdevShortOf(installed ? installed->findById(setting::monochromeOnly) : nullptr) == 1 || isTextForcedBlack()) {
        info.ulNumColors = 2;
    } else {
        // The remainder keeps the shift within the 32 bits of a ULONG. 24 bits give 16777216,
        // whose low word is 0, so 16777215 is reported; 8 bits give 256, which stays; 1 bit gives
        // 2, raised to 256.
        ULONG colours = ULONG{1} << ((info.cBitsPixel * info.cPlanes) % 32);
        colours = std::max<ULONG>(colours, 256);
        info.ulNumColors = (colours & 0xFFFF) == 0 ? colours - 1 : colours;
    }
    const WORD x = xResolution();
    const WORD y = yResolution();
    info.ulAspectX = info.ulLogPixelsX = x;
    info.ulAspectY = info.ulLogPixelsY = y;
    // The diagonal is taken as the horizontal resolution times the square root of two: 600 dpi
    // gives 600 * 1414 / 1000 = 848.
    info.ulAspectXY = ULONG{x} * 1414 / 1000;
    info.ulHorzRes = static_cast<ULONG>(geometry.printableSize.cx);
    info.ulVertRes = static_cast<ULONG>(geometry.printableSize.cy);
    info.ulHorzSize = static_cast<ULONG>(geometry.printableMillimetres.cx);
    info.ulVertSize = static_cast<ULONG>(geometry.printableMillimetres.cy);
    info.szlPhysSize = geometry.paperSize;
    info.ptlPhysOffset = geometry.printableOrigin;
    info.xStyleStep = info.yStyleStep = 1;
    info.denStyleStep = x / kStyleUnitsPerInch;
    info.ulDevicePelsDPI = kDevicePelsDpi;
    info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    if (renderingMode() == kVectorMode) {
        info.ulHTOutputFormat = HT_FORMAT_4BPP;
        info.ulHTPatternSize = HT_PATSIZE_6x6_M;
    } else {
        // Number of palette entries for the raster formats, with 0 meaning direct colour without a
        // palette. The formats chosen here must agree with those in createRasterPalette and
        // enableSurface.
        ULONG registers = 256;
        info.ulHTOutputFormat = HT_FORMAT_8BPP;
        if (fColourMode == 1) {
            info.ulHTOutputFormat = HT_FORMAT_24BPP;
            registers = 0;
        } else if (fOneBitOutput && fColourMode != 0) {
            info.ulHTOutputFormat = HT_FORMAT_1BPP;
            registers = 2;
        }
        info.ulHTPatternSize = HT_PATSIZE_16x16_M;
        std::memcpy(&info.ciDevice, kColourInfo.data(), sizeof kColourInfo);
        // Replaces the colour count worked out above. With a palette it is capped at the number of
        // entries, so a monochrome printer's 2 stays 2 and 16777215 becomes 256; the palette size
        // then follows the same figure.
        info.ulNumColors = registers ? std::min(info.ulNumColors, registers) : 0xFFFFFF;
        info.ulNumPalReg = registers ? info.ulNumColors : 0;
    }
    std::memcpy(caps, &info, sizeof info);
    return true;
}

// ---- DEVINFO ----

bool GRenderDeviceNT::isJournalingAllowed() {
    GOSFactory* factory = GOSFactory::instance();
    bool allowed = factory && factory->printerDataNumber(this, u"EMFEnable", 0) != 0;
    const MPersistent* root = configuration();
    const MPersistent* group = root ? root->findById(setting::capabilitiesGroup) : nullptr;
    if (const GCapabilities* document = renderDeviceNTPdevCapabilitySet(group, setting::documentCapabilities); allowed && document)
        allowed = document->isSet(0);
    return allowed && !(flags() & kNoJournalingFlag);
}

// Sets the dither format and fPaletteTable together with the palette, so the three always describe
// the same pixel format. Returns null if the engine can't create the palette; fillDevInfo then
// fails.
HPALETTE GRenderDeviceNT::createRasterPalette(DEVINFO& info) {
    info.cxDither = info.cyDither = 16;
    if (fColourMode == 1) {
        info.iDitherFormat = BMF_24BPP;
        fPaletteTable.clear();
        return EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    }
    if (fOneBitOutput && fColourMode != 0) {
        info.iDitherFormat = BMF_1BPP;
        fPaletteTable = {0x000000, 0xFFFFFF};
    } else {
        info.iDitherFormat = BMF_8BPP;
        fPaletteTable.resize(256);
        // Repeats the index in all three colour bytes, giving a grey ramp from black at 0 to white
        // at 255: entry 128 becomes 0x808080.
        for (ULONG i = 0; i < 256; ++i)
            fPaletteTable[i] = i * 0x010101;
    }
    return EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(fPaletteTable.size()), fPaletteTable.data(), 0, 0, 0);
}

bool GRenderDeviceNT::fillDevInfo(ULONG devInfoSize, DEVINFO* devInfo) {
    if (!devInfo || devInfoSize < sizeof(DEVINFO))
        return false;
    DEVINFO info{};
    info.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE |
                          GCAPS_OPAQUERECT;
    // Journaling stays possible only if the printer allows it and the job's data type is 1.
    if (!isJournalingAllowed() || emfDatatype() != 1)
        info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    if (flags() & kOpaqueBrushFlag)
        info.flGraphicsCaps |= GCAPS_ARBRUSHOPAQUE;
    // Ten points in device pixels, rounded by adding half of 72 before the division. At 600 dpi
    // this is -6036 / 72 = -83. The negative sign asks GDI for a character height rather than a
    // cell height.
    const LONG height = (-36 - 10 * static_cast<LONG>(yResolution())) / 72;
    info.lfDefaultFont = defaultFont(u"Courier", height, FF_MODERN | FIXED_PITCH);
    info.lfAnsiVarFont = defaultFont(u"Helvetica", height, FF_SWISS | VARIABLE_PITCH);
    info.lfAnsiFixFont = defaultFont(u"Courier", height, FF_MODERN | FIXED_PITCH);
    HPALETTE palette = nullptr;
    if (renderingMode() == kVectorMode) {
        info.iDitherFormat = BMF_24BPP;
        fPaletteTable.clear();
        palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    } else {
        palette = createRasterPalette(info);
        // An assignment, not an OR: raster modes start from their own set, and the flags gathered
        // above hold for vector mode only. Anything meant for both modes has to be added after
        // this block, as the named item's flag is.
        info.flGraphicsCaps = GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER;
        if (fWholePage)
            info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    }
    if (!palette)
        return false;
    info.hpalDefault = palette;
    // The record keeps the handle as well, so the palette can still be found after the engine has
    // its copy of DEVINFO.
    if (fPdevRecord)
        fPdevRecord->defaultPalette = palette;
    if (isNamedItemOn())
        info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    std::memcpy(devInfo, &info, sizeof info);
    return true;
}

// ---- the PDEV ----

ULONG GRenderDeviceNT::enablePDEV(GPdevRecord* record, DEVMODEW* pdm, WCHAR* logAddress, ULONG patternCount,
                                  HSURF* patterns, ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo,
                                  HDEV, WCHAR*, HANDLE) {
    // The steps below depend on their order: the record must be stored before fillDevInfo puts the
    // palette in it, the settings loaded before readColourMode looks at them, and both fColourMode
    // and fWholePage known before the two structures are filled. If either fill fails, fState is
    // not moved to kEnabled.
    if (checkCallOrder(DdiOperation::kEnablePDEV))
        return 0;
    // Without a logical address the printer's own port still names the
    // output.
    if (logAddress)
        setPortName(logAddress);
    fPdevRecord = record;
    loadJobSettings(pdm);
    setupJob();
    readColourMode();
    synchronizeSettings(nullptr);
    if (selectedNamedItem())
        fWholePage = 1;
    else
        fWholePage = (flags() & kWholePageFlag) != 0;
    if (!fillGdiInfo(capsSize, caps) || !fillDevInfo(devInfoSize, devInfo))
        return 0;
    if (patterns)
        std::fill_n(patterns, patternCount, nullptr);
    fSubState = kNotCompleted;
    fState = kEnabled;
    return 1;
}

// Keeps the engine's handle for this PDEV. enableSurface needs it to associate the surface, so
// this call has to come first.
void GRenderDeviceNT::completePDEV(HDEV hdev) {
    if (checkCallOrder(DdiOperation::kCompletePDEV))
        return;
    fSubState = kCompleted;
    fCompletionEngine = hdev;
}

// An application that goes without ending its document (it crashed)
// leaves the engine to disable the PDEV inside it, after a surface disable
// the document refused. The job is aborted on its own channel, as the
// application's abort would have done, and the surface goes with it: the
// driver server hands this device to the printer's next job, which must
// find nothing of this one.
void GRenderDeviceNT::disablePDEV() {
    if (fState == kInDocument) {
        fBanding = 0;
        endDoc(ED_ABORTDOC);
        // The state must leave kInDocument before disableSurface is called, since that method
        // checks the call order and would refuse inside a document.
        fState = kEnabled;
        fAwaitingPage = 0;
        fPageOpen = 0;
        disableSurface();
    }
    if (checkCallOrder(DdiOperation::kDisablePDEV))
        return;
    setupJob();
    fState = kDisabled;
}

// Marks the first page as having its own paper source when a reset after page one changes the
// tray. A job going from source 1 to 2 is marked; one that started with DMBIN_AUTO is not, as it
// named no particular tray. Must run before resetPDEV exchanges the devmodes, or old and new would
// be compared the wrong way round.
void GRenderDeviceNT::keepFirstPageSource(const GRenderDeviceNT& next) {
    const GDevModeNT* mine = devmode();
    const GDevModeNT* theirs = next.devmode();
    if (pageCount() != 1 || !mine || !theirs)
        return;
    const auto* oldDevmode = reinterpret_cast<const DEVMODEW*>(mine->buffer());
    const auto* newDevmode = reinterpret_cast<const DEVMODEW*>(theirs->buffer());
    if (oldDevmode->dmDefaultSource != newDevmode->dmDefaultSource && oldDevmode->dmDefaultSource != DMBIN_AUTO)
        setFirstPageSource(1);
}

BOOL GRenderDeviceNT::resetPDEV(GRenderDeviceNT* newDevice) {
    if (!newDevice || checkCallOrder(DdiOperation::kResetPDEVOld) ||
        newDevice->checkCallOrder(DdiOperation::kResetPDEVNew))
        return FALSE;
    keepFirstPageSource(*newDevice);
    // The old object keeps the job and takes the new settings; the new one,
    // which the engine disables next, takes the old settings.
    exchangeDevmode(*newDevice);
    // Both references are held across the exchange, so neither settings object can lose its last
    // owner between the two setter calls.
    const GCountedRef oldSettings(documentSettings());
    const GCountedRef newSettings(newDevice->documentSettings());
    setDocumentSettings(newSettings.get());
    newDevice->setDocumentSettings(oldSettings.get());
    const int textForcedBlack = isTextForcedBlack();
    setTextForcedBlack(newDevice->isTextForcedBlack());
    newDevice->setTextForcedBlack(textForcedBlack);
    // The old surface goes to the new object, whose disableSurface will delete it. This object is
    // left without one until enableSurface is called again.
    newDevice->fSurface = fSurface;
    fSurface = nullptr;
    fCompletionEngine = newDevice->fCompletionEngine;
    newDevice->resourceDictionary()->mergeInto(*resourceDictionary());
    fBand.takeOver(this, newDevice->fBand);
    setRenderingMode(newDevice->renderingMode());
    // Swapping the contents and then the pointers keeps each record and its device pointing at
    // each other. If record A led to this object and B to the new one, B now leads to this object
    // and A to the new one, so the engine's handle for the new PDEV reaches the object that holds
    // the running job.
    if (fPdevRecord && newDevice->fPdevRecord) {
        std::swap(fPdevRecord->deviceId, newDevice->fPdevRecord->deviceId);
        std::swap(fPdevRecord->device, newDevice->fPdevRecord->device);
        std::swap(fPdevRecord, newDevice->fPdevRecord);
    }
    // This object's fState is left alone, so a document in progress goes on. The new object
    // becomes kTakenOver with its surface enabled, which lets disableSurface recognise the
    // handed-over surface and fall back to kNotCompleted.
    const bool inDocument = fState == kInDocument;
    fSubState = kCompleted;
    newDevice->fState = inDocument ? kTakenOver : kEnabled;
    newDevice->fSubState = inDocument ? kSurfaceEnabled : kNotCompleted;
    copyJobAccounting(*newDevice, *this);
    return TRUE;
}

// ---- the device surface ----

// The kernel-mode module has no ROP stretch entry to hook.
#ifdef PD_KERNEL
constexpr FLONG kStretchBltRopHook = 0;
#else
constexpr FLONG kStretchBltRopHook = HOOK_STRETCHBLTROP;
#endif

HSURF GRenderDeviceNT::enableSurface() {
    if (checkCallOrder(DdiOperation::kEnableSurface))
        return nullptr;
    ULONG format = BMF_24BPP;
    FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                  HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | kStretchBltRopHook;
    // Raster modes hook HOOK_PAINT and leave out HOOK_STROKEANDFILLPATH. The format is chosen by
    // the same tests as iDitherFormat in createRasterPalette, and the two must change together.
    if (renderingMode() != kVectorMode) {
        format = fColourMode == 1 ? BMF_24BPP : (fOneBitOutput && fColourMode != 0) ? BMF_1BPP : BMF_8BPP;
        hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                HOOK_COPYBITS | kStretchBltRopHook;
    }
    PageGeometry geometry;
    if (!pageGeometry(geometry))
        return nullptr;
    // The surface covers the printable area, not the whole sheet, and carries the PDEV record as
    // its device handle, so drawing calls can find their way back to the device.
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(fPdevRecord), geometry.printableSize, format);
    if (!surface)
        return nullptr;
    // An unassociated surface is of no use to the engine, so it is deleted here; no field has
    // changed yet and the device stays as it was.
    if (!EngAssociateSurface(surface, fCompletionEngine, hooks)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    fSurface = surface;
    fAwaitingPage = 0;
    fPageOpen = 0;
    fSubState = kSurfaceEnabled;
    if (renderingMode() != kVectorMode)
        fBand.setup(this, fCompletionEngine, geometry.printableSize, format, fWholePage);
    else
        fBand.disableBanding();
    // The engine is told about banding only if the band setup chose it. Vector mode has just
    // disabled banding, so the flag ends up 0 there.
    fBandingSurface = fBand.isBanding() && EngMarkBandingSurface(surface) ? 1 : 0;
    return surface;
}

void GRenderDeviceNT::disableSurface() {
    if (checkCallOrder(DdiOperation::kDisableSurface) || !fSurface)
        return;
    EngDeleteSurface(fSurface);
    fSurface = nullptr;
    if (renderingMode() != kVectorMode)
        fBand.freeBitmap();
    // The page surface the abort check reads goes with the surface.
    fPageSurface = nullptr;
    // Must be read before the next line overwrites fState. An object that gave its job away in
    // resetPDEV goes back to kNotCompleted; any other stays completed and can enable a new
    // surface.
    fSubState = fState == kTakenOver ? kNotCompleted : kCompleted;
    fState = kEnabled;
}
