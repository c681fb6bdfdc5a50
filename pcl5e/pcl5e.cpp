/*
 * Writes a job as PCL 5e and GL/2 text. Commands go as templates through fEngine, or directly as
 * text, into fBuffer; flushing it hands the bytes to deliver, and raw data flushes the buffer
 * first to keep its place. fHeld records what the printer is believed to hold, while fPendingPcl
 * and fPendingGl2 mark what is still owed to each language until a mode switch asks for it by
 * mask. handleDocumentStart settles resolution, options and dither matrix before its first
 * command; the document's end and an abort release downloads, empty the buffer and leave the job.
 */
#include "pcl5e/pcl5e.h"

#include "framework/services/output_channel.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "framework/core/iterator.h"
#include "framework/device/media.h"
#include "graphics/color_paint.h"
#include "graphics/state.h"
#include "pcl5e/numeric_limits.h"
#include "pcl5e/pcl_buffer.h"
#include "pcl5e/pcl_pattern_table.h"
#include "raster/dither_matrix.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// Precedes the writer's own values in the stream; restoreGuts reads none of them unless
// restoreVersion accepts it.
constexpr DWORD kPcl5eVersion = 1;
constexpr RWClassID kWriterClass = GPcl5e::kClassNumber;

// The capability bits the writer records; bit 11 says "never send duplex as
// a PCL command" when clear, so it is kept inverted.
constexpr int kRecordedCapabilities[] = {0, 1, 2, 3, 4, 8, 9, 10};
constexpr int kInvertedCapability = 11;
constexpr int kCapabilityResolutionReset = 1;
constexpr int kCapabilityLogicalOperation = 2;

constexpr DWORD kManualDuplexPadding = 200;

}  // namespace

GPcl5e::GPcl5e() : fPatternTable(std::make_unique<GPclPatternTable>(*this)) {
    createBuffer();
    createFontBookkeeping();
    loadCapabilities();
}

GPcl5e::GPcl5e(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
               const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode)
    : GPdl(name, initial, configuration, attributeId, addOnListId, addOnKind, addOnLoadMode),
      fPatternTable(std::make_unique<GPclPatternTable>(*this)) {
    createBuffer();
    createFontBookkeeping();
    loadCapabilities();
    bindDeviceFontList();
}

// A copy writes through a buffer of its own.
GPcl5e::GPcl5e(const GPcl5e& other)
    : GPdl(other),
      GOutputSink(other),
      fHeld(other.fHeld),
      fPageScalingSent(other.fPageScalingSent),
      fPendingPcl(other.fPendingPcl),
      fPendingGl2(other.fPendingGl2),
      fLogicalOperation(other.fLogicalOperation),
      fPatternTransparency(other.fPatternTransparency),
      fSourceTransparency(other.fSourceTransparency),
      fClipMode(other.fClipMode),
      fXResolution(other.fXResolution),
      fYResolution(other.fYResolution),
      fDuplex(other.fDuplex),
      fPageCount(other.fPageCount),
      fPaperSourceSent(other.fPaperSourceSent),
      fEdgeToEdge(other.fEdgeToEdge),
      fPatternScaling(other.fPatternScaling),
      fLastRasterPatternId(other.fLastRasterPatternId),
      fCapabilities(other.fCapabilities),
      fDitherMatrix(other.fDitherMatrix),
      fPatternTable(std::make_unique<GPclPatternTable>(*this)),
      fPolygonState(other.fPolygonState),
      fPenPosition(other.fPenPosition),
      fRotationSent(other.fRotationSent),
      fDashed(other.fDashed),
      fDashLength(other.fDashLength),
      fDashesDrawn(other.fDashesDrawn),
      fPaintMode(other.fPaintMode),
      fFillRule(other.fFillRule),
      fPenFillKind(other.fPenFillKind),
      fBrushFillKind(other.fBrushFillKind),
      fPageTransformSent(other.fPageTransformSent),
      fPageScale(other.fPageScale),
      fPageOffset(other.fPageOffset),
      fPageRotation(other.fPageRotation),
      fClipRectangles(other.fClipRectangles),
      fRasterPaintIsHatch(other.fRasterPaintIsHatch),
      fSharedPalette(other.fSharedPalette),
      fKeptBrush(other.fKeptBrush),
      fPatternIgnored(other.fPatternIgnored),
      fOrientationCode(other.fOrientationCode),
      fMediaIdSent(other.fMediaIdSent),
      fCustomPage(other.fCustomPage),
      fOwnMedia(other.fOwnMedia ? std::make_unique<GMedia>(*other.fOwnMedia) : nullptr) {
    std::copy(std::begin(other.fClipRect), std::end(other.fClipRect), fClipRect);
    std::copy(std::begin(other.fWriterSettings), std::end(other.fWriterSettings), fWriterSettings);
    std::copy(std::begin(other.fScaleAnchor), std::end(other.fScaleAnchor), fScaleAnchor);
    // The working medium may point at the writer's own medium. The copy must then point at its own
    // duplicate, or the pointer would dangle once `other` is gone.
    fWorkingMedia = other.fWorkingMedia == other.fOwnMedia.get() ? fOwnMedia.get() : other.fWorkingMedia;
    createBuffer();
    createFontBookkeeping();
}

