// The PostScript writer's job and pages: what the document start collects
// for the emitter, the page start with copies, orientation, tray, media and
// colour control, the header written with the first page, the page end, the
// document end and the abort.
#include "postscript/postscript.h"

#include "framework/core/iterator.h"
#include "framework/device/media.h"
#include "framework/services/output_channel.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "fonts/downloaded_font_list.h"
#include "graphics/huewise_attribute.h"
#include "graphics/mapped_value.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "postscript/ps_emitter.h"
#include "raster/dither_matrix.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr SHORT kPostScriptJobDefaultResolution = 600;
constexpr SHORT kLetterWidth = 612;
constexpr SHORT kLetterHeight = 792;
constexpr DWORD kFlagBit0 = 0x1;
constexpr DWORD kFlagBit30 = 0x40000000;

// A stored value wins even when it is 0; the fallback counts only where the set has no such
// attribute. Callers that must tell an absent setting from a zero pass -1.
LONG postScriptJobValueOr(MPersistent* set, DWORD id, LONG fallback) {
    const GValueAttribute* attribute = valueAttributeIn(set, id);
    return attribute ? attribute->value() : fallback;
}

// A resolution that cannot be one counts as the usual one: every later
// division by it stays defined.
SHORT postScriptJobUsableResolution(LONG value) {
    return value >= 1 && value <= 0x7FFF ? static_cast<SHORT>(value) : kPostScriptJobDefaultResolution;
}

// A size in dots as points, rounded; a media of no resolution counts as
// 600 dpi, and the result stays within what a 16-bit size holds.
SHORT postScriptJobPointsOf(SHORT dots, WORD dpi) {
    // Points are dots * 72 / resolution; both sides are doubled so that adding one resolution
    // rounds to the nearest. 5100 dots at 600 dpi give (734400 + 600) / 1200 = 612, the Letter
    // width. The dots pass through WORD, so a size above 32767 held in a SHORT counts as positive.
    const std::uint64_t resolution = dpi ? dpi : kPostScriptJobDefaultResolution;
    const std::uint64_t points = (std::uint64_t{static_cast<WORD>(dots)} * 144 + resolution) / (2 * resolution);
    return static_cast<SHORT>(std::min<std::uint64_t>(points, 32767));
}

}  // namespace

// ---- the document ----

void GPostScript::readResolution(GAttributeComposite* document) {
    // The two resolutions are taken as a pair: if either is absent, both become 600, so that one
    // side is never mixed with a default for the other. A value that is present but out of range
    // falls back for its own side only.
    MPersistent* group = document->findById(setting::resolutionGroup);
    GValueAttribute* horizontal = valueAttributeIn(group, setting::xResolution);
    GValueAttribute* vertical = valueAttributeIn(group, setting::yResolution);
    fXResolution = horizontal && vertical ? postScriptJobUsableResolution(horizontal->value()) : kPostScriptJobDefaultResolution;
    fYResolution = horizontal && vertical ? postScriptJobUsableResolution(vertical->value()) : kPostScriptJobDefaultResolution;
    fEmitter->setResolution(fXResolution, fYResolution);
}

// The first matrix made for the writer's resolution, else the list's last.
void GPostScript::chooseHalftoneMatrix() {
    // Emptied first, so that a configuration without a list leaves no matrix from the document
    // before. Only the horizontal resolution is compared, and it must already have been read by
    // readResolution.
    fHalftoneMatrix.reset();
    MPersistent* list = configuration() ? configuration()->findById(setting::ditherMatrixList) : nullptr;
    if (!list)
        return;
    GDitherMatrix* last = nullptr;
    auto items = list->createIterator();
    while (items->advance()) {
        auto* matrix = dynamic_cast<GDitherMatrix*>(items->current());
        // An entry of another kind is passed over and does not become the last one; a list with no
        // matrix at all leaves none chosen.
        if (!matrix)
            continue;
        if (matrix->xResolution() == static_cast<WORD>(fXResolution)) {
            fHalftoneMatrix.reset(matrix);
            return;
        }
        last = matrix;
    }
    fHalftoneMatrix.reset(last);
}

