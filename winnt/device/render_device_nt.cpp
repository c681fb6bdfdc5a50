/*
 * Decides whether an engine call fits the device's state, turns failures into thread errors, holds
 * the binding to one printer, and converts raster operations for the drawing code.
 * `checkCallOrder` only reads the state, the sub-state and the page flags; `failWith` moves the
 * device to the failed state, which the next order check then sees, and reports through
 * `reportStatus`. `invalidate` binds the device to another printer and resets what was learnt from
 * the old one. The raster helpers share one table, read in both directions. Calls on the band
 * bitmap defined here get fixed answers and touch no state.
 */
#include "winnt/device/render_device_nt.h"

#include "framework/settings/setting_ids.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/services/last_error.h"
#include "winnt/services/printer_record_nt.h"

#include "framework/core/persistent.h"
#include "framework/device/media.h"
#include "framework/settings/configuration.h"
#include "framework/settings/value_attribute.h"
#include "graphics/raster_operation.h"

#include "platform/gdi/engine_devices.h"
#include "platform/win32/error_codes.h"
#include "winnt/services/spooler_calls.h"

#include <array>
#include <vector>

namespace {

// The ternary raster operations that have a binary one with the pattern
// as the pen, in the order of the binary codes 1 to 16.
constexpr std::array<BYTE, 16> kRopOfMix = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                            0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
// The table's entry for binary code 13, also the fallback of `mixToRop`.
constexpr BYTE kCopyPenRop = 0xF0;

constexpr DWORD ERROR_DEV_NOT_EXIST = 55;

}  // namespace

// The port name is kept twice: `portName` answers from `fPortName`, which it refreshes, while
// `createPrinterIdentity` reads the name through `GPrinterInstance`.
GRenderDeviceNT::GRenderDeviceNT(HANDLE printer, std::u16string printerName, std::u16string driverName,
                                 std::u16string portName, HDEV engineDevice)
    : fPortName(portName), fPrinter(printer), fEngineDevice(engineDevice) {
    setPrinterName(printerName);
    setDriverName(driverName);
    setPortName(portName);
}

LONG GRenderDeviceNT::deviceId() const {
    return fPdevRecord ? fPdevRecord->deviceId : 0;
}

// The medium is adjusted in place, and only when there is one, its id is not 0 and the job's
// edge-to-edge value is 1. The class check must stay ahead of the static_cast, since the setting
// arrives as a plain `MPersistent`.
std::unique_ptr<GMedia> GRenderDeviceNT::mediaForIdAt(SHORT mediaId, WORD xResolution, WORD yResolution,
                                                      LONG orientation) {
    std::unique_ptr<GMedia> media = mediaFor(mediaId, xResolution, yResolution, orientation);
    const MPersistent* edgeToEdge = jobSetting(setting::edgeToEdge);
    if (media && media->mediaId() != 0 && edgeToEdge && edgeToEdge->isKindOf(GValueAttribute::kClassNumber) &&
        static_cast<const GValueAttribute*>(edgeToEdge)->value() == 1)
        adjustMediaForOrientation(*media);
    return media;
}

int GRenderDeviceNT::isAborted() {
    if (const int aborted = GRenderDevice::isAborted())
        return aborted;
    // Without a page surface there is nothing to ask the engine about, so the answer is 0.
    return fPageSurface ? EngCheckAbort(fPageSurface) : 0;
}

std::unique_ptr<GPrinterRecord> GRenderDeviceNT::createPrinterIdentity() const {
    // The qualified call bypasses this class's own `portName`, so making a record does not query
    // the spooler.
    return std::make_unique<GPrinterRecordNT>(fPrinter, printerName(), driverName(), GPrinterInstance::portName(),
                                              fEngineDevice);
}

void GRenderDeviceNT::invalidate(const GPrinterRecord* record) {
    GPrinterInstance::invalidate(record);
    // A record of another type leaves the handle and names as they are, but the page state and
    // flags below are reset all the same.
    if (const auto* recordNT = dynamic_cast<const GPrinterRecordNT*>(record)) {
        fPrinter = recordNT->printerHandle();
        // Another printer's DEVMODE is built at the next enable.
        if (recordNT->printerName() != printerName())
            discardDevmode();
        // Must follow the comparison above: once the new name is stored the two would be equal and
        // the old DEVMODE would be kept.
        setPrinterName(recordNT->printerName());
        setDriverName(recordNT->driverName());
        setPortName(recordNT->portName());
        fPortName = recordNT->portName();
        fEngineDevice = recordNT->engineDevice();
    }
    // The surface is borrowed from the engine; clearing it also stops `isAborted` from asking
    // about it.
    fPageSurface = nullptr;
    fWholePage = 0;
    fColourForced = 0;
    // Another printer may keep forms and answer the chain's questions
    // otherwise.
    fFormsAvailable = 0;
    // Both go back to their initial values, -1 and 0x8000, which mark the form mask and the
    // feature word as not yet obtained.
    fFormMask = -1;
    fFeatureFlags = 0x8000;
    clearDerivedFlag();
}

