#include "postscript/postscript.h"

#include "framework/core/iterator.h"
#include "framework/device/media.h"
#include "framework/services/output_channel.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/job_commands.h"
#include "platform/toolsh/vstream.h"
#include "postscript/ps_emitter.h"
#include "postscript/ps_char_code_allocator.h"
#include "postscript/ps_downloaded_font.h"
#include "raster/dither_matrix.h"

namespace {

constexpr DWORD kPostScriptVersion = 1;
constexpr int kStandardProcSet = 0;

}  // namespace

GPostScript::GPostScript() : fEmitter(std::make_unique<GPSEmitter>(this)) {}

GPostScript::GPostScript(const RWCString& name, GState* initial, GConfiguration* configuration,
                         const DWORD& attributeId, const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode)
    : GPdl(name, initial, configuration, attributeId, addOnListId, addOnKind, addOnLoadMode),
      fEmitter(std::make_unique<GPSEmitter>(this)) {
    createHelpers();
}

// A copy writes through an emitter and font helpers of its own; what
// belongs to a job in progress starts afresh.
GPostScript::GPostScript(const GPostScript& other)
    : GPdl(other), GPSOutputSink(other), fEmitter(std::make_unique<GPSEmitter>(this)) {
    copySettings(other);
    createHelpers();
}

GPostScript& GPostScript::operator=(const GPostScript& other) {
    if (this == &other || !differs(&other))
        return *this;
    GPdl::operator=(other);
    fEmitter = std::make_unique<GPSEmitter>(this);
    createHelpers();
    copySettings(other);
    fFormOutput = fOutputMode = fRawOriginShift = fDeviceFlagBit0 = fDeviceFlagBit30 = 0;
    fDataBracketDefined = fDataBracketOpen = false;
    clearFontFlags();
    resetTextState();
    fCurrentCodePage = 0;
    if (ownsOutputChannel())
        setOutputChannel(nullptr, false);
    return *this;
}

GPostScript::~GPostScript() = default;

void GPostScript::copySettings(const GPostScript& other) {
    fReserved = other.fReserved;
    setWriteError(other.writeError());
    setOutputEnabled(other.outputEnabled());
    fXResolution = other.fXResolution;
    fYResolution = other.fYResolution;
    fColorOutput = other.fColorOutput;
    fScalePatterns = other.fScalePatterns;
    fPreRenderEnhance = other.fPreRenderEnhance;
    fRasterAscii85 = other.fRasterAscii85;
    fHalftoneMatrix = other.fHalftoneMatrix;
    fCurrentPoint = other.fCurrentPoint;
    fDeviceFontRestriction = other.fDeviceFontRestriction;
    fCurrentMedia = nullptr;
}

void GPostScript::createHelpers() {
    fPageState.reset();
    fCaptureTail.clear();
    setFontBookkeeping(std::make_unique<GPSDownloadedFontList>(), std::make_unique<GPSCharCodeAllocator>());
    bindDeviceFontList();
}

void GPostScript::reset() {
    GPdl::reset();
    fEmitter->reset();
    createHelpers();
    fFormOutput = fOutputMode = fRawOriginShift = fDeviceFlagBit0 = fDeviceFlagBit30 = 0;
}

// ---- persistence ----

std::uint32_t GPostScript::binaryStoreSize() const {
    return GPdl::binaryStoreSize() + kOutputStateSize;
}

void GPostScript::saveGuts(RWvostream& out) const {
    GPdl::saveGuts(out);
    saveOutputState(out, kPostScriptVersion, fReserved, fXResolution, fYResolution, fColorOutput);
}

void GPostScript::restoreGuts(RWvistream& in) {
    GPdl::restoreGuts(in);
    if (restoreOutputState(in, kPostScriptVersion, fReserved, fXResolution, fYResolution, fColorOutput))
        createHelpers();
}

bool GPostScript::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (other->isA() != kClassNumber || !GPdl::equalContents(other))
        return false;
    const auto& writer = static_cast<const GPostScript&>(*other);
    return fReserved == writer.fReserved && fColorOutput == writer.fColorOutput &&
           fCurrentPoint == writer.fCurrentPoint;
}

// ---- output ----

void GPostScript::flushToChannel(const BYTE* data, DWORD length) {
    deliver(data, length);
}

int GPostScript::standardProcSetName(int, std::string& name) const {
    return fEmitter->procSetName(kStandardProcSet, name) == 0 ? 1 : 0;
}

GDitherMatrix* GPostScript::halftoneMatrix() const {
    return static_cast<GDitherMatrix*>(fHalftoneMatrix.get());
}