// Turns the document's settings into emitter calls and writer fields; nothing is printed here, as
// the header waits for the first page. The form output flag is read early because the title, the
// deferred media selection and the binary protocol depend on it.
void GPostScript::readDocumentSettings(GDocumentStart* start, GAttributeComposite* document) {
    GPSEmitter& emitter = *fEmitter;
    if (GRenderDevice* device = start->renderDevice()) {
        fDeviceFlagBit0 = (device->flags() & kFlagBit0) != 0;
        fDeviceFlagBit30 = (device->flags() & kFlagBit30) != 0;
    }
    fFormOutput = postScriptJobValueOr(document, setting::postScriptFormOutput, 0);
    if (!fFormOutput) {
        emitter.setTitle(narrowAnsi(start->documentName()));
        emitter.setDeferredMediaSelection(1);
    }
    if (GValueAttribute* handler = valueAttributeIn(document, setting::postScriptErrorHandler))
        emitter.setErrorHandler(handler->value() == 1);
    // Colour mode 0, or none given, means colour output; any other value means grey. Images later
    // choose their fetch format, palette and halftoning by this field.
    fColorOutput = postScriptJobValueOr(document, setting::colorMode, 0) == 0;
    emitter.setProcessColorModel(fColorOutput);
    const GCountedRef holder(configuration());
    std::string fragment;
    lookupMappedString(fragment, setting::postScriptSizeRecoveryMap, holder,
                       postScriptJobValueOr(document, setting::postScriptSizeRecovery, 0));
    emitter.setSetupFragment1(fragment);
    lookupMappedString(fragment, setting::postScriptCopyStackingMap, holder,
                       postScriptJobValueOr(document, setting::postScriptCopyStacking, 0));
    emitter.setSetupFragment2(fragment);
    emitter.setMirror(postScriptJobValueOr(document, setting::mirrorPrint, 0) == 1);
    // A negative overrides choices made above: both setup fragments and the colour model are set a
    // second time, and output goes to grey whatever the colour mode said. The block therefore has
    // to stay below the mapped fragments and the colour mode.
    const bool negative = postScriptJobValueOr(document, setting::negativePrint, 0) == 1;
    emitter.setNegativePrint(negative);
    if (negative) {
        emitter.setSetupFragment1("<< /CMYKInkSet 0 >> setpagedevice\r\n");
        emitter.setSetupFragment2("<< /SpotColorMatching false >> setpagedevice\r\n");
        emitter.setProcessColorModel(0);
        fColorOutput = 0;
    }
    // The setting switches the protocol off, so 0 or an absent setting leaves it on, except for
    // form output, which never uses it.
    emitter.setBinaryProtocol(postScriptJobValueOr(document, setting::binaryProtocolOff, 0) == 0 && !fFormOutput);
    emitter.setAscii85(postScriptJobValueOr(document, setting::ascii85Images, 0) == 1);
    if (postScriptJobValueOr(document, setting::renderingSetupOff, 0) == 1) {
        emitter.setRenderingSetup(0);
    } else {
        emitter.setRenderingSetup(1);
        if (GValueAttribute* frequency = valueAttributeIn(document, setting::screenFrequency))
            emitter.setScreenFrequency(static_cast<WORD>(frequency->value()));
        if (GValueAttribute* angle = valueAttributeIn(document, setting::screenAngle))
            emitter.setScreenAngle(static_cast<WORD>(angle->value()));
    }
    // The device flag overrides the user's choice. Without it, 0 leaves the choice to the device
    // (1 or 8), 2 stays 2, and any other value becomes 1.
    const LONG downloadKind = postScriptJobValueOr(document, setting::fontDownloadFormat, 0);
    if (fDeviceFlagBit30)
        fFontDownloadKind = 1;
    else if (downloadKind == 0)
        fFontDownloadKind = renderDevice() && renderDevice()->attribute958() ? 1 : 8;
    else
        fFontDownloadKind = downloadKind == 2 ? 2 : 1;
    // The fallback is the field's present value, so a document without this setting keeps the
    // restriction already in force.
    fDeviceFontRestriction =
        static_cast<SHORT>(postScriptJobValueOr(document, setting::deviceFontRestriction, fDeviceFontRestriction));
    readResolution(document);
    // Besides the emitter, imagePipeline reads this flag: while it is set, grey images are scaled
    // without the halftone matrix.
    fPreRenderEnhance = postScriptJobValueOr(document, setting::bitsPerPixel, 0) == 2;
    emitter.setPreRenderingEnhance(fPreRenderEnhance ? 2 : 1);
    emitter.setSaverix(static_cast<SHORT>(postScriptJobValueOr(document, setting::saverix, 0)));
    if (renderDevice() && renderDevice()->isDriverLayoutOff())
        emitter.setTumbleOverride();
    emitter.setDuplex(static_cast<SHORT>(postScriptJobValueOr(document, setting::duplex, 0)));
    emitter.setPostRenderingEnhance(static_cast<SHORT>(postScriptJobValueOr(document, setting::crispel, 4)));
    // A job the job language frames has the printer's copies asked for in
    // its header: asked again here, a printer that honours both would
    // print them squared.
    const bool framed = postScriptJobValueOr(document, setting::pjlFraming, 1) != 0;
    // An absent framing setting counts as framed, giving one copy here. Unframed with 3 copies
    // asked for, the emitter gets 3 and collation on. A page's driver copies above 1 replace both
    // in readPageSettings.
    const LONG copies = framed ? 1 : postScriptJobValueOr(document, setting::printerCopies, 1);
    emitter.setNumCopies(static_cast<SHORT>(std::clamp<LONG>(copies, 0, 0x7FFF)));
    emitter.setCollate(copies > 1);
    fScalePatterns = postScriptJobValueOr(document, setting::scalePatterns, 0) == 1;
    // This test is wider than the one given to the emitter, which wants exactly 1. With a value of
    // 2 images still go run-length, but the emitter is told not to use ASCII85.
    fRasterAscii85 = postScriptJobValueOr(document, setting::ascii85Images, 0) != 0;
}