GPcl5e::~GPcl5e() {
    pclBufferDelete(fBuffer);
}

// Also replaces an existing buffer, as when restoreGuts runs on a constructed writer. The engine
// must be pointed at the new buffer, or it would go on writing into the deleted one.
void GPcl5e::createBuffer() {
    pclBufferDelete(fBuffer);
    fBuffer = pclBufferCreate(kBufferSize, this, 0);
    fEngine.reset();
    fEngine.setOutputBuffer(fBuffer);
}

// ---- persistence ----

std::uint32_t GPcl5e::binaryStoreSize() const {
    // What saveGuts adds, as restoreGuts reads it back: a 4-byte version, four SHORTs and three
    // LONGs, 4 + 8 + 12 = 24. A value added to the stream must be counted here and take the same
    // place in both methods.
    return GPdl::binaryStoreSize() + 24;
}

void GPcl5e::saveGuts(RWvostream& out) const {
    GPdl::saveGuts(out);
    out << kPcl5eVersion << fLastRasterPatternId << static_cast<SHORT>(writeError()) << LONG{outputEnabled()}
        << fXResolution << fYResolution << fWriterSettings[0] << fWriterSettings[1];
}

void GPcl5e::restoreGuts(RWvistream& in) {
    GPdl::restoreGuts(in);
    createFontBookkeeping();
    if (!restoreVersion(in, kPcl5eVersion))
        return;
    // Read into locals first, so a stream that fails midway leaves the members set below as they
    // were.
    SHORT patternId = 0, pendingError = 0, xResolution = 0, yResolution = 0;
    LONG usable = 0, settings[2] = {};
    in >> patternId >> pendingError >> usable >> xResolution >> yResolution >> settings[0] >> settings[1];
    if (in.bad())
        return;
    createBuffer();
    fPatternTable = std::make_unique<GPclPatternTable>(*this);
    bindDeviceFontList();
    loadCapabilities();
    fLastRasterPatternId = patternId;
    setWriteError(static_cast<WORD>(pendingError));
    setOutputEnabled(usable);
    fXResolution = xResolution;
    fYResolution = yResolution;
    fWriterSettings[0] = settings[0];
    fWriterSettings[1] = settings[1];
}

// ---- state ----

void GPcl5e::loadCapabilities() {
    MPersistent* holder = configuration() ? configuration()->findById(setting::capabilitiesGroup) : nullptr;
    MPersistent* found = holder ? holder->findById(setting::writerCapabilities) : nullptr;
    auto* capabilities = dynamic_cast<GCapabilities*>(found);
    // Without a capabilities object the bits recorded earlier stay; they are cleared only once
    // there is something to replace them with.
    if (!capabilities)
        return;
    fCapabilities = 0;
    for (int bit : kRecordedCapabilities) {
        if (capabilities->isSet(static_cast<DWORD>(bit)))
            fCapabilities |= 1u << bit;
    }
    if (!capabilities->isSet(kInvertedCapability))
        fCapabilities |= 1u << kInvertedCapability;
}

