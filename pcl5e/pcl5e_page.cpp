// Page setup and page end of the PCL 5e writer: orientation, duplex, paper
// source, media type and size, the registration of custom sizes, the
// picture frame, the pattern reference point and the top offset; at the
// end the copy count and a form feed. Settings that did not change since
// the last page are not sent again.
#include "pcl5e/pcl5e.h"

#include "framework/core/iterator.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/services/output_channel.h"
#include "framework/settings/association.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/color_paint.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"
#include "pcl5e/numeric_limits.h"
#include "pcl5e/pcl_buffer.h"
#include "pipeline/render_device.h"
#include "raster/dither_matrix.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr BYTE kPageDefaultSource = 7;

constexpr int kCapabilityOrientationSwap = 3;
constexpr int kCapabilityWholeOffsets = 4;
constexpr int kCapabilityCustomPage = 9;
constexpr int kCapabilityCustomFrame = 10;
constexpr int kDuplexCommandAllowed = 11;  // the inverted capability 11

MPersistent* configurationObject(GConfiguration* configuration, DWORD id) {
    return configuration ? configuration->findById(id) : nullptr;
}

LONG decipoints(LONG dots, LONG resolution) {
    return dots * 720 / usableResolution(resolution);
}

void putBigEndian(BYTE* at, LONG value) {
    at[0] = static_cast<BYTE>((value >> 8) & 0xFF);
    at[1] = static_cast<BYTE>(value & 0xFF);
}

// The PCL source code of a paper source: the tray map's entry for it, else
// the printer's automatic selection.
LONG sourceCode(MPersistent* map, SHORT source) {
    if (map && map->isKindOf(MAssociationList::kClassNumber)) {
        const GValueAttribute key(source, 0);
        MPersistent* value = static_cast<MAssociationList*>(map)->findValue(&key);
        if (auto* code = dynamic_cast<GValueAttribute*>(value))
            return code->value() & 0xFF;
        if (auto* code = dynamic_cast<GSelectionString*>(value))
            return code->value() & 0xFF;
    } else if (map && map->isKindOf(GResourceMappingList::kClassNumber)) {
        if (GResourceMapping* mapping = static_cast<GResourceMappingList*>(map)->findByItemId(source))
            return mapping->code() & 0xFF;
    }
    return kPageDefaultSource;
}

}  // namespace

// ---- cursor and orientation ----

void GPcl5e::setOrientation(BYTE code) {
    if (code == fOrientationCode)
        return;
    send("#1B&l%fA%A0O", {code});
    fOrientationCode = code;
}

void GPcl5e::moveCursor(LONG x, LONG y, bool forceX, bool forceY) {
    enterPclMode(0, false);
    const bool moveX = forceX || fHeld.cursorXUnknown || x != fHeld.cursorX;
    const bool moveY = forceY || fHeld.cursorYUnknown || y != fHeld.cursorY;
    fHeld.cursorXUnknown = fHeld.cursorYUnknown = false;
    if (moveX && moveY)
        send("#1B*p%fA%A0x%fB%A0Y", {x, y});
    else if (moveX)
        send("#1B*p%fA%A0X", {x});
    else if (moveY)
        send("#1B*p%fA%A0Y", {y});
    fHeld.cursorX = x;
    fHeld.cursorY = y;
}

void GPcl5e::formatCursor(LONG x, LONG y, bool forceX, bool forceY, std::span<BYTE> destination,
                          size_t& position) {
    const bool moveX = forceX || fHeld.cursorXUnknown || x != fHeld.cursorX;
    const bool moveY = forceY || fHeld.cursorYUnknown || y != fHeld.cursorY;
    fHeld.cursorXUnknown = fHeld.cursorYUnknown = false;
    fHeld.cursorX = x;
    fHeld.cursorY = y;
    if (!moveX && !moveY)
        return;
    // Characters are placed one cursor command each: printed without a
    // format string, which would cost more than the rest of the character.
    // The escape, then each value (at most 11 characters) and its letter.
    constexpr size_t kValueRoom = 11;
    char command[3 + 2 * (kValueRoom + 1)];
    char* end = std::copy_n("\x1b*p", 3, command);
    if (moveX) {
        end = std::to_chars(end, end + kValueRoom, x).ptr;
        *end++ = moveY ? 'x' : 'X';
    }
    if (moveY) {
        end = std::to_chars(end, end + kValueRoom, y).ptr;
        *end++ = 'Y';
    }
    const size_t room = destination.size() - std::min(position, destination.size());
    const size_t length = std::min(static_cast<size_t>(end - command), room);
    if (length == 0)
        return;
    std::memcpy(destination.data() + position, command, length);
    position += length;
}

