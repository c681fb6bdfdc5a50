#include "pclxl/lynxel.h"

#include "framework/device/printer_instance.h"
#include "framework/settings/configuration.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "framework/core/iterator.h"
#include "pclxl/lynxel_char_code_allocator.h"
#include "pclxl/lynxel_downloaded_font.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kLynxelVersion = 1;
// A printer instance with this flag speaks only the first protocol class.
constexpr DWORD kFirstClassOnlyFlag = 0x2000;

}  // namespace

GLynxel::GLynxel() {
    createStream();
}

GLynxel::GLynxel(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
                 const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode)
    : GPdl(name, initial, configuration, attributeId, addOnListId, addOnKind, addOnLoadMode) {
    createStream();
    createFontHelpers();
    bindDeviceFontList();
}

// A copy writes through a stream and font helpers of its own.
GLynxel::GLynxel(const GLynxel& other) : GPdl(other), XLFlushSink(other) {
    copySettings(other);
    fEdgeToEdge = other.fEdgeToEdge;
    fPageCopies = other.fPageCopies;
    createStream();
    createFontHelpers();
    bindDeviceFontList();
}

GLynxel& GLynxel::operator=(const GLynxel& other) {
    if (this == &other)
        return *this;
    GPdl::operator=(other);
    createStream();
    createFontHelpers();
    copySettings(other);
    bindDeviceFontList();
    if (ownsOutputChannel())
        setOutputChannel(nullptr, false);
    return *this;
}

GLynxel::~GLynxel() {
    xlDeleteStream(fStream);
}

void GLynxel::copySettings(const GLynxel& other) {
    fReserved = other.fReserved;
    setWriteError(other.writeError());
    setOutputEnabled(other.outputEnabled());
    fXResolution = other.fXResolution;
    fYResolution = other.fYResolution;
    fColorOutput = other.fColorOutput;
    fScalePatterns = other.fScalePatterns;
    fTwoBitMode = other.fTwoBitMode;
    fCompression = other.fCompression;
    fImageMode = other.fImageMode;
    fDitherMatrix = other.fDitherMatrix;
    fCurrentPoint = other.fCurrentPoint;
    fCurrentMedia = nullptr;
}

void GLynxel::createStream() {
    xlDeleteStream(fStream);
    fStream = xlCreateStream(kStreamBufferSize, this, 0);
    fStreamFailureReported = 0;
}

void GLynxel::createFontHelpers() {
    setFontBookkeeping(std::make_unique<GLynxelFontList>(), std::make_unique<GLynxelCharCodeAllocator>());
}

void GLynxel::reset() {
    GPdl::reset();
    createFontHelpers();
}

// ---- persistence ----

std::uint32_t GLynxel::binaryStoreSize() const {
    return GPdl::binaryStoreSize() + kOutputStateSize;
}

void GLynxel::saveGuts(RWvostream& out) const {
    GPdl::saveGuts(out);
    saveOutputState(out, kLynxelVersion, fReserved, fXResolution, fYResolution, fColorOutput);
}

void GLynxel::restoreGuts(RWvistream& in) {
    GPdl::restoreGuts(in);
    if (!restoreOutputState(in, kLynxelVersion, fReserved, fXResolution, fYResolution, fColorOutput))
        return;
    createStream();
    createFontHelpers();
    bindDeviceFontList();
}

bool GLynxel::equalContents(const MPersistent* other) const {
    if (!GPdl::equalContents(other) || other->isA() != kClassNumber)
        return false;
    const auto& writer = static_cast<const GLynxel&>(*other);
    return fReserved == writer.fReserved && fColorOutput == writer.fColorOutput &&
           fCurrentPoint == writer.fCurrentPoint;
}

// ---- output and failures ----

GCommand* GLynxel::process(GCommand* command) {
    if (!fStream)
        createStream();
    if (!fStream)
        return new GErrorCommand(kStreamFailed, command, 0);
    return writerProcess(command);
}

// What a dead stream holds may end in the middle of an operator: none of it
// reaches the channel, and nothing after it.
bool GLynxel::flush(XLStream* stream, int32_t, const uint8_t* bufferStart, int32_t byteCount) {
    if (stream && stream->error != kXLErrorNone)
        setOutputEnabled(0);
    else if (byteCount > 0)
        deliver(bufferStart, static_cast<DWORD>(byteCount));
    return true;
}

WORD GLynxel::takeFailure() {
    if (const WORD error = writeError()) {
        setWriteError(0);
        return error;
    }
    if ((!fStream || fStream->error != kXLErrorNone) && !fStreamFailureReported) {
        setOutputEnabled(0);
        fStreamFailureReported = 1;
        return kStreamFailed;
    }
    if (fGlyphUnsent) {
        fGlyphUnsent = 0;
        return kGlyphUnsent;
    }
    return 0;
}

// ---- small answers ----

BYTE GLynxel::rasterOperationCode(WORD binaryRop) const {
    // The ternary code that gives each binary operation's result when the
    // brush is the source of the paint, in R2 order; a code outside 1..16
    // wraps into the table.
    static constexpr BYTE kTernary[16] = {0xCC, 0x01, 0x02, 0x03, 0x54, 0xDD, 0x56, 0x57,
                                          0xA8, 0xA9, 0xAA, 0xAB, 0xFC, 0xFD, 0xFC, 0x33};
    return kTernary[(binaryRop - 1u) & 15u];
}

int GLynxel::containsMarkerCharacter(const std::string& text) const {
    return text.find('!') != std::string::npos;
}

void GLynxel::protocolClass(WORD& protocol, WORD& revision) const {
    protocol = 2;
    revision = 0;
    GValueAttribute* wantedClass = valueAttributeIn(configuration(), setting::protocolClass);
    GValueAttribute* wantedRevision = valueAttributeIn(configuration(), setting::protocolRevision);
    if (!wantedClass || !wantedRevision)
        return;
    if (const GRenderDevice* device = renderDevice(); device && (device->flags() & kFirstClassOnlyFlag))
        return;
    protocol = static_cast<WORD>(wantedClass->value());
    revision = static_cast<WORD>(wantedRevision->value());
}

int GLynxel::protocolAtLeast(WORD protocol, WORD revision) const {
    WORD own = 0, ownRevision = 0;
    protocolClass(own, ownRevision);
    return own > protocol || (own == protocol && ownRevision >= revision);
}

// ---- attributes that only clear their flags ----

WORD GLynxel::handleValueAttribute(GValueAttribute* attribute) {
    attribute->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleStringAttribute(GStringAttribute* attribute) {
    attribute->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleRangeAttribute(GRangeAttribute* attribute) {
    attribute->setModified(0);
    return takeStatus();
}

WORD GLynxel::handleEnumAttribute(GEnumAttribute* enumeration) {
    enumeration->setModified(0);
    auto choices = enumeration->createIterator();
    while (choices->advance()) {
        if (GAttribute* choice = asAttribute(choices->current()))
            choice->setModified(0);
    }
    return takeStatus();
}