// A refusal by the base class ends the start before any writer state changes. The settings are
// read before the matrix is chosen, since the choice needs the resolution.
WORD GPostScript::handleDocumentStart(GDocumentStart* start) {
    if (const WORD status = GPdl::handleDocumentStart(start))
        return status;
    GAttributeComposite* document = attributesFor(setting::documentState);
    readDocumentSettings(start, document);
    chooseHalftoneMatrix();
    // What the last document left behind would otherwise suppress a tray or media type the first
    // page needs, as both are compared with the previous one and skipped when equal.
    fLastMediaSource = -1;
    fLastMediaType.clear();
    // Nothing is written yet: writeHeaderOnce clears this at the first page, and while it is set
    // the document end and the abort leave out the trailer.
    fHeaderPending = 1;
    fPageCount = 0;
    fFontsStarted = 0;
    fCurrentCodePage = 0;
    fOutputMode = kNoMode;
    fRawOriginShift = 1;
    fInDriverSpace = false;
    forgetHeldState();
    document->clearAllModified();
    enterDocument();
    return takePendingStatus();
}

// A job that never started a page has written nothing, and writes no
// trailer either: a trailer without its header is no document.
//
// The buffer is emptied before the stage leaves the document, since leaving
// lets go of a channel the writer only borrowed.
WORD GPostScript::handleDocumentEnd(GDocumentEnd*) {
    // A form whose end marker never came is closed first, which puts the page's font list and
    // budget back. The release below would otherwise work on the form's list. Without an open
    // capture the call does nothing.
    endFormCapture();
    if (GDownloadedFontList* fonts = downloadedFontList()) {
        // The byte total is read while the list still holds its fonts, so this has to come before
        // they are released.
        releaseBudget(fonts->totalBytes());
        fonts->releaseAll();
    }
    closeDataBracket();
    if (!fFormOutput && !fHeaderPending)
        fEmitter->writeDocumentTrailer(postScriptJobValueOr(attributesFor(setting::documentState), setting::ctrlDAfterTrailer, 0) == 1);
    clearFontFlags();
    resetTextState();
    fCurrentCodePage = 0;
    fHeaderPending = 0;
    fEmitter->flush();
    leaveDocument();
    leaveJob();
    // The pending status is taken first and a failing close replaces it. Only a channel the writer
    // owns is closed here.
    WORD status = takePendingStatus();
    if (ownsOutputChannel()) {
        if (const WORD closed = outputChannel()->close())
            status = closed;
        setOutputChannel(nullptr, false);
    }
    fOutputMode = kNoMode;
    return status;
}