void GPcl5e::pageCopies(MPersistent* bundle, LONG& copies) {
    if (GValueAttribute* count = valueAttributeIn(bundle, setting::driverCopies))
        copies = count->value();
}

// ---- page start ----

// The GL/2 state of a page: nothing drawn, the page unscaled (what the
// printer holds went with the page start's startPage).
void GPcl5e::resetPageState() {
    fPolygonState = 0;
    fPenPosition = {};
    fRotationSent = -1;
    fDashed = 0;
    fPageTransformSent = false;
    fPageScale = GScaleFactors{};
    fPageOffset = GPoint{};
    fPageRotation = 0;
    fPageScalingSent = 0;
    fKeptBrush.reset();
}

WORD GPcl5e::handlePageStart(GPageStart* page) {
    if (const WORD status = GPdl::handlePageStart(page))
        return status;
    if (fPageCount != 0 && outputChannel()) {
        flushBuffer();
        if (const WORD status = outputChannel()->endJob())
            return status;
        if (const WORD status = outputChannel()->startJob())
            return status;
    }
    if (holdsSheets()) {
        flushBuffer();
        holdSheet();
    }
    enterPclMode(0, true);
    takePageBundle();
    // Marked on the page's own drawing state, which replaced the last one.
    fHeld.startPage();
    resendDrawingParts();

    GAttributeComposite* pageState = attributesFor(setting::pageState);
    GValueAttribute* orientation = valueAttributeIn(pageState, setting::orientation);
    LONG degrees = orientation ? orientation->value() : 0;
    BYTE code = 0;
    switch (degrees) {
    case 90: code = 1; break;
    case 180: code = 2; break;
    case 270: code = 3; break;
    default: degrees = 0; break;
    }
    resetPageState();
    resetTextForPage();
    fOrientationCode = -1;
    setOrientation(code);
    sendDuplex(pageState);
    sendPaperSource(pageState);
    sendMedia(pageState, code, degrees);

    send("#1B&l0E");
    const LONG width = ditherWidth();
    const LONG originX = fWorkingMedia ? fWorkingMedia->printableOrigin().x : 0;
    moveCursor(width - positiveModulo(originX - 1, width), 14, true, true);
    send("#1B*pR");
    if (fEdgeToEdge)
        sendEdgeToEdge(code);
    sendPictureFrame(code);
    moveCursor(0, fWorkingMedia ? fWorkingMedia->printableOrigin().y : 0, true, true);
    send("#1B*c0T");
    sendTopOffset(code);
    enterPage();
    return takePendingError();
}

// The drawing state of the page starts from the initial one, with the page's
// transform marked, so the next drawing command carries it.
void GPcl5e::takePageBundle() {
    MPersistent* initial = initialAttributes() ? initialAttributes()->findById(setting::drawingState) : nullptr;
    MPersistent* fresh = initial ? initial->deepCopy() : new GState(setting::drawingState);
    workingAttributes()->add(fresh);
    clearCache();
    configurationChanged(this);
    MPersistent* pageState = attributesFor(setting::pageState);
    auto items = pageState->createIterator();
    while (items->advance()) {
        MPersistent* item = items->current();
        if (item && item->isKindOf(GTransformAttribute::kClassNumber)) {
            auto* transform = static_cast<GTransformAttribute*>(item->copy());
            transform->setModified(1);
            attributesFor(setting::drawingState)->add(transform);
            break;
        }
    }
}