// Asks the spooler twice, first for the size and then for the data, and falls back on the last
// known name when either step fails.
std::u16string GRenderDeviceNT::portName() const {
    DWORD needed = 0;
    // The call with no buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and set `needed`;
    // any other error ends the query.
    if (!spoolerGetPrinter(fPrinter, 2, nullptr, 0, &needed) && lastError() != ERROR_INSUFFICIENT_BUFFER)
        return fPortName;
    std::vector<BYTE> buffer(needed);
    // The size test keeps the cast below from reading a structure larger than the buffer. The name
    // it points to lies in that buffer, so it is copied into `fPortName` before the buffer goes.
    if (needed >= sizeof(PRINTER_INFO_2W) && spoolerGetPrinter(fPrinter, 2, buffer.data(), needed, &needed)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        if (info->pPortName)
            fPortName = info->pPortName;
    }
    return fPortName;
}

// The band bitmap realises no brushes: the engine's own drawing on it
// takes the brush's solid colour.
BOOL GRenderDeviceNT::realizeBrushOnBitmap(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return TRUE;
}

ULONG GRenderDeviceNT::escapeOnBitmap(ULONG, ULONG, void*, ULONG, void*) {
    return 0;
}

ULONG GRenderDeviceNT::drawEscapeOnBitmap(ULONG, CLIPOBJ*, RECTL*, ULONG, void*) {
    return 0;
}

ULONG GRenderDeviceNT::fontManagementOnBitmap(FONTOBJ*, ULONG, ULONG, void*, ULONG, void*) {
    return 0;
}

BOOL GRenderDeviceNT::startBandingOnBitmap(POINTL*) {
    return FALSE;
}

BOOL GRenderDeviceNT::nextBandOnBitmap(POINTL*) {
    return FALSE;
}

void GRenderDeviceNT::printerIdentity(std::u16string& printerName, HANDLE& printer, HDEV& engineDevice) const {
    // The parameter hides the method of the same name, hence the qualification.
    printerName = GPrinterInstance::printerName();
    printer = fPrinter;
    engineDevice = fEngineDevice;
}

// ---- call order ----

WORD GRenderDeviceNT::checkCallOrder(DdiOperation operation) const {
    using enum DdiOperation;
    // A failed device counts as both enabled and in a document for the four closing operations,
    // but the sub-state and page flags still apply. With the surface enabled, `kDisablePDEV` gets
    // 401 and `kDisableSurface` gets 0, so the surface has to go first.
    const bool failed = fState == kFailed;
    // In the failed state the four operations that end a job proceed as if
    // the device were still enabled or in its document.
    const bool enabled = fState == kEnabled || failed;
    const bool inDocument = fState == kInDocument || failed;
    bool allowed = false;
    switch (operation) {
    case kDisablePDEV: allowed = enabled && fSubState != kSurfaceEnabled; break;
    case kDisableSurface: allowed = (enabled || fState == kTakenOver) && fSubState == kSurfaceEnabled; break;
    // A document can end between pages, or while its start is still pending and no page was ever
    // begun.
    case kEndDoc: allowed = inDocument && ((fAwaitingPage && !fBanding) || fDocumentStartPending); break;
    case kSendPage: allowed = inDocument && fPageOpen && !fBanding; break;
    default:
        if (failed)
            return kInFailedState;
        // The failed state has already been answered with 403, so these cases compare `fState`
        // directly. An operation without a case stays disallowed and gets 401.
        switch (operation) {
        case kEnablePDEV:
        case kRealizeBrush: allowed = true; break;
        case kCompletePDEV: allowed = fState == kEnabled && fSubState == kNotCompleted; break;
        case kResetPDEVNew: allowed = fState == kEnabled && fSubState != kNotCompleted; break;
        case kResetPDEVOld:
            // The old device may be reset before a document or between its pages, not while a page
            // is open for drawing.
            allowed = (fState == kEnabled && fSubState != kNotCompleted) ||
                      (fState == kInDocument && fAwaitingPage && !fBanding);
            break;
        case kEnableSurface:
            allowed = (fState == kEnabled || fState == kInDocument) && fSubState == kCompleted;
            break;
        case kStartDoc:
            allowed = fSubState == kSurfaceEnabled &&
                      (fState == kEnabled || (fState == kInDocument && !fAwaitingPage && !fPageOpen));
            break;
        case kStartPage: allowed = fState == kInDocument && fAwaitingPage; break;
        case kStartBanding: allowed = fState == kInDocument && !fBanding && (fAwaitingPage || fPageOpen); break;
        // Complements `kSendPage`, which is refused while banding: a banded page advances through
        // this operation instead.
        case kNextBand: allowed = fState == kInDocument && fPageOpen && fBanding; break;
        case kEscape:
            allowed = fState == kInDocument || (fState == kEnabled && fSubState != kNotCompleted);
            break;
        case kDrawing: allowed = fState == kInDocument && fPageOpen; break;
        default: break;
        }
    }
    return allowed ? 0 : kOutOfOrder;
}