// Capability bits and buffered output are left alone. The -1 values mark page count, duplex, paper
// source, orientation and medium as not set yet; handleDocumentStart fills in the first two.
void GPcl5e::resetState() {
    fPageScalingSent = 0;
    fHeld.reset();
    fPendingPcl = fPendingGl2 = 0;
    fLogicalOperation = 240;
    fPatternTransparency = fSourceTransparency = 1;
    fClipMode = 0;
    std::fill(std::begin(fClipRect), std::end(fClipRect), SHORT{0});
    fXResolution = fYResolution = 600;
    fDuplex = fPageCount = fPaperSourceSent = -1;
    fEdgeToEdge = 0;
    fPatternScaling = 1;
    fDitherMatrix.reset();
    fPatternTable = std::make_unique<GPclPatternTable>(*this);
    resetPaintState();
    resetPageState();
    fClipRectangles.clear();
    fScaleAnchor[0] = fScaleAnchor[1] = 0;
    fOrientationCode = -1;
    fMediaIdSent = -1;
    fCustomPage = false;
    // Cleared along with fOwnMedia, which it may point to.
    fWorkingMedia = nullptr;
    fOwnMedia.reset();
}

// After the application's data the printer may read either language and
// hold anything: the writer leaves GL/2 whatever it believed, and owes
// the logical operation to both languages, since GL/2's set-up sends no MC.
void GPcl5e::clearHeldState() {
    // `#1B` in a template stands for the ESC byte and `%%` for a percent sign, so the printer gets
    // ESC%0A, which selects PCL.
    send("#1B%%0A");
    fHeld.forget();
    fPendingPcl |= kPendingLogicalOperation;
    fPendingGl2 |= kPendingMergeControl;
}

void GPcl5e::resetPaintState() {
    fPaintMode = 1;
    fFillRule = 0;
    fPenFillKind = fBrushFillKind = 3;
    fRasterPaintIsHatch = false;
    fSharedPalette = 1;
    fPatternIgnored = 0;
    fLastRasterPatternId = 1;
}

void GPcl5e::reset() {
    GPdl::reset();
    resetState();
    createFontBookkeeping();
}

void GPcl5e::flushBuffer() {
    pclBufferFlush(fBuffer);
}

// A width of 1 stands in for a missing or empty matrix, so alignment modulo the width has a usable
// divisor.
LONG GPcl5e::ditherWidth() const {
    const GDitherMatrix* matrix = ditherMatrix();
    return matrix && matrix->width() > 0 ? matrix->width() : 1;
}

int GPcl5e::containsMarkerCharacter(const std::string& text) const {
    return text.find('\x1b') != std::string::npos;
}

// ---- output ----

WORD GPcl5e::flush(PclBuffer* buffer, LONG, const BYTE* data, DWORD length) {
    // Delivers first, then marks the whole buffer free; with a null buffer the data is just
    // delivered. The answer is 0 regardless, since the handlers collect errors through
    // takePendingError.
    deliver(data, length);
    if (buffer) {
        buffer->freeBytes = buffer->capacity;
        buffer->writePosition = buffer->storage;
    }
    return 0;
}

// A template without escapes or directives is its own bytes: the polygon
// and polyline commands of every figure go without the engine's pass.
void GPcl5e::send(const char* text, std::initializer_list<LONG> values) {
    if (values.size() == 0 && fBuffer && !std::strpbrk(text, "#%")) {
        sendRaw(text);
        return;
    }
    // Values take the letters A, B, C in order: with 600 for A, `#1B&u%fA%A0D` becomes ESC&u600D.
    // They must be set before the expansion that reads them.
    char letter = 'A';
    for (LONG value : values)
        fEngine.setParameter(letter++, value);
    fEngine.setTemplate(text);
    fEngine.expandToBuffer();
}

