/*
 * Keeps the identity of one printer device (its handle, names and engine handle) and supplies the
 * base answers of the DDI operations. The identity travels as a record: createPrinterIdentity
 * packs it, and invalidate unpacks such a record to rebind the device. The port name exists twice,
 * in the base instance as it was last set and in fPortName as the spooler last reported it. The
 * DDI operations touch neither their arguments nor the device and answer constants.
 */
#include "winnt/render_device_nt.h"

#include "winnt/pdev_record.h"
#include "winnt/printer_record_nt.h"

#include "framework/core/persistent.h"

#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"

#include <vector>

// The names are set in the body because GPrinterInstance is a virtual base: the most derived class
// constructs it, so an initializer here would be ignored for a subclass. The setters work in both
// cases.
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

std::unique_ptr<MPersistent> GRenderDeviceNT::buildSettingsGroup360() const {
    return nullptr;
}

std::unique_ptr<MPersistent> GRenderDeviceNT::createDocumentSettings() {
    return nullptr;
}

// The qualified call takes the port name stored in the base instance. The plain portName would ask
// the spooler and could put a different port into the record.
std::unique_ptr<GPrinterRecord> GRenderDeviceNT::createPrinterIdentity() const {
    return std::make_unique<GPrinterRecordNT>(fPrinter, printerName(), driverName(), GPrinterInstance::portName(),
                                              fEngineDevice);
}

// The base handles the record first, then the platform's own fields follow. Both copies of the
// port name must change together, or portName would fall back to the previous printer's port when
// the spooler does not answer.
void GRenderDeviceNT::invalidate(const GPrinterRecord* record) {
    GPrinterInstance::invalidate(record);
    // A record of another type fails the cast and leaves the handles and fPortName as they were.
    if (const auto* recordNT = dynamic_cast<const GPrinterRecordNT*>(record)) {
        fPrinter = recordNT->printerHandle();
        setPrinterName(recordNT->printerName());
        setDriverName(recordNT->driverName());
        setPortName(recordNT->portName());
        fPortName = recordNT->portName();
        fEngineDevice = recordNT->engineDevice();
    }
    // This runs for each record, whatever its type, so that flags derived from the earlier state
    // do not survive.
    clearDerivedFlag();
}