// Device space has its origin at the top left of the printable area and
// counts pixels downward; the page's default space counts points upward
// from the paper's corner. Application PostScript runs in the default
// space, whatever the driver's drawings set before it; the driver's next
// drawing finds its own space again. Both ways set the space whole, from
// the default matrix (the form's, inside a form's file), never by steps
// relative to the space in force: steps would carry the rounding of their
// operands into every later drawing, and after the application's data the
// space in force is whatever the application left.
void GPostScript::setOutputMode(int mode) {
    if (mode == fOutputMode)
        return;
    const int previous = fOutputMode;
    fOutputMode = mode;
    const bool shift = fFormOutput != 2 && fRawOriginShift == 1 && fCurrentMedia;
    if (mode == kDeviceMode && previous == kRawMode) {
        if (fFormOutput)
            fEmitter->openProcSet(kStandardProcSet);
        closeDataBracket();
        if (fDeviceFlagBit0)
            fEmitter->grestore();
        if (shift)
            writeDriverSpace();
    } else if (mode == kRawMode && previous == kNoMode) {
        fRawOriginShift = 1;
    } else if (mode == kRawMode && previous == kDeviceMode) {
        if (fDeviceFlagBit0) {
            fEmitter->gsave();
            fEmitter->initClip();
        }
        if (shift && fInDriverSpace)
            writeDefaultSpace();
        if (fFormOutput)
            fEmitter->closeProcSet(kStandardProcSet);
    }
}

// A resolution that cannot be one counts as the usual 600 dpi.
real GPostScript::xDpi() const {
    return real(std::int32_t{fXResolution >= 1 ? fXResolution : SHORT{600}});
}

real GPostScript::yDpi() const {
    return real(std::int32_t{fYResolution >= 1 ? fYResolution : SHORT{600}});
}

WORD GPostScript::handleValueAttribute(GValueAttribute* attribute) {
    if (attribute->objectId() == setting::rawDataOriginShift)
        fRawOriginShift = attribute->value() != 0;
    return takePendingStatus();
}

// ---- data from applications ----

// The font procedures join the standard set once per job, so that
// application PostScript can use them.
void GPostScript::addFontProcedures(bool withMappings) {
    std::string name;
    fEmitter->procSetName(kStandardProcSet, name);
    fEmitter->writeText(name + " begin\r\n");
    writeType3Procedures();
    writeType42Procedures();
    if (withMappings)
        writeCodePageMappings();
    fEmitter->writeText("\r\n end\r\n");
}

// The procedure sets that application PostScript and forms begin are
// defined in the document header: what comes before the first page writes
// the header first.
void GPostScript::writeHeaderBeforeData() {
    if (!fFormOutput)
        writeHeaderOnce(attributesFor(setting::documentState));
}

WORD GPostScript::handlePassThrough(GPassThroughCommand* command) {
    if (command->targetClass() != kClassNumber)
        return 0;
    writeHeaderBeforeData();
    if (!fFormOutput && !(fType3ProcsAdded && fType42ProcsAdded))
        addFontProcedures(false);
    setOutputMode(kRawMode);
    fEmitter->flush();
    if (!fFormOutput) {
        openDataBracket();
        fEmitter->writePassThrough(command->data(), command->length());
    } else if (GOutputChannel* channel = outputChannel(); channel && outputEnabled()) {
        DWORD written = 0;
        if (const WORD status = channel->write(command->data(), command->length(), &written)) {
            setOutputEnabled(0);
            setWriteError(status);
        }
    }
    // The application's PostScript may have set anything, and left it so.
    // Form output sets no space of its own on the way back: the placement
    // goes again.
    forgetHeldState();
    if (fFormOutput)
        resendPlacement();
    watchFormCapture(command->data(), command->length());
    return takePendingStatus();
}

// Careless application PostScript is common: a grestore too many popped
// the page's own states, its device and orientation among them, and moved
// every later drawing. Data in a row shares one bracket, closed when the
// writer needs its own state again. A form's content goes to its file
// unbracketed, and a bracket opened before the form began closes after
// it, in the page where it opened.
void GPostScript::openDataBracket() {
    if (fDataBracketOpen || fPageState)
        return;
    if (!fDataBracketDefined) {
        fEmitter->defineDataBracket();
        fDataBracketDefined = true;
    }
    fEmitter->openDataBracket();
    fDataBracketOpen = true;
}

void GPostScript::closeDataBracket() {
    if (!fDataBracketOpen || fPageState)
        return;
    fEmitter->closeDataBracket();
    fDataBracketOpen = false;
}

WORD GPostScript::handleDownloadHeader(GDownloadHeaderCommand* command) {
    // Only a form's definition asks for this header, right after the
    // printer began to store the form: what follows is the form's.
    writeHeaderBeforeData();
    if (command->headerCode() == 19) {
        beginFormCapture();
        fEmitter->writeProcSetResource(2);
        return 0;
    }
    if (fEmitter->procSetsWritten() & (1 << kStandardProcSet))
        return 0;
    fEmitter->writeProcSetResource(kStandardProcSet);
    if (fFormOutput && !(fType3ProcsAdded && fType42ProcsAdded))
        addFontProcedures(true);
    return 0;
}