// Status 0 returns before the thread's last error is touched, so an earlier error survives. A
// status without a case becomes ERROR_GEN_FAILURE.
DWORD GRenderDeviceNT::reportStatus(WORD status) {
    DWORD error = 0;
    switch (status) {
    case 0: return 0;
    case 2: error = ERROR_DISK_FULL; break;
    case 3: error = ERROR_NOT_ENOUGH_MEMORY; break;
    case 4:
    case 5: error = ERROR_CANCELLED; break;
    case 7: error = ERROR_INVALID_PARAMETER; break;
    case 8: error = ERROR_DEV_NOT_EXIST; break;
    case 101: error = ERROR_OUTOFMEMORY; break;
    case 102: error = ERROR_STACK_OVERFLOW; break;
    case 103: error = ERROR_NO_SYSTEM_RESOURCES; break;
    // The page spool's: no name left, no temporary directory that serves,
    // no file the process may open.
    case 104: error = ERROR_CANNOT_MAKE; break;
    case 105: error = ERROR_PATH_NOT_FOUND; break;
    case 106: error = ERROR_ACCESS_DENIED; break;
    case 107: error = ERROR_TOO_MANY_OPEN_FILES; break;
    case kInFailedState: error = ERROR_INVALID_PRINTER_STATE; break;
    default: error = ERROR_GEN_FAILURE; break;
    }
    setLastError(error);
    return error;
}

void GRenderDeviceNT::failWith(WORD status) {
    // The state is tested before it is changed, so that only the first cause is stored. After
    // `failWith(2)`, a later `failWith(7)` still reports ERROR_DISK_FULL.
    if (fState != kFailed)
        fFailure = status;
    fState = kFailed;
    reportStatus(fFailure);
}

// ---- drawing helpers ----

DWORD GRenderDeviceNT::paletteColour(ULONG index) const {
    // This test must come first: with an empty table the bounds check below would turn every
    // 24-bit colour white.
    if (fPaletteTable.empty())
        return index;
    return index < fPaletteTable.size() ? fPaletteTable[index] : 0xFFFFFF;
}

// Only the low byte of `rop3` is compared. 0x5A is found at index 6 and gives mix 7; when nothing
// matches, `mix` is left untouched.
BOOL GRenderDeviceNT::rop3ToMix(ULONG rop3, MIX& mix) {
    const BYTE code = static_cast<BYTE>(rop3 & 0xFF);
    for (size_t i = 0; i < kRopOfMix.size(); ++i) {
        if (kRopOfMix[i] == code) {
            mix = static_cast<MIX>(i + 1);
            return TRUE;
        }
    }
    return FALSE;
}

BYTE GRenderDeviceNT::mixToRop(ULONG mix) {
    // The range is checked before 1 is subtracted, because 0 would wrap round to a huge index. Mix
    // 7 reads entry 6, 0x5A, while 0 and 17 both give 0xF0.
    return mix >= 1 && mix <= kRopOfMix.size() ? kRopOfMix[mix - 1] : kCopyPenRop;
}

std::unique_ptr<GRasterOperation> GRenderDeviceNT::ropAttribute(MIX mix) {
    // Bits 8 to 11 hold the background code and the low four bits the foreground's: 0x0D07 gives
    // 0xF0 and 0x5A, so the value is 0xF05A.
    const WORD value = static_cast<WORD>(mixToRop((mix >> 8) & 0xF) << 8 | mixToRop(mix & 0xF));
    return rawRopAttribute(value);
}

std::unique_ptr<GRasterOperation> GRenderDeviceNT::writerRopAttribute(MIX mix) const {
    // The writer is handed the binary codes themselves, not the table's ternary ones. Its
    // foreground answer is not masked, so it must fit in a byte or it would spill into the
    // background's.
    const WORD background = writerRasterOperation(static_cast<WORD>((mix >> 8) & 0xF));
    const WORD foreground = writerRasterOperation(static_cast<WORD>(mix & 0xF));
    return rawRopAttribute(static_cast<WORD>(background << 8 | foreground));
}

int GRenderDeviceNT::isComplexClipUnsupported(const CLIPOBJ* clip) const {
    // The order of the tests matters: a null clip is never dereferenced, and the writer is asked
    // only about a complex one.
    return clip && clip->iDComplexity == DC_COMPLEX && !writerTakesComplexClips();
}

std::unique_ptr<GRasterOperation> GRenderDeviceNT::rawRopAttribute(WORD value) {
    return std::make_unique<GRasterOperation>(value, 1, 0);
}