namespace {

/// The characters of the longest number `sendNumbered` prints.
constexpr size_t kLongestNumber = 11;

/// The most characters `pieces` and `tail` take, numbers printed; 0 when a
/// number is one single precision would round.
size_t numberedLength(std::initializer_list<GPcl5e::NumberedText> pieces, std::string_view tail) {
    // Single precision has 24 significant bits: 16777216 is exact, 16777217 would round. The
    // answer 0 sends such a number through the engine instead.
    constexpr LONG kExactInFloat = LONG{1} << 24;
    size_t most = tail.size();
    for (const GPcl5e::NumberedText& piece : pieces) {
        if (piece.value < -kExactInFloat || piece.value > kExactInFloat)
            return 0;
        // Counts 11 characters per number whatever its value, enough for -2147483648: a two-letter
        // text with 7 counts 13 but prints 3.
        most += piece.text.size() + kLongestNumber;
    }
    return most;
}

/// Prints `pieces` and `tail` at `at`; answers the end. The texts are a
/// character or three and most numbers below 100 (a pattern, a pen, a fill
/// rule).
char* printNumbered(char* at, std::initializer_list<GPcl5e::NumberedText> pieces, std::string_view tail) {
    // No bound is checked here; the caller must have found room through numberedLength. 7 prints
    // as one digit and 42 as two, while negative and larger numbers take to_chars, which adds no
    // terminator.
    for (const GPcl5e::NumberedText& piece : pieces) {
        for (const char c : piece.text)
            *at++ = c;
        if (piece.value >= 0 && piece.value < 100) {
            if (piece.value >= 10)
                *at++ = static_cast<char>('0' + piece.value / 10);
            *at++ = static_cast<char>('0' + piece.value % 10);
        } else {
            at = std::to_chars(at, at + kLongestNumber, piece.value).ptr;
        }
    }
    for (const char c : tail)
        *at++ = c;
    return at;
}

}  // namespace

// A buffer with room and numbers single precision holds exactly, the
// common case, go straight into the buffer.
void GPcl5e::sendNumbered(std::initializer_list<NumberedText> pieces, std::string_view tail) {
    const size_t most = numberedLength(pieces, tail);
    if (most == 0 || !fBuffer || !pclBufferHasRoom(fBuffer, static_cast<LONG>(most))) {
        sendNumberedSlowly(pieces, tail);
        return;
    }
    char* start = reinterpret_cast<char*>(fBuffer->writePosition);
    pclBufferCommit(fBuffer, static_cast<LONG>(printNumbered(start, pieces, tail) - start));
}

// Pieces that fit the scratch room go to the buffer in one write; longer
// ones, and a number single precision would round, through the engine,
// which prints the number rounded.
void GPcl5e::sendNumberedSlowly(std::initializer_list<NumberedText> pieces, std::string_view tail) {
    if (!fBuffer)
        return;
    std::array<char, 64> text;
    const size_t most = numberedLength(pieces, tail);
    if (most == 0 || most > text.size()) {
        // Reached by a number that would round or by more than 64 characters. Each text goes out
        // just before its number, which keeps the command in order although the two take different
        // paths.
        for (const NumberedText& piece : pieces) {
            sendRaw(piece.text);
            send("%fA%A0", {piece.value});
        }
        sendRaw(tail);
        return;
    }
    const char* end = printNumbered(text.data(), pieces, tail);
    sendRaw({text.data(), static_cast<size_t>(end - text.data())});
}

// Raw strings go to the channel after everything buffered before them, and
// only while the channel still takes output.
void GPcl5e::writeStraight(const BYTE* data, DWORD length) {
    flushBuffer();
    deliver(data, length);
}

void GPcl5e::sendRawStrings() {
    // Runs after the set-up commands of a document and again at its end, once downloads are
    // released. The bytes bypass the template engine, so `#` and `%` go out as they are; items
    // that are not string attributes are skipped.
    MPersistent* strings = attributesFor(setting::documentState)->findById(setting::extensionWriterBytes);
    if (!strings)
        return;
    auto items = strings->createIterator();
    while (items->advance()) {
        if (auto* text = dynamic_cast<GStringAttribute*>(items->current()))
            writeStraight(reinterpret_cast<const BYTE*>(text->value().data()),
                          static_cast<DWORD>(text->value().length()));
    }
}

// ---- modes ----

