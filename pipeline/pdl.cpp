/*
 * Routes commands through a page-description writer and its child stages, and moves the bytes the
 * writer produces to the job's output channel. A document start resets the output state, binds the
 * channel and sets the font-memory budget; the handlers that follow build on that. Bytes enter at
 * deliver, which keeps them with a held sheet or passes them to send, and send paces the channel's
 * flushes. A non-zero status from a handler leaves the stage as an error command. The device-font
 * list is borrowed from the configuration, so it is bound anew whenever the configuration may have
 * changed.
 */
#include "pipeline/pdl.h"

#include "filters/spool_files.h"
#include "fonts/char_code_allocator.h"
#include "fonts/downloaded_font.h"
#include "fonts/downloaded_font_list.h"
#include "fonts/font.h"
#include "framework/services/os_factory.h"
#include "framework/services/output_channel.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>

namespace {

constexpr DWORD kPdlVersion = 1;
// Converts the download-memory setting to bytes: a value of 100 gives a limit of 1,048,500.
constexpr DWORD kBytesPerBudgetUnit = 10485;
// Until this many bytes are written the channel flushes its page after every
// buffer, so the printer starts early; later, after every this-many-plus-two
// bytes, so that a long job does not flush on every buffer.
constexpr DWORD kEveryBufferUpTo = 99999;
constexpr DWORD kFlushStep = 100001;

constexpr BYTE kGreyLevels[16] = {0, 5, 10, 15, 80, 85, 90, 95, 160, 165, 170, 175, 240, 245, 252, 255};

// Every job start clears what killed jobs of the driver left in the
// temporary directory, whether or not this job spools.
void reclaimSpoolLeftovers(GRenderDevice* device) {
    GOSFactory* services = GOSFactory::instance();
    if (services && device)
        GSpoolFiles::reclaimLeftoversIn(services->tempDirectories(device));
}

// Compares exact class numbers. A job abort is not an end here, so it reaches the writer before
// the children.
bool isEnd(const GCommand* command) {
    return command->isA() == GDocumentEnd::kClassNumber || command->isA() == GPageEnd::kClassNumber;
}

// Only a sheet of several pages outlives the page ends that come to the
// writer: each one of a sheet of one page ends its sheet.
bool laysSeveralPagesOnASheet(GDocumentStart* start) {
    // A missing bundle, layout group or page count means one page a sheet, and so does a value of
    // another class.
    const GAttributeComposite* document = start->peekAttributes();
    const MPersistent* layout = document ? document->findById(setting::pageLayoutGroup) : nullptr;
    const MPersistent* pages = layout ? layout->findById(setting::pagesPerSheet) : nullptr;
    return pages && pages->isKindOf(GValueAttribute::kClassNumber) &&
           static_cast<const GValueAttribute*>(pages)->value() > 1;
}

}  // namespace

GPdl::GPdl() {
    bindDeviceFontList();
}

GPdl::GPdl(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
           const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode)
    : GPeripheralComposite(name, initial, configuration, attributeId, addOnListId, addOnKind, addOnLoadMode) {
    // The configuration was set while the base was under construction, when a virtual call cannot
    // reach this class's configurationChanged, so the list is bound here.
    bindDeviceFontList();
}

GPdl::GPdl(const GPdl& other)
    : GPeripheralComposite(other),
      fJobFlag(other.fJobFlag),
      fScanlineBlock(other.fScanlineBlock),
      fPathDepth(other.fPathDepth),
      fClipPath(other.fClipPath),
      fPeriodicFlush(other.fPeriodicFlush) {
    // The source's pointer may lead to the list embedded in the source, so the copy looks the list
    // up for itself.
    bindDeviceFontList();
}

GPdl& GPdl::operator=(const GPdl& other) {
    // Without this test, assigning a writer to itself would throw away its own downloads and
    // counters.
    if (this == &other)
        return *this;
    GPeripheralComposite::operator=(other);
    fJobFlag = other.fJobFlag;
    fScanlineBlock = other.fScanlineBlock;
    fPathDepth = other.fPathDepth;
    fClipPath = other.fClipPath;
    fPeriodicFlush = other.fPeriodicFlush;
    // The device is borrowed from the source's document and the downloads describe what the source
    // sent, so neither carries over.
    fRenderDevice = nullptr;
    setFontBookkeeping(nullptr, nullptr);
    fDeviceFontLookup = 0;
    fFontNameCounter = 0;
    fFontIdCounter = 0;
    fBudget = GDownloadBudget();
    fDeviceFonts = GDeviceFontListComposite();
    bindDeviceFontList();
    return *this;
}