// A printer without a duplex unit is never asked to turn its sheets: its job
// header has told it the job is one-sided, and manual duplexing prints the
// second sides in a pass of their own. A writer driven without a device has
// no printer to ask and follows the pages.
bool GPcl5e::printerTurnsSheets() const {
    if (!renderDevice())
        return true;
    const GValueAttribute* unit = valueAttributeIn(renderDevice()->configuration(), setting::duplexUnitAvailable);
    return unit && unit->value() != 0;
}

// A simplex page always starts a sheet; duplex goes on only at the front of
// a sheet, and off at once.
void GPcl5e::sendDuplex(GAttributeComposite* pageState) {
    if (fDuplex == 0 && fPageCount % 2 == 1)
        ++fPageCount;
    if (!hasCapability(kDuplexCommandAllowed) || !printerTurnsSheets())
        return;
    GValueAttribute* duplex = valueAttributeIn(pageState, setting::duplex);
    if (!duplex || duplex->value() == fDuplex)
        return;
    if (duplex->value() != 0 && fPageCount % 2 != 0)
        return;
    fDuplex = duplex->value();
    send("#1B&l%fA%A0S", {fDuplex == 1 ? 2 : fDuplex == 2 ? 1 : 0});
}

void GPcl5e::sendPaperSource(GAttributeComposite* pageState) {
    GValueAttribute* source = valueAttributeIn(pageState, setting::paperSource);
    if (!source || source->value() == fPaperSourceSent)
        return;
    fPaperSourceSent = source->value();
    send("#1B&l%fA%A0H", {sourceCode(configurationObject(configuration(), setting::pdlTrayMap), fPaperSourceSent)});
}

void GPcl5e::sendMedia(GAttributeComposite* pageState, BYTE& code, LONG& degrees) {
    fCustomPage = false;
    fWorkingMedia = nullptr;
    fOwnMedia.reset();
    GMedia* media = asMedia(pageState->findById(setting::media));
    auto* map = dynamic_cast<MAssociationList*>(configurationObject(configuration(), setting::mediaSizeMap));
    if (!media || !map)
        return;
    fWorkingMedia = media;
    SHORT lookupId = media->mediaId();
    if (lookupId > paperid::firstCustom && lookupId <= paperid::lastCustom)
        lookupId = paperid::firstCustom;
    const GValueAttribute key(lookupId, 0);
    auto* entry = dynamic_cast<GSelectionString*>(map->findValue(&key));
    fCustomPage = !entry || entry->value() >= paperid::firstCustom;
    if (hasCapability(kCapabilityCustomPage) && fCustomPage && code == 3) {
        code = 1;
        degrees = 90;
        setOrientation(1);
    }
    if (normalizeAngle(media->orientation()) != degrees) {
        fOwnMedia = std::make_unique<GMedia>(*media);
        if (renderDevice())
            renderDevice()->reorientMedia(*fOwnMedia, static_cast<int>(degrees));
        fWorkingMedia = fOwnMedia.get();
    }
    sendMediaType();
    ++fPageCount;
    send("#1B&a0P");
    sendPageSize(code, entry);
    if (fCustomPage && !hasCapability(kCapabilityCustomPage) && hasCapability(kCapabilityCustomFrame))
        sendCustomMargins(code);
    if (!hasCapability(kCapabilityCustomPage) && !hasCapability(kCapabilityCustomFrame)) {
        if (fCustomPage)
            sendCustomRegistration(degrees);
        else
            send("#1B&l0u0Z");
    }
}

// The media type goes by its number in the media-type map, or else by name
// (a type the map does not number included, so that it is never lost); the
// name is sent as it is, since a "#" or "%" in it would otherwise be read as
// a template directive and desynchronise the printer. Every page names its
// type: a page without one would leave the printer free to take the job
// header's type instead of the last page's.
void GPcl5e::sendMediaType() {
    const std::string name = fWorkingMedia->mediaType().data();
    configurePalettes();
    if (name.empty())
        return;
    bool numbered = false;
    MPersistent* map = configurationObject(configuration(), setting::mediaTypeMap);
    if (map && map->isKindOf(MAssociationList::kClassNumber)) {
        auto items = map->createIterator();
        while (!numbered && items->advance()) {
            MPersistentAssociation* association = asAssociation(items->current());
            auto* text = association ? dynamic_cast<GStringAttribute*>(association->value()) : nullptr;
            auto* number = association ? dynamic_cast<GValueAttribute*>(association->key()) : nullptr;
            if (text && number && name == text->value().data()) {
                send("#1B&l%fA%A0M", {number->value()});
                numbered = true;
            }
        }
    }
    if (!numbered) {
        send("#1B&n%fA%A0Wd", {static_cast<LONG>(name.size()) + 1});
        putBytes(reinterpret_cast<const BYTE*>(name.data()), static_cast<LONG>(name.size()));
    }
}