void GPcl5e::enterPclMode(DWORD mask, bool forgetSetUp) {
    // Forgetting the set-up makes the next switch to GL/2 send its defaults again.
    if (forgetSetUp)
        fHeld.gl2SetUp = 0;
    if (fHeld.inGl2) {
        send("#1B%%0A");
        fHeld.inGl2 = 0;
        // A pattern may be defined again outside GL/2, so what the screen
        // and the fill refer to is sent again.
        fHeld.forgetGl2Fills();
        fHeld.cursorXUnknown = fHeld.cursorYUnknown = true;
    }
    // Only what is both owed and asked for is settled; other bits wait for a later call. The two
    // transparencies below follow the mask alone and are set whether owed or not.
    const DWORD due = mask & fPendingPcl;
    if (due & kPendingLogicalOperation && hasCapability(kCapabilityLogicalOperation))
        send("#1B*l%fA%A0O", {fLogicalOperation});
    if (mask & kSourceTransparency)
        setSourceTransparency(fSourceTransparency);
    if (mask & kPatternTransparency)
        setPatternTransparency(fPatternTransparency);
    fPendingPcl &= ~due;
}

void GPcl5e::changeToGl2Mode(DWORD mask) {
    if (mask & 1u)
        setSourceTransparency(1);
    if (!fHeld.inGl2) {
        // The palette is chosen before the switch and the defaults follow it, so the flag is
        // tested twice. The set-up survives visits to PCL until gl2SetUp is cleared.
        if (!fHeld.gl2SetUp) {
            fHeld.holdsPolygon = false;
            selectPalette(2);
        }
        send("#1B%%B");
        fHeld.inGl2 = 1;
        if (!fHeld.gl2SetUp)
            sendGl2Defaults();
    }
    // Comes after the set-up because sendGl2Defaults can itself add an input window to what is
    // owed.
    if (mask & fPendingGl2)
        sendPendingGl2(mask);
}

// The anchor of GL/2 fills lines up with the PCL pattern reference point:
// C = w - ((x0 - 4) mod w), with w the dither matrix width and x0 the left
// edge of the printable area.
void GPcl5e::sendGl2Defaults() {
    // GL/2 counts 1016 plotter units to the inch, so at 600 dpi a dot is 1016 / 600 = 1.6933
    // units, to which the template adds 1/10000. The negative y factor makes y grow downward, and
    // IR0,100,0,100 puts the origin at the top left.
    if (!fPageScalingSent) {
        send("SC0,%f1016A/1 10000/+%F6,0,-%f1016B/1 10000/+%F6,2",
             {usableResolution(fXResolution), usableResolution(fYResolution)});
        setRotation(0);
        send("IR0,100,0,100");
    }
    const LONG anchorX = setUpAnchorX();
    // AC takes its point from C and D, so two zeros fill the unused A and B. PP1 is added under
    // the same capability that sends *l1R at the document's start.
    if (hasCapability(kCapabilityResolutionReset))
        send("WUAC%fC%A0,%fD%A0SP1PP1PW0TD1IW", {0, 0, anchorX, 4});
    else
        send("WUAC%fC%A0,%fD%A0SP1PW0TD1IW", {0, 0, anchorX, 4});
    fHeld.setUpGl2();
    // The bare IW in the set-up has put the window back to its default, so an active clip must be
    // sent again.
    if (fClipMode != 0)
        fPendingGl2 |= kPendingInputWindow;
}

LONG GPcl5e::setUpAnchorX() const {
    // The result lies in 1 to width. With a width of 16 and a printable left of 110, 106 mod 16 =
    // 10 gives 6; without a medium, -4 mod 16 = 12 gives 4.
    const LONG width = ditherWidth();
    const LONG printableLeft = fWorkingMedia ? fWorkingMedia->printableOrigin().x : 0;
    return width - positiveModulo(printableLeft - 4, width);
}

void GPcl5e::sendPendingGl2(DWORD mask) {
    const DWORD due = mask & fPendingGl2;
    if (due & kPendingMergeControl && hasCapability(kCapabilityLogicalOperation))
        send("MC1,%fA%A0", {fLogicalOperation});
    // A window the printer already holds is not repeated, but its bit is cleared below all the
    // same. Left and top go out one lower: a clip starting at (100, 50) sends IW99,49.
    if ((due & kPendingInputWindow) && !holdsInputWindow()) {
        if (fClipMode == 1)
            send("IW%fC1-%A0,%fD1-%A0,%fE%A0,%fF%A0", {0, 0, fClipRect[0], fClipRect[1], inputWindowRight(), fClipRect[3]});
        else
            send("IW");
        fHeld.clipMode = fClipMode;
        fHeld.window = {fClipRect[0], fClipRect[1], inputWindowRight(), fClipRect[3]};
    }
    fPendingGl2 &= ~due;
}