// Defined here because the unique_ptr members need the complete font list and allocator types,
// which the header only declares.
GPdl::~GPdl() = default;

void GPdl::setFontBookkeeping(std::unique_ptr<GDownloadedFontList> list,
                              std::unique_ptr<GCharCodeAllocator> allocator) {
    fDownloadedFonts = std::move(list);
    fCodeAllocator = std::move(allocator);
}

std::unique_ptr<GDownloadedFontList> GPdl::exchangeDownloadedFontList(std::unique_ptr<GDownloadedFontList> list) {
    fDownloadedFonts.swap(list);
    return list;
}

DWORD GPdl::fontTreatment(const GFont&) {
    return 1;
}

DWORD GPdl::fontRecordTreatment(const GFontDescriptionRecord&, int, int, const RWCString*& name,
                                const RWCString*& codeTable, LONG, WORD, const GDeviceFontDescription*& deviceFont) {
    // Cleared so that a caller cannot take a leftover value for a font that was found.
    name = nullptr;
    codeTable = nullptr;
    deviceFont = nullptr;
    return 1;
}

// ---- persistence ----

std::uint32_t GPdl::binaryStoreSize() const {
    // The version, two flags, path depth and clip flag add 18 bytes; the sum must change together
    // with saveGuts.
    return GPeripheralComposite::binaryStoreSize() + 4 + 4 + 4 + 2 + 4;
}

void GPdl::saveGuts(RWvostream& out) const {
    GPeripheralComposite::saveGuts(out);
    out << kPdlVersion << LONG{fJobFlag} << LONG{fScanlineBlock} << fPathDepth << LONG{fClipPath};
}

void GPdl::restoreGuts(RWvistream& in) {
    GPeripheralComposite::restoreGuts(in);
    if (!restoreVersion(in, kPdlVersion))
        return;
    // Read into locals first, so that a short read leaves these four fields as they were.
    LONG jobFlag = 0, scanlineBlock = 0, clipPath = 0;
    SHORT pathDepth = 0;
    in >> jobFlag >> scanlineBlock >> pathDepth >> clipPath;
    if (in.bad())
        return;
    fJobFlag = jobFlag;
    fScanlineBlock = scanlineBlock;
    fPathDepth = pathDepth;
    fClipPath = clipPath;
    setFontBookkeeping(nullptr, nullptr);
    // GPeripheral::restoreGuts puts the stored configuration in place without calling
    // configurationChanged, so the binding is renewed here.
    bindDeviceFontList();
}

void GPdl::saveOutputState(RWvostream& out, DWORD version, SHORT reserved, SHORT xResolution, SHORT yResolution,
                           int colorOutput) const {
    // Three four-byte and four two-byte values make up the 20 bytes of kOutputStateSize.
    out << version << reserved << static_cast<SHORT>(writeError()) << LONG{outputEnabled()} << xResolution
        << yResolution << LONG{colorOutput};
}

bool GPdl::restoreOutputState(RWvistream& in, DWORD version, SHORT& reserved, SHORT& xResolution,
                              SHORT& yResolution, int& colorOutput) {
    if (!restoreVersion(in, version))
        return false;
    SHORT storedReserved = 0, pending = 0, storedX = 0, storedY = 0;
    LONG enabled = 0, storedColor = 0;
    in >> storedReserved >> pending >> enabled >> storedX >> storedY >> storedColor;
    if (in.bad())
        return false;
    reserved = storedReserved;
    // The error is stored as a signed SHORT and cast back: 40000 is written as -25536 and read as
    // 40000 again.
    setWriteError(static_cast<WORD>(pending));
    setOutputEnabled(enabled);
    xResolution = storedX;
    yResolution = storedY;
    colorOutput = storedColor;
    return true;
}