// A sheet held back unfinished goes unsent; the document is closed as its
// end closes it, over the pages that went.
WORD GPostScript::handleJobAbort(GJobAbort* abort) {
    // An abort can come before any page or job has begun; then there is nothing to close, and only
    // the document level is left and its fields cleared.
    if (isInJob()) {
        endFormCapture();
        if (holdsSheet()) {
            // The flush moves what the emitter still buffers into the held sheet, so that it is
            // dropped with the sheet and does not come out ahead of the trailer.
            fEmitter->flush();
            dropSheet();
            fEmitter->forgetPage();
        }
        if (GDownloadedFontList* fonts = downloadedFontList())
            fonts->releaseAll();
        if (!fFormOutput && !fHeaderPending)
            fEmitter->writeDocumentTrailer(postScriptJobValueOr(attributesFor(setting::documentState), setting::ctrlDAfterTrailer, 0) == 1);
        fEmitter->flush();
        leaveJob();
        fPathDepth = 0;
        fScanlineBlock = 0;
        fClipPath = 0;
    }
    leaveDocument();
    fHeaderPending = 0;
    fCurrentMedia = nullptr;
    const WORD status = GPeripheral::handleJobAbort(abort);
    // Taken even when the base class reports a failure, so that an old status does not linger
    // until the next command; the base class's status has precedence.
    const WORD pending = takePendingStatus();
    return status ? status : pending;
}

// ---- pages ----

// The drawing state of the page starts from the initial one, with the
// page's transform marked, so the next drawing command carries it.
void GPostScript::takePageBundle() {
    // The initial state is copied deeply, so that changes made while drawing the page do not reach
    // the state later pages start from. The cache is cleared because attributes looked up before
    // may belong to the bundle just replaced.
    MPersistent* initial = initialAttributes() ? initialAttributes()->findById(setting::drawingState) : nullptr;
    if (initial) {
        workingAttributes()->add(initial->deepCopy());
        clearCache();
        configurationChanged(this);
    }
    // This must follow the replacement above, or the transform would be added to the state being
    // thrown away. A copy is marked, leaving the page's own transform unchanged.
    if (MPersistent* found = attributesFor(setting::pageState)->findByKind(GTransformAttribute::kClassNumber)) {
        auto* transform = static_cast<GTransformAttribute*>(found->copy());
        transform->setModified(1);
        attributesFor(setting::drawingState)->add(transform);
    }
}

// The tray is recorded before it is looked up, so one without a map entry is not searched for
// again on each following page that asks for it. A page with the same tray as the last sends
// nothing.
void GPostScript::readMediaSource(GAttributeComposite* page) {
    GValueAttribute* tray = valueAttributeIn(page, setting::paperSource);
    if (!tray || tray->value() == fLastMediaSource)
        return;
    fLastMediaSource = static_cast<SHORT>(tray->value());
    auto* map =
        dynamic_cast<MAssociationList*>(configuration() ? configuration()->findById(setting::pdlTrayMap) : nullptr);
    const GValueAttribute key(tray->value(), 0);
    auto* entry = map ? dynamic_cast<GValueAttribute*>(map->findValue(&key)) : nullptr;
    if (!entry)
        return;
    // Only the low byte of the entry counts. 0xFD becomes position 3 with manual feed, 0xFE and
    // 0xFF select nothing, and any other value, say 2, goes out as that position with manual feed
    // off.
    BYTE position = static_cast<BYTE>(entry->value());
    int manual = 0;
    if (position == 0xFD) {
        position = 3;
        manual = 1;
    }
    if (position == 0xFF || position == 0xFE)
        return;
    fEmitter->setManualFeed(manual);
    fEmitter->setMediaPosition(position);
}