// Each drawing call brings its clip again, mostly the one the printer holds.
bool GPcl5e::holdsInputWindow() const {
    // Mode 0 has no window, so equal modes suffice; mode 1 must match in all four edges. Another
    // mode never counts as held and is sent again.
    if (fClipMode != fHeld.clipMode)
        return false;
    if (fClipMode == 0)
        return true;
    return fClipMode == 1 &&
           fHeld.window == std::array<LONG, 4>{fClipRect[0], fClipRect[1], inputWindowRight(), fClipRect[3]};
}

void GPcl5e::setMode(int mode) {
    // Leaving GL/2 passes a mask of 0, so what is owed to PCL stays owed.
    if (mode == 0 && fHeld.inGl2)
        enterPclMode(0, false);
    else if (mode == 1 && !fHeld.inGl2)
        enterGl2Mode(0);
}

// ---- the job ----

WORD GPcl5e::handleDocumentStart(GDocumentStart* start) {
    if (const WORD status = GPdl::handleDocumentStart(start))
        return status;
    GAttributeComposite* document = attributesFor(setting::documentState);
    MPersistent* resolution = document->findById(setting::resolutionGroup);
    GValueAttribute* horizontal = valueAttributeIn(resolution, setting::xResolution);
    GValueAttribute* vertical = valueAttributeIn(resolution, setting::yResolution);
    // Either both resolutions are found or both become 600; a lone value is not used.
    fXResolution = horizontal && vertical ? horizontal->value() : 600;
    fYResolution = horizontal && vertical ? vertical->value() : 600;
    GValueAttribute* duplex = valueAttributeIn(document, setting::duplex);
    fDuplex = duplex ? duplex->value() : 0;
    if (GValueAttribute* edge = valueAttributeIn(document, setting::edgeToEdge))
        fEdgeToEdge = edge->value() == 1;
    if (GValueAttribute* scaling = valueAttributeIn(document, setting::scalePatterns))
        fPatternScaling = scaling->value() == 1;
    // Needs the resolutions set above, since the matrix is looked up by them.
    chooseDitherMatrix(document);

    // ESC E resets the printer, so the settings that must last come after it. The unit of measure
    // and the raster resolution both take the vertical resolution.
    if (hasCapability(kCapabilityResolutionReset))
        send("#1BE#1B*l1R#1B&u%fA%A0D#1B*t%fA%A0R", {fYResolution});
    else
        send("#1BE#1B&u%fA%A0D#1B*t%fA%A0R", {fYResolution});
    if (GValueAttribute* quality = valueAttributeIn(document, setting::printQuality))
        send("#1B*o%fA%A0M", {quality->value()});
    if (GValueAttribute* style = valueAttributeIn(document, setting::deviceRenderingStyle))
        send("#1B&b%fA%A0F", {style->value()});
    if (GValueAttribute* downloadMode = valueAttributeIn(document, setting::fontDownloadMode))
        budget().setMode(static_cast<WORD>(downloadMode->value()));
    fPaperSourceSent = -1;
    fPageCount = 0;
    enterDocument();
    sendRawStrings();
    return takePendingError();
}

// The buffer is emptied before the stage leaves the document, since leaving
// lets go of a channel the writer only borrowed.
WORD GPcl5e::handleDocumentEnd(GDocumentEnd*) {
    releaseDownloads();
    sendRawStrings();
    flushBuffer();
    leaveDocument();
    leaveJob();
    const WORD pending = takePendingError();
    if (!ownsOutputChannel())
        return pending;
    // Only a channel the writer owns is closed. An error from closing outranks the pending one,
    // which was taken before the channel is let go.
    const WORD closed = outputChannel()->close();
    setOutputChannel(nullptr, false);
    return closed ? closed : pending;
}

WORD GPcl5e::handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) {
    // The padding goes through the buffer to stay behind the first half's data, and the flush
    // brings both out before endJob. A pending error returns before endJob is reached.
    const std::vector<BYTE> padding(kManualDuplexPadding, 0);
    pclBufferPutBytes(fBuffer, padding.data(), static_cast<LONG>(padding.size()));
    flushBuffer();
    if (const WORD pending = takePendingError())
        return pending;
    return outputChannel() ? outputChannel()->endJob() : 0;
}

