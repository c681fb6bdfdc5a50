// The printer device object of the graphics module: one per enabled PDEV,
// made by the platform factory when the driver server opens a device, and
// driven by the DDI functions, each of which calls one operation below.
// An operation answers its failure value (FALSE, 0 or null) wherever the
// device cannot carry the call out; the operations whose names end in
// OnBitmap serve a call whose surface is the band bitmap instead of the
// device surface.
//
// The device is a printer instance holding the printer, driver and port
// names it was made with. It borrows its PDEV record from the DDI layer;
// the printer handle belongs to the engine.
#pragma once

#include "framework/device/printer_instance.h"
#include "pipeline/render_device.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/device_info.h"
#include "platform/gdi/drawing_objects.h"
#include "platform/gdi/surface_object.h"

#include <string>

struct GPdevRecord;

class GRenderDeviceNT : public GRenderDevice, public virtual GPrinterInstance {
public:
    GRenderDeviceNT(HANDLE printer, std::u16string printerName, std::u16string driverName, std::u16string portName,
                    HDEV engineDevice);

    /// The device id in the PDEV record, 0 before one is enabled.
    LONG deviceId() const override;
    WORD pendingError() override { return 0; }
    LONG currentStateValue() override { return 0; }
    int isStateTwo() override { return 0; }
    /// Null: the device builds no settings group of its own.
    std::unique_ptr<MPersistent> buildSettingsGroup360() const override;
    void clearDerivedFlag() override { setFlags(0); }
    GRenderDevice* owner() override { return this; }
    GUISession* sessionOwner() override { return nullptr; }
    /// Null: the device builds no document settings of its own yet.
    std::unique_ptr<MPersistent> createDocumentSettings() override;
    /// The printer handle and the printer, driver and port names.
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override;
    /// Rebinds the device to the printer a record of this platform names:
    /// its handle, names and engine handle; the derived flags are cleared.
    void invalidate(const GPrinterRecord* record) override;

    virtual ULONG enablePDEV(GPdevRecord* record, DEVMODEW* pdm, WCHAR* logAddress, ULONG patternCount,
                             HSURF* patterns, ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo,
                             HDEV hdev, WCHAR* deviceName, HANDLE driver);
    virtual BOOL resetPDEV(GRenderDeviceNT* newDevice);
    virtual void completePDEV(HDEV hdev);
    virtual void disablePDEV();
    virtual HSURF enableSurface();
    virtual void disableSurface();

    virtual BOOL startDocOnBitmap(WCHAR* documentName, DWORD jobId);
    virtual BOOL startDoc(WCHAR* documentName, DWORD jobId);
    virtual BOOL endDocOnBitmap(FLONG flags);
    virtual BOOL endDoc(FLONG flags);
    virtual BOOL startPageOnBitmap(SURFOBJ* surface);
    virtual BOOL startPage(SURFOBJ* surface);
    virtual BOOL sendPageOnBitmap();
    virtual BOOL sendPage();

    virtual BOOL textOut(STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                         BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix);

    virtual BOOL strokePath(PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush, POINTL* brushOrigin,
                            LINEATTRS* line, MIX mix);
    virtual BOOL fillPath(PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                          FLONG options);
    virtual BOOL strokeAndFillPath(PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                                   LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);
    virtual BOOL paint(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);

    virtual BOOL bitBltOnBitmap(SURFOBJ* band, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate,
                                RECTL* target, POINTL* sourcePoint, LONG width, LONG height, POINTL* maskPoint,
                                BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
    virtual BOOL bitBlt(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate, RECTL* target,
                        POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
    virtual BOOL stretchBltOnBitmap(SURFOBJ* band, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                    XLATEOBJ* translate, COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin,
                                    RECTL* target, RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
    virtual BOOL stretchBlt(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate,
                            COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect,
                            POINTL* maskPoint, ULONG mode);
    virtual BOOL copyBitsOnBitmap(SURFOBJ* band, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translate, RECTL* target,
                                  POINTL* sourcePoint, LONG width, LONG height);
    virtual BOOL copyBits(SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translate, RECTL* target, POINTL* sourcePoint);

    virtual BOOL realizeBrushOnBitmap(BRUSHOBJ* brush, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* translate,
                                      ULONG hatch);
    virtual BOOL realizeBrush(BRUSHOBJ* brush, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* translate, ULONG hatch);

    virtual ULONG escapeOnBitmap(ULONG escape, ULONG inSize, void* in, ULONG outSize, void* out);
    virtual ULONG escape(ULONG escape, ULONG inSize, void* in, ULONG outSize, void* out);
    virtual ULONG drawEscapeOnBitmap(ULONG escape, CLIPOBJ* clip, RECTL* rect, ULONG inSize, void* in);
    virtual ULONG drawEscape(ULONG escape, CLIPOBJ* clip, RECTL* rect, ULONG inSize, void* in);
    virtual ULONG fontManagementOnBitmap(FONTOBJ* font, ULONG mode, ULONG inSize, void* in, ULONG outSize,
                                         void* out);
    virtual ULONG fontManagement(FONTOBJ* font, ULONG mode, ULONG inSize, void* in, ULONG outSize, void* out);

    virtual BOOL startBandingOnBitmap(POINTL* origin);
    virtual BOOL startBanding(POINTL* origin);
    virtual BOOL nextBandOnBitmap(POINTL* origin);
    virtual BOOL nextBand(POINTL* origin);
    virtual ULONG queryPerBandInfo(PERBANDINFO* info);

    virtual BOOL stretchBltROPOnBitmap(SURFOBJ* band, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                       XLATEOBJ* translate, COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin,
                                       RECTL* target, RECTL* sourceRect, POINTL* maskPoint, ULONG mode,
                                       BRUSHOBJ* brush, DWORD rop4);
    virtual BOOL stretchBltROP(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate,
                               COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect,
                               POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);

    /// Forgets the font objects of a realization the engine destroyed;
    /// answers what the resource dictionary answered.
    virtual int fontRealizationGone(ULONG fontId, ULONG codeIndex);

    /// Copies the printer name, the printer handle and the engine handle
    /// the device was made with.
    virtual void printerIdentity(std::u16string& printerName, HANDLE& printer, HDEV& engineDevice) const;

    /// The port as the spooler reports it now, else as last known.
    std::u16string portName() const override;

    HANDLE printerHandle() const { return fPrinter; }

protected:
    GPdevRecord* fPdevRecord = nullptr;

private:
    // Refreshed by every `portName`, which the spooler may answer anew.
    mutable std::u16string fPortName;
    HANDLE fPrinter;
    HDEV fEngineDevice;
};