void GPcl5e::sendPageSize(BYTE code, GSelectionString* entry) {
    const bool customPage = hasCapability(kCapabilityCustomPage);
    const SHORT mediaId = fWorkingMedia->mediaId();
    if (mediaId == fMediaIdSent) {
        if (customPage && fCustomPage)
            send("#1B&l101A");
        return;
    }
    fMediaIdSent = mediaId;
    if (fCustomPage && !customPage && hasCapability(kCapabilityCustomFrame)) {
        const GShortPair size = fWorkingMedia->size();
        const bool turned = code == 1 || code == 3;
        send("#1B&f%fA720*C+1-C/%A0i%fB720*D+1-D/%A0J",
             {turned ? size.y : size.x, turned ? size.x : size.y, usableResolution(fXResolution),
              usableResolution(fYResolution)});
    }
    if (entry && !fCustomPage) {
        fEngine.setTemplate(entry->string().data());
        fEngine.expandToBuffer();
    } else {
        send("#1B&l101A");
    }
    if (fDuplex != 0 && fPageCount % 2 == 0)
        ++fPageCount;
}

// A record of margins the printer takes whole; sent only when the page's
// margins differ from the printer's own.
void GPcl5e::sendCustomMargins(BYTE code) {
    const LONG originX = fWorkingMedia->printableOrigin().x;
    const LONG printableWidth = fWorkingMedia->printableSize().x;
    const LONG right = LONG{fWorkingMedia->size().x} - printableWidth - originX;
    const WORD xResolution = static_cast<WORD>(fXResolution);
    const LONG standard = (code == 1 || code == 3) ? xResolution / 5 : xResolution / 4;
    if (originX == standard && right == standard)
        return;
    BYTE record[16] = {0x1B, '&', 'a', '1', '0', 'W'};
    putBigEndian(record + 6, decipoints(originX, fXResolution));
    record[10] = code;
    putBigEndian(record + 12, decipoints(printableWidth, fXResolution));
    putBigEndian(record + 14, decipoints(fWorkingMedia->size().y, fYResolution));
    putBytes(record, sizeof record);
}

void GPcl5e::sendCustomRegistration(LONG degrees) {
    const GMedia& media = *fWorkingMedia;
    const GMedia* reference = &media;
    if (auto* pool = dynamic_cast<GMediaPool*>(configurationObject(configuration(), setting::mediaPool))) {
        if (GMedia* found = pool->findMedia(paperid::largest, degrees, media.xResolution(),
                                            media.yResolution()))
            reference = found;
    }
    if (hasCapability(kCapabilityOrientationSwap) && (degrees == 90 || degrees == 270))
        degrees = degrees == 90 ? 270 : 90;
    const LONG xr = media.xResolution();
    const LONG yr = media.yResolution();
    const LONG rxr = reference->xResolution();
    const LONG ryr = reference->yResolution();
    const LONG s = usableResolution(xr) / 6;
    const LONG wd = decipoints(media.size().x, xr);
    const LONG hd = decipoints(media.size().y, yr);
    const LONG pwd = decipoints(media.printableSize().x, xr);
    const LONG phd = decipoints(media.printableSize().y, yr);
    const LONG rwd = decipoints(reference->size().x, rxr);
    const LONG rhd = decipoints(reference->size().y, ryr);
    const LONG swd = decipoints(s + media.size().x, xr);
    const bool front = fPageCount % 2 != 0;
    const bool whole = hasCapability(kCapabilityWholeOffsets);
    LONG a = wd, b = phd, c = 0, d = 0;
    switch (degrees) {
    case 90:
        a = hd;
        b = pwd;
        c = front ? (whole ? hd - rhd : (hd - rhd) / 2) : (whole ? 0 : (rhd - hd) / 2);
        d = front ? 0 : rwd - wd;
        break;
    case 180:
        c = front ? (whole ? rwd - swd : (swd - rwd) / 2) : (whole ? 0 : (rwd - swd) / 2);
        d = front ? hd - rhd : 0;
        break;
    case 270:
        a = hd;
        b = pwd;
        c = front ? (whole ? 0 : (rhd - hd) / 2) : (whole ? hd - rhd : (hd - rhd) / 2);
        d = front ? wd - rwd : 0;
        break;
    default:
        c = front ? (whole ? 0 : (rwd - swd) / 2) : (whole ? swd - rwd : (swd - rwd) / 2);
        d = front ? 0 : rhd - hd;
        break;
    }
    send("#1B&f%fB%A0f%fA%A0G#1B&l%fC%A0u%fD%A0Z", {a, b, c, d});
}

