// The PCL XL writer's job and pages: the header line and the session around
// the job, the page start with orientation, tray, media type and size, the
// page end with its copies, the abort, the first half of a manual duplex
// job and data passed through to the printer.
#include "pclxl/lynxel.h"

#include "framework/core/iterator.h"
#include "framework/device/media.h"
#include "framework/services/output_channel.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "fonts/downloaded_font_list.h"
#include "graphics/huewise_attribute.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"
#include "pclxl/xl_attribute_writers.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_session_operators.h"
#include "pclxl/xl_vendor_operators.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "raster/dither_matrix.h"

#include <algorithm>
#include <vector>

namespace {

constexpr SHORT kDefaultResolution = 600;
constexpr uint32_t kHalftone18Extension = 0x7A712008;
constexpr uint32_t kHalftone22Extension = 0x7A712009;

// Who made the stream, told to anyone reading the job file.
constexpr std::string_view kNotice = " PD Laser PCL XL driver";

LONG lynxelJobValueOr(GValueAttribute* attribute, LONG fallback) {
    return attribute ? attribute->value() : fallback;
}

// A resolution that cannot be one (none, zero or negative) counts as absent:
// every later division by it stays defined.
SHORT usableResolution(GValueAttribute* attribute) {
    const LONG value = lynxelJobValueOr(attribute, kDefaultResolution);
    return value > 0 && value <= 0x7FFF ? static_cast<SHORT>(value) : kDefaultResolution;
}

void vendorExtensionAlone(XLStream* s, uint32_t extension) {
    xlAttr(s, XLAttribute::VUExtension, extension);
    xlOperator(s, XLOperator::VendorUnique);
}

std::string stringValue(MPersistent* object) {
    if (auto* text = dynamic_cast<GStringAttribute*>(object))
        return text->value().data();
    if (auto* selection = dynamic_cast<GSelectionString*>(object))
        return selection->string().data();
    return {};
}

void sendBytesAttribute(XLStream* s, XLAttribute id, const std::string& text) {
    xlAttrBytes(s, id, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

// ---- the header ----

void GLynxel::writeStreamHeader(int noComment) {
    std::string comment;
    if (!noComment) {
        comment = kNotice;
        MPersistent* found = attributesFor(setting::documentState)->findById(setting::headerModelName);
        auto* tail = dynamic_cast<GStringAttribute*>(found);
        const std::string text = tail ? tail->value().data() : std::string();
        if (const size_t last = text.rfind(';'); last != std::string::npos) {
            comment += ' ';
            // A control byte, a line feed above all, would end the header line
            // early and leave the rest to be read as operators.
            std::copy_if(text.begin() + static_cast<std::ptrdiff_t>(last), text.end(), std::back_inserter(comment),
                         [](char c) { return static_cast<unsigned char>(c) >= 32; });
        }
    }
    WORD protocol = 0, revision = 0;
    protocolClass(protocol, revision);
    xlWriteStreamHeader(fStream, protocol, revision, comment.data(), comment.size());
}

// ---- the session ----

void GLynxel::readDocumentSettings(GAttributeComposite* document) {
    fColorOutput = lynxelJobValueOr(valueAttributeIn(document, setting::colorMode), -1) == 0;
    fEdgeToEdge = lynxelJobValueOr(valueAttributeIn(document, setting::edgeToEdge), 0) == 1;
    MPersistent* resolution = document->findById(setting::resolutionGroup);
    GValueAttribute* horizontal = valueAttributeIn(resolution, setting::xResolution);
    GValueAttribute* vertical = valueAttributeIn(resolution, setting::yResolution);
    fXResolution = horizontal && vertical ? usableResolution(horizontal) : kDefaultResolution;
    fYResolution = horizontal && vertical ? usableResolution(vertical) : kDefaultResolution;
    if (GValueAttribute* scaling = valueAttributeIn(document, setting::scalePatterns))
        fScalePatterns = scaling->value() == 1;
    fTwoBitMode = lynxelJobValueOr(valueAttributeIn(document, setting::bitsPerPixel), 0) == 2;
    if (GValueAttribute* compression = valueAttributeIn(document, setting::imageCompression))
        fCompression = static_cast<SHORT>(compression->value());
    if (GValueAttribute* mode = valueAttributeIn(document, setting::imageMode))
        fImageMode = static_cast<SHORT>(mode->value());
    MPersistent* printer = renderDevice() ? renderDevice()->configuration() : nullptr;
    switch (fImageMode) {
    case 1:
        fCompression = printer && printer->findById(setting::jpegRefused) ? 0 : 4;
        break;
    case 0: {
        const LONG choice = lynxelJobValueOr(valueAttributeIn(document, setting::portKind), 3);
        if (choice == 1 || choice == 2)
            fCompression = 512;
        else if (choice == 3)
            fCompression = 4;
        break;
    }
    case 2:
        fCompression = 512;
        break;
    default:
        break;
    }
}

void GLynxel::chooseDitherMatrix(GAttributeComposite* document) {
    fDitherMatrix.reset();
    MPersistent* config = configuration();
    MPersistent* list = config ? config->findById(setting::ditherMatrixList) : nullptr;
    if (!list)
        return;
    std::vector<GCountedPtr> matrices;
    auto items = list->createIterator();
    while (items->advance())
        matrices.emplace_back(items->current());
    const bool alternative = lynxelJobValueOr(valueAttributeIn(document, setting::alternativeDither), 0) == 1 &&
                             lynxelJobValueOr(valueAttributeIn(document, setting::saverix), 0) == 1;
    LONG position = -1;
    fDitherMatrix.reset(findDitherMatrix(static_cast<WORD>(fXResolution), static_cast<WORD>(fYResolution),
                                         static_cast<BYTE>(lynxelJobValueOr(valueAttributeIn(document, setting::bitsPerPixel), 0)),
                                         static_cast<BYTE>(lynxelJobValueOr(valueAttributeIn(document, setting::imageLightness), 0)),
                                         static_cast<SHORT>(lynxelJobValueOr(valueAttributeIn(document, setting::lineScreen), 0)),
                                         matrices, position, alternative ? TRUE : FALSE));
}

GDitherMatrix* GLynxel::ditherMatrix() const {
    return static_cast<GDitherMatrix*>(fDitherMatrix.get());
}

// Raw strings go to the channel after everything the stream held before
// them, and only while the channel still takes output.
void GLynxel::sendRawStrings() {
    MPersistent* strings = attributesFor(setting::documentState)->findById(setting::extensionWriterBytes);
    if (!strings)
        return;
    xlFlushStream(fStream);
    auto items = strings->createIterator();
    while (items->advance()) {
        auto* text = dynamic_cast<GStringAttribute*>(items->current());
        GOutputChannel* channel = outputChannel();
        if (!text || !channel || !outputEnabled() || text->value().length() == 0)
            continue;
        DWORD written = 0;
        if (const WORD status = channel->write(reinterpret_cast<const BYTE*>(text->value().data()),
                                               static_cast<DWORD>(text->value().length()), &written)) {
            setOutputEnabled(0);
            setWriteError(status);
        }
    }
}

WORD GLynxel::handleDocumentStart(GDocumentStart* start) {
    if (const WORD status = GPdl::handleDocumentStart(start))
        return status;
    // A stream that could not be made, or that died in an earlier job, is
    // made again.
    if (!fStream || fStream->error != kXLErrorNone)
        createStream();
    if (!fStream)
        return kStreamFailed;
    GAttributeComposite* document = attributesFor(setting::documentState);
    writeStreamHeader(0);
    readDocumentSettings(document);
    chooseDitherMatrix(document);
    xlBeginSessionErrorReport(fStream, static_cast<uint16_t>(fXResolution), static_cast<uint16_t>(fYResolution), 0,
                              3);
    xlOpenDataSourceDataOrg(fStream, 0, 1);
    fLastMediaSource = -1;
    forgetHeldState();
    if (GValueAttribute* style = valueAttributeIn(document, setting::deviceRenderingStyle))
        xlVendorUnique2002(fStream, static_cast<uint8_t>(style->value()));
    if (GValueAttribute* downloadMode = valueAttributeIn(document, setting::fontDownloadMode))
        budget().setMode(static_cast<WORD>(downloadMode->value()));
    document->clearAllModified();
    enterDocument();
    sendRawStrings();
    return takeStatus();
}

// The stream is emptied before the stage leaves the document, since leaving
// lets go of a channel the writer only borrowed.
WORD GLynxel::handleDocumentEnd(GDocumentEnd*) {
    sendRawStrings();
    releaseDownloadsAtSessionEnd();
    xlCloseDataSource(fStream);
    xlEndSession(fStream);
    xlFlushStream(fStream);
    leaveDocument();
    leaveJob();
    const WORD pending = takeStatus();
    if (!ownsOutputChannel())
        return pending;
    const WORD closed = outputChannel()->close();
    setOutputChannel(nullptr, false);
    return closed ? closed : pending;
}

// A printer closes what is open in the order it was opened: an abort inside
// a page ends the scan and the page before the data source and the session.
// A sheet held back unfinished goes unsent instead, page start and all.
WORD GLynxel::handleJobAbort(GJobAbort* abort) {
    if (isInJob()) {
        releaseDownloadsAtSessionEnd();
        if (holdsSheet()) {
            xlFlushStream(fStream);
            dropSheet();
        } else {
            if (isInScanlines())
                xlOperator(fStream, XLOperator::EndScan);
            if (isInPage())
                xlOperator(fStream, XLOperator::EndPage);
        }
        xlCloseDataSource(fStream);
        xlEndSession(fStream);
        xlFlushStream(fStream);
        leaveJob();
        fPathDepth = 0;
        fScanlineBlock = 0;
        fClipPath = 0;
    }
    fCurrentMedia = nullptr;
    leaveDocument();
    const WORD status = GPeripheral::handleJobAbort(abort);
    if (ownsOutputChannel())
        setOutputChannel(nullptr, false);
    const WORD pending = takeStatus();
    return status ? status : pending;
}

// A Comment whose data is 120 letters: the printer ends the first half of
// the job on it, and it fills the channel's last block.
WORD GLynxel::handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) {
    static constexpr BYTE kOpening[] = {0xC8, 0xC0, 0x78};
    static constexpr BYTE kClosing[] = {0xF8, 0x81, 0x47};
    const std::vector<BYTE> letters(120, 'H');
    xlRawBytes(fStream, kOpening, sizeof kOpening);
    xlRawBytes(fStream, letters.data(), letters.size());
    xlRawBytes(fStream, kClosing, sizeof kClosing);
    xlFlushStream(fStream);
    if (const WORD pending = takeStatus())
        return pending;
    return outputChannel() ? outputChannel()->endJob() : 0;
}

WORD GLynxel::handlePassThrough(GPassThroughCommand* command) {
    if (command->targetClass() != kClassNumber)
        return 0;
    xlFlushStream(fStream);
    xlPassThrough(fStream, command->data(), command->length());
    // The bytes may have set anything.
    forgetHeldState();
    return takeStatus();
}

// ---- pages ----

// The drawing state of the page starts from the initial one, with the page's
// transform marked, so the next drawing command carries it; the printer
// starts the page from its own defaults.
void GLynxel::takePageBundle() {
    fSentPlacement.reset();
    fHalftoneChoice = MappedChoice{};
    fColorMapChoice = MappedChoice{};
    MPersistent* initial = initialAttributes() ? initialAttributes()->findById(setting::drawingState) : nullptr;
    if (initial) {
        workingAttributes()->add(initial->deepCopy());
        clearCache();
        configurationChanged(this);
    }
    // Searched without an iterator, so that a page of a warm writer
    // allocates nothing.
    if (MPersistent* found = attributesFor(setting::pageState)->findByKind(GTransformAttribute::kClassNumber)) {
        auto* transform = static_cast<GTransformAttribute*>(found->copy());
        transform->setModified(1);
        attributesFor(setting::drawingState)->add(transform);
    }
    // Marked on the page's own drawing state, which replaced the last one.
    forgetHeldState();
}

void GLynxel::sendHalftoneSelection() {
    const GDitherMatrix* matrix = ditherMatrix();
    if (!matrix || matrix->downloadFlag() || matrix->bitsPerPixel() != 2 || matrix->xResolution() != 600 ||
        matrix->yResolution() != 600)
        return;
    if (matrix->modeCode() == 18)
        vendorExtensionAlone(fStream, kHalftone18Extension);
    else if (matrix->modeCode() == 22)
        vendorExtensionAlone(fStream, kHalftone22Extension);
}

void GLynxel::sendMediaSource(GAttributeComposite* pageState) {
    GValueAttribute* tray = valueAttributeIn(pageState, setting::paperSource);
    if (!tray)
        return;
    GMedia* media = asMedia(pageState->findById(setting::media));
    const bool custom = media && media->mediaId() >= paperid::firstCustom && media->mediaId() <= paperid::lastCustom;
    if (tray->value() == fLastMediaSource && !custom)
        return;
    BYTE code = 0;
    auto* map =
        dynamic_cast<MAssociationList*>(configuration() ? configuration()->findById(setting::pdlTrayMap) : nullptr);
    if (map) {
        const GValueAttribute key(tray->value(), 0);
        if (auto* value = dynamic_cast<GValueAttribute*>(map->findValue(&key)))
            code = static_cast<BYTE>(value->value());
    }
    fLastMediaSource = static_cast<SHORT>(tray->value());
    xlAttr(fStream, XLAttribute::MediaSource, uint8_t{code});
}

void GLynxel::sendMedia(GAttributeComposite* pageState, BYTE orientation) {
    GMedia* media = asMedia(pageState->findById(setting::media));
    auto* map =
        dynamic_cast<MAssociationList*>(configuration() ? configuration()->findById(setting::mediaSizeMap) : nullptr);
    if (!media || !map)
        return;
    fCurrentMedia = media;
    // Every page names its type, so that none falls back on the job
    // header's type where the last page's was meant.
    const std::string type = media->mediaType().data();
    if (!type.empty())
        sendBytesAttribute(fStream, XLAttribute::MediaType, type);
    SHORT lookupId = media->mediaId();
    if (lookupId > paperid::firstCustom && lookupId <= paperid::lastCustom)
        lookupId = paperid::firstCustom;
    const GValueAttribute key(lookupId, 0);
    const std::string name = stringValue(map->findValue(&key));
    if (!name.empty()) {
        sendBytesAttribute(fStream, XLAttribute::MediaSize, name);
        return;
    }
    // Media of no resolution has no size in inches; it counts as 600 dpi.
    // A size is a count of dots, never negative: the 16 bits read unsigned.
    const real xDpi = media->xResolution() ? real(media->xResolution()) : real(600.0f);
    const real yDpi = media->yResolution() ? real(media->yResolution()) : real(600.0f);
    XLPoint<real> size{real(static_cast<WORD>(media->size().x)) / xDpi, real(static_cast<WORD>(media->size().y)) / yDpi};
    if (orientation == 1 || orientation == 3)
        std::swap(size.x, size.y);
    xlAttr(fStream, XLAttribute::CustomMediaSize, size);
    xlAttr(fStream, XLAttribute::CustomMediaSizeUnits, uint8_t{0});
}

void GLynxel::sendHalftoneDownload() {
    const GDitherMatrix* matrix = ditherMatrix();
    if (!matrix || !matrix->downloadFlag())
        return;
    const WORD width = matrix->width(), height = matrix->height();
    std::vector<BYTE> thresholds(size_t{width} * height);
    matrix->copyThresholds(thresholds.data(), width, height);
    xlAttr(fStream, XLAttribute::DitherMatrixSize, XLPoint<uint16_t>{width, height});
    xlAttr(fStream, XLAttribute::DitherMatrixDepth, uint8_t{2});
    xlAttr(fStream, XLAttribute::DitherMatrixDataType, uint8_t{0});
    xlOperator(fStream, XLOperator::SetHalftoneMethod);
    xlDataLength(fStream, static_cast<uint32_t>(thresholds.size()));
    xlRawBytes(fStream, thresholds.data(), thresholds.size());
}

WORD GLynxel::handlePageStart(GPageStart* page) {
    if (const WORD status = GPdl::handlePageStart(page))
        return status;
    if (GOutputChannel* channel = outputChannel())
        if (const WORD status = channel->startJob())
            return status;
    if (holdsSheets()) {
        xlFlushStream(fStream);
        holdSheet();
    }
    takePageBundle();
    GAttributeComposite* pageState = attributesFor(setting::pageState);
    sendHalftoneSelection();
    if (GValueAttribute* copies = valueAttributeIn(pageState, setting::driverCopies))
        fPageCopies = static_cast<SHORT>(copies->value());
    BYTE orientation = 0;
    switch (lynxelJobValueOr(valueAttributeIn(pageState, setting::orientation), 0)) {
    case 90: orientation = 1; break;
    case 180: orientation = 2; break;
    case 270: orientation = 3; break;
    default: break;
    }
    xlAttr(fStream, XLAttribute::Orientation, uint8_t{orientation});
    sendMediaSource(pageState);
    sendMedia(pageState, orientation);
    xlOperator(fStream, XLOperator::BeginPage);
    resetTextState();
    // The colour control filter gives each page its enhanced colour control.
    if (auto* treatment = dynamic_cast<GHuewiseEnhancedAttribute*>(pageState->findById(setting::colorControl)))
        writeColorTreatment(treatment);
    sendHalftoneDownload();
    if (fHeld.clipMode.takes(0))
        xlOperatorWith(fStream, XLAttribute::ClipMode, uint8_t{0}, XLOperator::SetClipMode);
    pageState->clearAllModified();
    enterPage();
    return takeStatus();
}

// Every page reaches the spooler when it ends.
WORD GLynxel::handlePageEnd(GPageEnd*) {
    enterDocument();
    const bool copies = valueAttributeIn(attributesFor(setting::pageState), setting::driverCopies) != nullptr;
    xlAttr(fStream, XLAttribute::PageCopies, static_cast<uint16_t>(copies ? fPageCopies : 1));
    xlOperator(fStream, XLOperator::EndPage);
    xlFlushStream(fStream);
    releaseSheet();
    fPathDepth = 0;
    fClipPath = 0;
    fCurrentMedia = nullptr;
    return takeStatus();
}

// The printer forgets the session's fonts when it ends: the records give
// their bytes back without a RemoveFont each, and the next session sends
// them again.
void GLynxel::releaseDownloadsAtSessionEnd() {
    fSessionEnding = 1;
    if (GDownloadedFontList* fonts = downloadedFontList())
        fonts->releaseAll();
    fSessionEnding = 0;
    resetTextState();
}