// The page's own media comes before the document's; with neither, the size is Letter and
// fCurrentMedia stays as it was. Form output still records the media, since images are cut to its
// printable area, but sends neither type nor size.
void GPostScript::readMedia(GAttributeComposite* page, GAttributeComposite* document) {
    GMedia* media = asMedia(page->findById(setting::media));
    if (!media)
        media = asMedia(document->findById(setting::media));
    SHORT width = kLetterWidth, height = kLetterHeight;
    if (media) {
        fCurrentMedia = media;
        width = postScriptJobPointsOf(media->size().x, media->xResolution());
        height = postScriptJobPointsOf(media->size().y, media->yResolution());
        const std::string type(media->mediaType().data(), media->mediaType().length());
        if (!type.empty() && type != fLastMediaType) {
            if (!fFormOutput)
                fEmitter->setMediaType(type);
            fLastMediaType = type;
        }
    }
    if (fFormOutput)
        return;
    const LONG customOrientation = postScriptJobValueOr(page, setting::customSizeOrientation, 0);
    // Asked of the page alone: a media found only in the document does not bring in the custom
    // orientation.
    GMedia* pageMedia = asMedia(page->findById(setting::media));
    if (customOrientation && pageMedia) {
        SHORT lookupId = pageMedia->mediaId();
        // All custom sizes share the map entry of the first custom id. The orientation is sent
        // when that lookup finds no entry, or one whose low word is 0x4000 or more.
        if (lookupId > paperid::firstCustom && lookupId <= paperid::lastCustom)
            lookupId = paperid::firstCustom;
        auto* map =
            dynamic_cast<MAssociationList*>(configuration() ? configuration()->findById(setting::mediaSizeMap) : nullptr);
        const GValueAttribute key(lookupId, 0);
        auto* entry = map ? dynamic_cast<GSelectionString*>(map->findValue(&key)) : nullptr;
        if ((!entry || static_cast<WORD>(entry->value()) >= 0x4000) && fOutputMode != kRawMode)
            fEmitter->setCustomSizeOrientation(static_cast<int>(customOrientation));
    }
    fEmitter->setPageSize(width, height);
}

// The colour-control choices of the page's kind of object, as the printer's
// fragments of PostScript for them.
void GPostScript::readColorControl(GAttributeComposite* document) {
    MPersistent* control = document->findById(setting::colorControl);
    if (!control)
        return;
    const LONG use = postScriptJobValueOr(document, setting::colorControlMode, -1);
    // The page count is raised only after this runs, so 0 means the first page. Mode 10 gives the
    // default control to the first page alone, mode 9 to every page but the first.
    if ((fPageCount == 0 && use == 10) || (fPageCount != 0 && use == 9))
        control = document->findById(setting::defaultColorControl);
    auto* huewise = dynamic_cast<GHuewiseEnhancedAttribute*>(control);
    if (!huewise)
        return;
    const GCountedRef holder(configuration());
    std::array<std::string, 6> fragments;
    for (int kind = 0; kind < 3; ++kind)
        for (int setting = 0; setting < 2; ++setting) {
            BYTE choice = 0;
            huewise->value(kind, setting, choice);
            // Each kind fills two neighbouring places, colour map then halftone: kind 2 with
            // setting 1 lands in place 5. The loop variable does not hide the setting namespace,
            // because a name before :: is looked up only among namespaces, types and templates.
            lookupMappedString(fragments[static_cast<size_t>(kind * 2 + setting)],
                               setting == 0 ? setting::colorMapChoiceMap : setting::halftoneChoiceMap, holder, choice);
        }
    fEmitter->setColorControlFragments(fragments);
}