bool GPdl::equalContents(const MPersistent* other) const {
    if (!GPeripheralComposite::equalContents(other))
        return false;
    // The cast relies on the base comparison having refused null and objects of another class.
    const auto& writer = static_cast<const GPdl&>(*other);
    return fJobFlag == writer.fJobFlag && fScanlineBlock == writer.fScanlineBlock &&
           fPathDepth == writer.fPathDepth && fClipPath == writer.fClipPath &&
           fPeriodicFlush == writer.fPeriodicFlush;
}

void GPdl::bindDeviceFontList() {
    MPersistent* found = configuration() ? configuration()->findById(setting::deviceFontLists) : nullptr;
    // Falls back to the writer's own list when the entry is missing or of another class, so the
    // pointer is never null after this call.
    fBoundDeviceFonts = found && found->isA() == GDeviceFontListComposite::kClassNumber
                            ? static_cast<GDeviceFontListComposite*>(found)
                            : &fDeviceFonts;
}

const GDeviceFontDescription* GPdl::findDeviceFont(const GDeviceFontList::FontPredicate& holds,
                                                   const GDeviceFontList** list) const {
    return fBoundDeviceFonts ? fBoundDeviceFonts->findFont(holds, list) : nullptr;
}

void GPdl::listStandIn(GFont& font, GDownloadedFontRef* reference, DWORD blocks) {
    reference->setKind(GDownloadedFont::kResidentStandsIn);
    // The limit is 255 here but 256 in a block: codes 0 to 255 are 256 codes, which fill one block
    // and still count as many.
    const DWORD manyCodes = LONG{font.lastChar()} - LONG{font.firstChar()} + 1 > 255 ? 1 : 0;
    // If the mode were 2, a font with codes 0 to 255 in one block would take (2 + 1 + 1) * 1024 =
    // 4096 bytes.
    reference->addBytes((budget().mode() + blocks + manyCodes) * 1024);
    // The writer must have made its download list by now, as it is used without a check.
    downloadedFontList()->add(font.metrics(), font.renderingValues(), reference->clone());
    font.setDownloadedFont(reference);
}

DWORD GPdl::codeBlocks(const GFont& font) {
    const LONG count = LONG{font.lastChar()} - LONG{font.firstChar()} + 1;
    // Rounds up: 256 codes give 1 block, 257 give 2 and 512 still 2.
    return count > 255 ? static_cast<DWORD>((count - 1) / 256 + 1) : 1;
}

// The bound list belongs to a configuration: once that is replaced, the old
// list may be gone.
void GPdl::configurationChanged(GPeripheral* stage) {
    GPeripheralComposite::configurationChanged(stage);
    bindDeviceFontList();
}

BYTE GPdl::greyLevel(LONG shade) const {
    // Shade 1 takes the first entry and 16 the last; the mask wraps other values, so 17 takes the
    // first again and 0 the last.
    return kGreyLevels[static_cast<DWORD>(shade - 1) & 15];
}