// Asks the spooler twice, first for the size and then for the data, and remembers the port so that
// a later failure can still answer it. Only fPortName is refreshed; the base instance keeps its
// own copy.
std::u16string GRenderDeviceNT::portName() const {
    DWORD needed = 0;
    // The sizing call is expected to fail with ERROR_INSUFFICIENT_BUFFER, which sets the needed
    // size. Another error, such as one for an invalid handle, ends in the last known port.
    if (!GetPrinterW(fPrinter, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return fPortName;
    std::vector<BYTE> buffer(needed);
    // The size check keeps the cast below from reading past a buffer smaller than the fixed part
    // of the structure.
    if (needed >= sizeof(PRINTER_INFO_2W) && GetPrinterW(fPrinter, 2, buffer.data(), needed, &needed)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        // The string lies inside the buffer, so it has to be copied before the buffer goes out of
        // scope.
        if (info->pPortName)
            fPortName = info->pPortName;
    }
    return fPortName;
}

// Leaves fPdevRecord unset, so deviceId goes on answering 0 unless a derived class stores the
// record.
ULONG GRenderDeviceNT::enablePDEV(GPdevRecord*, DEVMODEW*, WCHAR*, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*,
                                  HDEV, WCHAR*, HANDLE) {
    return 0;
}

BOOL GRenderDeviceNT::resetPDEV(GRenderDeviceNT*) {
    return FALSE;
}

void GRenderDeviceNT::completePDEV(HDEV) {}

void GRenderDeviceNT::disablePDEV() {}

// A null surface handle is the DDI's failure answer here, not an empty surface.
HSURF GRenderDeviceNT::enableSurface() {
    return nullptr;
}

void GRenderDeviceNT::disableSurface() {}

BOOL GRenderDeviceNT::startDocOnBitmap(WCHAR*, DWORD) {
    return FALSE;
}

BOOL GRenderDeviceNT::startDoc(WCHAR*, DWORD) {
    return FALSE;
}

BOOL GRenderDeviceNT::endDocOnBitmap(FLONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::endDoc(FLONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::startPageOnBitmap(SURFOBJ*) {
    return FALSE;
}

BOOL GRenderDeviceNT::startPage(SURFOBJ*) {
    return FALSE;
}

BOOL GRenderDeviceNT::sendPageOnBitmap() {
    return FALSE;
}

BOOL GRenderDeviceNT::sendPage() {
    return FALSE;
}

BOOL GRenderDeviceNT::textOut(STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
    return FALSE;
}

// For path calls the DDI tells FALSE from DDI_ERROR: FALSE declines the path and leaves the
// drawing to the engine, while DDI_ERROR reports a failure. The two fill operations below answer
// alike.
BOOL GRenderDeviceNT::strokePath(PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
    return FALSE;
}

BOOL GRenderDeviceNT::fillPath(PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::strokeAndFillPath(PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*,
                                        MIX, FLONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::paint(CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) {
    return FALSE;
}

BOOL GRenderDeviceNT::bitBltOnBitmap(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, LONG, LONG,
                                     POINTL*, BRUSHOBJ*, POINTL*, ROP4) {
    return FALSE;
}

BOOL GRenderDeviceNT::bitBlt(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
                             ROP4) {
    return FALSE;
}

BOOL GRenderDeviceNT::stretchBltOnBitmap(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                                         POINTL*, RECTL*, RECTL*, POINTL*, ULONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::stretchBlt(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                                 POINTL*, ULONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::copyBitsOnBitmap(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, LONG, LONG) {
    return FALSE;
}

BOOL GRenderDeviceNT::copyBits(SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
    return FALSE;
}

// The band bitmap realises no brushes: the engine's own drawing on it
// takes the brush's solid colour.
BOOL GRenderDeviceNT::realizeBrushOnBitmap(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return TRUE;
}

BOOL GRenderDeviceNT::realizeBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return FALSE;
}

ULONG GRenderDeviceNT::escapeOnBitmap(ULONG, ULONG, void*, ULONG, void*) {
    return 0;
}

// Zero is also the reply to a query whether an escape is supported, so a caller that asks first
// finds none offered.
ULONG GRenderDeviceNT::escape(ULONG, ULONG, void*, ULONG, void*) {
    return 0;
}

ULONG GRenderDeviceNT::drawEscapeOnBitmap(ULONG, CLIPOBJ*, RECTL*, ULONG, void*) {
    return 0;
}

ULONG GRenderDeviceNT::drawEscape(ULONG, CLIPOBJ*, RECTL*, ULONG, void*) {
    return 0;
}

ULONG GRenderDeviceNT::fontManagementOnBitmap(FONTOBJ*, ULONG, ULONG, void*, ULONG, void*) {
    return 0;
}

ULONG GRenderDeviceNT::fontManagement(FONTOBJ*, ULONG, ULONG, void*, ULONG, void*) {
    return 0;
}

BOOL GRenderDeviceNT::startBandingOnBitmap(POINTL*) {
    return FALSE;
}

BOOL GRenderDeviceNT::startBanding(POINTL*) {
    return FALSE;
}

BOOL GRenderDeviceNT::nextBandOnBitmap(POINTL*) {
    return FALSE;
}

BOOL GRenderDeviceNT::nextBand(POINTL*) {
    return FALSE;
}

// The structure stays unwritten, so its fields mean nothing after an answer of 0.
ULONG GRenderDeviceNT::queryPerBandInfo(PERBANDINFO*) {
    return 0;
}

BOOL GRenderDeviceNT::stretchBltROPOnBitmap(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                                            POINTL*, RECTL*, RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD) {
    return FALSE;
}

BOOL GRenderDeviceNT::stretchBltROP(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                                    RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD) {
    return FALSE;
}

int GRenderDeviceNT::fontRealizationGone(ULONG, ULONG) {
    return 0;
}

void GRenderDeviceNT::printerIdentity(std::u16string& printerName, HANDLE& printer, HDEV& engineDevice) const {
    // The base is named because the parameter printerName hides the inherited accessor inside this
    // function.
    printerName = GPrinterInstance::printerName();
    printer = fPrinter;
    engineDevice = fEngineDevice;
}