// A sheet the job never finished goes unsent; what was sent before it is
// closed as a job ends, and the reset leaves the printer as the job found
// it whatever state the job had it in.
WORD GPcl5e::handleJobAbort(GJobAbort* abort) {
    if (isInJob()) {
        // Back to PCL first, so that the commands after it are read as PCL. The buffer is emptied
        // before dropSheet; otherwise its leftovers would go out with the reset.
        enterPclMode(0, false);
        flushBuffer();
        dropSheet();
        releaseDownloads();
        sendRawStrings();
        send("#1BE");
        flushBuffer();
        leaveJob();
        fScanlineBlock = 0;
        fPathDepth = 0;
        fClipPath = 0;
    }
    leaveDocument();
    const WORD status = GPeripheral::handleJobAbort(abort);
    if (ownsOutputChannel())
        setOutputChannel(nullptr, false);
    const WORD pending = takePendingError();
    return status ? status : pending;
}

WORD GPcl5e::handlePassThrough(GPassThroughCommand* command) {
    // Data meant for another writer class is passed over with 0. Data for this one may change
    // anything in the printer, so the held state is forgotten after it.
    if (command->targetClass() != kWriterClass)
        return 0;
    writeStraight(command->data(), command->length());
    forgetHeldState();
    return takePendingError();
}

// Sends nothing and only clears the modified flag; the settings themselves are read when a
// document starts.
WORD GPcl5e::handleValueAttribute(GValueAttribute* attribute) {
    attribute->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleStringAttribute(GStringAttribute* attribute) {
    attribute->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleRangeAttribute(GRangeAttribute* attribute) {
    attribute->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleEnumAttribute(GEnumAttribute* enumeration) {
    // The flags of the choices are cleared, not that of the enumeration; items that are not
    // attributes are skipped.
    auto choices = enumeration->createIterator();
    while (choices->advance()) {
        if (GAttribute* choice = asAttribute(choices->current()))
            choice->setModified(0);
    }
    return takePendingError();
}

// ---- the dither matrix ----

namespace {

// The document's own setting wins over the configuration's.
GValueAttribute* pcl5eSettingIn(MPersistent* document, MPersistent* configuration, DWORD id) {
    GValueAttribute* found = valueAttributeIn(document, id);
    return found ? found : valueAttributeIn(configuration, id);
}

LONG pcl5eValueOr(GValueAttribute* attribute, LONG fallback) {
    return attribute ? attribute->value() : fallback;
}

}  // namespace

// The matrix for the job's resolution, depth and mode; its width aligns the
// pattern reference point and the GL/2 fill anchor, and it makes the grey
// patterns.
void GPcl5e::chooseDitherMatrix(GAttributeComposite* document) {
    // Dropped first, so without a list there is no matrix and ditherWidth answers 1.
    fDitherMatrix.reset();
    MPersistent* config = configuration();
    MPersistent* list = config ? config->findById(setting::ditherMatrixList) : nullptr;
    if (!list)
        return;
    std::vector<GCountedPtr> matrices;
    auto items = list->createIterator();
    while (items->advance())
        matrices.emplace_back(items->current());
    // Both settings must be 1; a missing one counts as 0.
    const bool alternative = pcl5eValueOr(pcl5eSettingIn(document, config, setting::alternativeDither), 0) == 1 &&
                             pcl5eValueOr(pcl5eSettingIn(document, config, setting::saverix), 0) == 1;
    LONG position = -1;
    fDitherMatrix.reset(findDitherMatrix(
        static_cast<WORD>(fXResolution), static_cast<WORD>(fYResolution),
        static_cast<BYTE>(pcl5eValueOr(pcl5eSettingIn(document, config, setting::bitsPerPixel), 0)),
        static_cast<BYTE>(pcl5eValueOr(pcl5eSettingIn(document, config, setting::imageLightness), 0)),
        static_cast<SHORT>(pcl5eValueOr(pcl5eSettingIn(document, config, setting::lineScreen), 0)), matrices, position,
        alternative ? TRUE : FALSE));
}