BYTE GPdl::rasterOperationCode(WORD binaryRop) const {
    // The published correspondence of the sixteen binary operations, in R2
    // order from R2_BLACK to R2_WHITE.
    static constexpr BYTE kTernary[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                          0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    // The table starts at R2 code 1, hence the subtraction: R2_COPYPEN, 13, reads entry 12, which
    // is 0xF0.
    return binaryRop >= 1 && binaryRop <= 16 ? kTernary[binaryRop - 1] : 0xF0;
}

// ---- the job ----

WORD GPdl::handleDocumentStart(GDocumentStart* start) {
    fJobFlag = 1;
    if (GOSFactory* services = GOSFactory::instance(); services && services->vetoesDocumentFlag())
        fPeriodicFlush = 0;
    fRenderDevice = start->renderDevice();
    // A failed write in an earlier job must not silence this one.
    fOutputEnabled = 1;
    fWriteError = 0;
    // A mark left from an earlier job could exceed this channel's count and upset the unsigned
    // subtraction in paceFlush.
    fLastFlushCount = 0;
    fSheetsHeld = laysSeveralPagesOnASheet(start);
    // Bytes of a sheet that an earlier job left open must not reach this job's channel.
    dropSheet();
    reclaimSpoolLeftovers(fRenderDevice);
    if (const WORD status = bindOutputChannel(start))
        return status;
    // The printer's memory is a range the installed options are clamped
    // into; its current value is the memory the fonts may take.
    if (const auto* memory = dynamic_cast<const GRangeAttribute*>(configuration()->findById(setting::downloadMemory)))
        fBudget.setLimit(static_cast<DWORD>(std::max<LONG>(0, memory->value() * LONG{kBytesPerBudgetUnit})));
    // Runs even when the memory setting is absent, in which case no new limit was set.
    fBudget.reset();
    return 0;
}

void GPdl::forgetHeldState() {
    // Both steps are needed: applyAttributes hands on only modified parts, so clearing the record
    // alone would leave unchanged parts unsent.
    clearHeldState();
    resendDrawingParts();
}

// The channel, the write error and the download list stay as they are.
void GPdl::leaveJob() {
    fJobFlag = 0;
    fRenderDevice = nullptr;
}

GCommand* GPdl::writerProcess(GCommand* command) {
    GCommand* const result = routeThroughWriter(command);
    // Takes the command that came in, not the result: after a failure the result is an error
    // command, while the document start may still carry the writer's own channel.
    reclaimOutputChannel(command);
    return result;
}

GCommand* GPdl::routeThroughWriter(GCommand* command) {
    if (isEnd(command)) {
        GCommand* const end = command;
        // Each child receives what the one before it returned, so command may no longer be the end
        // that came in.
        forEachChild([&](GPeripheral* child) { command = child->processOrKeep(command); });
        // A child that failed the end still leaves the writer a page or job
        // to close: the writer gets the end, and the child's error goes on.
        const bool childFailed = command != end && command->isA() == GErrorCommand::kClassNumber;
        const WORD status = (childFailed ? end : command)->dispatchTo(this);
        // The child's error wins; a status from the writer's own closing work is dropped.
        if (childFailed)
            return command;
        if (status)
            return new GErrorCommand(status, command, 0);
        return command;
    }
    // When the writer fails, the children do not see the command.
    if (const WORD status = command->dispatchTo(this))
        return new GErrorCommand(status, command, 0);
    forEachChild([&](GPeripheral* child) { command = child->processOrKeep(command); });
    return command;
}

void GPdl::deliver(const BYTE* data, DWORD length) {
    // An empty delivery would otherwise still reach paceFlush and could flush the channel.
    if (length == 0)
        return;
    if (fHolding)
        fHeldSheet.keep(data, length);
    else
        send(data, length);
}

void GPdl::holdSheet() {
    fHolding = true;
    fHeldSheet.setDevice(fRenderDevice);
}

// A lost sheet is not sent: the printer would print a part of it.
void GPdl::releaseSheet() {
    fHolding = false;
    // The kept bytes go straight to send, past the holding test in deliver.
    const WORD lost = fHeldSheet.release([this](const BYTE* data, DWORD length) { send(data, length); });
    // An error already recorded, perhaps by a write during this release, is kept over the loss.
    if (lost && !fWriteError) {
        fOutputEnabled = 0;
        fWriteError = lost;
    }
}

void GPdl::dropSheet() {
    fHolding = false;
    fHeldSheet.drop();
}

void GPdl::send(const BYTE* data, DWORD length) {
    GOutputChannel* channel = outputChannel();
    // With output disabled or no channel the bytes are dropped silently; callers learn of a failed
    // write from writeError.
    if (fOutputEnabled && channel) {
        DWORD written = 0;
        if (const WORD status = channel->write(data, length, &written)) {
            fOutputEnabled = 0;
            fWriteError = status;
        }
    }
    if (fPeriodicFlush && channel)
        paceFlush();
}

// Needs a bound channel, which send checks before calling.
void GPdl::paceFlush() {
    GOutputChannel* channel = outputChannel();
    const DWORD written = channel->bytesWritten();
    // With the last flush at 100,000 bytes, a count of 150,000 returns here, while 200,001 is a
    // full step further and flushes.
    if (written > kEveryBufferUpTo && written - fLastFlushCount < kFlushStep)
        return;
    channel->endJob();
    fLastFlushCount = written;
}