void GPcl5e::sendEdgeToEdge(BYTE code) {
    GShortPair printable, origin;
    LONG xr = 600, yr = 600;
    if (fWorkingMedia) {
        printable = fWorkingMedia->printableSize();
        origin = fWorkingMedia->printableOrigin();
        xr = usableResolution(fWorkingMedia->xResolution());
        yr = usableResolution(fWorkingMedia->yResolution());
    }
    send("#1B&a10W%fF720*D/%I2%fG%I2%fA%I1#00%fB720*D/%I2%fC720*E/%I2#1B&l0E#1B&a0L",
         {code, printable.x, printable.y, xr, yr, origin.x, 0});
}

void GPcl5e::sendPictureFrame(BYTE code) {
    LONG a = 0, b = 0;
    const bool customFrame = hasCapability(kCapabilityCustomPage) && fCustomPage && fWorkingMedia;
    if (customFrame) {
        a = fWorkingMedia->size().x - usableResolution(fXResolution) / 2;
        b = fWorkingMedia->size().y - usableResolution(fYResolution) / 2;
    } else if (fWorkingMedia) {
        a = fWorkingMedia->printableSize().x;
        b = fWorkingMedia->printableSize().y;
    }
    send("#1B*c%fA720*C+1-C/%A0x%fB720*D+1-D/%A0Y",
         {a, b, usableResolution(fXResolution), usableResolution(fYResolution)});
    if (customFrame && code == 1)
        send("#1B*c0T#1B&l1C#1B&l17E");
}

// Capability bits 5 to 7 say where the printer's top offset is measured:
// on turned pages from the right margin, on upright ones from the top.
void GPcl5e::sendTopOffset(BYTE code) {
    MPersistent* holder = configurationObject(configuration(), setting::capabilitiesGroup);
    auto* capabilities = holder ? dynamic_cast<GCapabilities*>(holder->findById(setting::writerCapabilities)) : nullptr;
    if (!capabilities || !fWorkingMedia)
        return;
    const bool b5 = capabilities->isSet(5);
    const bool b6 = capabilities->isSet(6);
    const bool b7 = capabilities->isSet(7);
    const bool rotated = code == 1 || code == 3;
    if ((b5 || b6) && rotated) {
        const LONG right = LONG{fWorkingMedia->size().x} - fWorkingMedia->printableOrigin().x -
                           fWorkingMedia->printableSize().x;
        send("#1B&l-%fA%A0Z", {decipoints(right, fXResolution)});
    } else if ((b5 || b7) && !rotated) {
        send("#1B&l-%fA%A0Z", {decipoints(fWorkingMedia->printableOrigin().y, fYResolution)});
    }
}

// ---- page end ----

WORD GPcl5e::handlePageEnd(GPageEnd*) {
    enterPclMode(0, false);
    enterDocument();
    LONG copies = 1;
    pageCopies(attributesFor(setting::pageState), copies);
    send("#1B&l%fA%A0X#0C", {static_cast<LONG>(static_cast<WORD>(copies))});
    flushBuffer();
    releaseSheet();
    fPathDepth = 0;
    fClipPath = 0;
    fWorkingMedia = nullptr;
    fOwnMedia.reset();
    return takePendingError();
}