void GPostScript::readPageSettings(GAttributeComposite* page) {
    // Only a count above 1 replaces what the document set, and it turns collation off with it; 1,
    // 0 or an absent setting leaves the document's copies alone.
    const LONG copies = postScriptJobValueOr(page, setting::driverCopies, 0);
    if (copies > 1) {
        fEmitter->setNumCopies(static_cast<SHORT>(std::min<LONG>(copies, 0x7FFF)));
        fEmitter->setCollate(0);
    }
    // Quarter turns become 0 to 3, so 270 gives 3; an angle that is not one of these prints as 0.
    BYTE orientation = 0;
    switch (postScriptJobValueOr(page, setting::orientation, 0)) {
    case 90: orientation = 1; break;
    case 180: orientation = 2; break;
    case 270: orientation = 3; break;
    default: break;
    }
    fEmitter->setOrientation(orientation);
    readMediaSource(page);
}

void GPostScript::writeHeaderOnce(GAttributeComposite* document) {
    if (!fHeaderPending)
        return;
    if (!fFormOutput) {
        // The print area has to be known before the header is written. The fallback of -1 means
        // the setting is absent and nothing is said, while a stored 0 explicitly turns the
        // extended area off.
        if (const LONG area = postScriptJobValueOr(document, setting::edgeToEdge, -1); area >= 0)
            fEmitter->setExtendedPrintArea(area != 0);
        fEmitter->writeDocumentHeader(postScriptJobValueOr(document, setting::ctrlDBeforeHeader, 0) == 1);
        fOutputMode = kDeviceMode;
    } else {
        // Form output gets no document header, yet the pending flag is cleared all the same, so
        // the later checks test fFormOutput as well.
        fOutputMode = kRawMode;
    }
    fHeaderPending = 0;
    fDataBracketDefined = fDataBracketOpen = false;
    clearFontFlags();
}

WORD GPostScript::handlePageStart(GPageStart* page) {
    if (const WORD status = GPdl::handlePageStart(page))
        return status;
    // Every page is a job of its own on the channel, so from the second page on the previous job
    // is ended first. A failure returns before any page state has changed.
    if (GOutputChannel* channel = outputChannel()) {
        if (fPageCount > 0)
            if (const WORD status = channel->endJob())
                return status;
        if (const WORD status = channel->startJob())
            return status;
    }
    fPlacement.reset();
    fInDriverSpace = false;
    takePageBundle();
    // Marked on the page's own drawing state, which the bundle replaced.
    forgetHeldState();
    // Each page selects its fonts anew: the page's gsave and grestore
    // leave the printer without the font the last page selected.
    resetTextState();
    GAttributeComposite* pageState = attributesFor(setting::pageState);
    GAttributeComposite* document = attributesFor(setting::documentState);
    if (!fFormOutput)
        readPageSettings(pageState);
    readMedia(pageState, document);
    if (fColorOutput == 0 || fColorOutput == 1)
        readColorControl(document);
    // Raised after the channel and colour-control steps, which need the number of pages before
    // this one, and before the header is written.
    ++fPageCount;
    closeDataBracket();
    writeHeaderOnce(document);
    if (!fFormOutput) {
        if (holdsSheets()) {
            // Flushed before the sheet is held, so that the document header goes out now; dropping
            // the sheet on an abort then takes only the page with it.
            fEmitter->flush();
            holdSheet();
        }
        fEmitter->writePageHeader();
    }
    pageState->clearAllModified();
    enterPage();
    return takePendingStatus();
}

WORD GPostScript::handlePageEnd(GPageEnd*) {
    enterDocument();
    if (!fFormOutput) {
        closeDataBracket();
        fEmitter->writePageTrailer();
        // The trailer must be flushed into the sheet before the sheet is released, or the page
        // would go out without its end.
        fEmitter->flush();
        releaseSheet();
    }
    fPathDepth = 0;
    setBuildingClipPath(0);
    // readMedia leaves this field alone when it finds no media, so clearing it keeps this page's
    // printable area from cutting the next page's images.
    fCurrentMedia = nullptr;
    fInDriverSpace = false;
    return takePendingStatus();
}
