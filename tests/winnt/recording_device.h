// A printer device object for tests of the DDI layer: every operation the
// DDI functions call records its name and arguments (each as a machine
// word) and answers `fAnswer`, or throws when `fThrows` is set. The
// rendering mode is the test's to set.
#pragma once

#include "winnt/device/path_nt.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/render_device_nt.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// Pointers are kept as numbers, so a test can compare them with the addresses it passed, but must
// not assume the objects behind them still exist.
struct RecordedCall {
    std::string operation;
    std::vector<std::uintptr_t> arguments;
};

// Each override hands its operation name and arguments to `record`, which logs the call and then
// answers or throws. One `fAnswer` serves all operations, so a test that needs different answers
// changes it between calls.
class RecordingDevice : public GRenderDeviceNT {
public:
    // For tests that need no spooler or engine: the printer handle and the engine device are null.
    RecordingDevice() : GRenderDeviceNT(nullptr, u"Office Laser", u"PD Laser", u"FILE:", nullptr) {}
    RecordingDevice(HANDLE printer, std::u16string printerName, std::u16string driverName, std::u16string portName,
                    HDEV engineDevice)
        : GRenderDeviceNT(printer, std::move(printerName), std::move(driverName), std::move(portName),
                          engineDevice) {}
    // The counter is reached through a pointer, so it must outlive the device. It is atomic
    // because devices may be deleted on different threads.
    ~RecordingDevice() override {
        if (fDeleted)
            ++*fDeleted;
    }

    using GRenderDevice::setRenderingMode;

    ULONG enablePDEV(GPdevRecord* record, DEVMODEW* pdm, WCHAR* logAddress, ULONG patternCount, HSURF* patterns,
                     ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, WCHAR* deviceName,
                     HANDLE driver) override;
    BOOL resetPDEV(GRenderDeviceNT* newDevice) override { return record("resetPDEV", newDevice); }
    // The void operations drop the answer, but they still throw when `fThrows` is set.
    void completePDEV(HDEV hdev) override { record("completePDEV", hdev); }
    void disablePDEV() override { record("disablePDEV"); }
    HSURF enableSurface() override {
        // The int answer is widened to pointer size before it becomes a handle, so the default
        // answer gives a surface handle with the value 5.
        return reinterpret_cast<HSURF>(static_cast<std::uintptr_t>(record("enableSurface")));
    }
    void disableSurface() override { record("disableSurface"); }

    BOOL startDoc(WCHAR* name, DWORD jobId) override { return record("startDoc", name, jobId); }
    BOOL endDoc(FLONG flags) override { return record("endDoc", flags); }
    BOOL startPage(SURFOBJ* surface) override { return record("startPage", surface); }
    BOOL sendPage() override { return record("sendPage"); }

    BOOL textOut(STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* foreground,
                 BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) override {
        return record("textOut", string, font, clip, extra, opaque, foreground, opaqueBrush, origin, mix);
    }
    BOOL strokePath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush, POINTL* brushOrigin,
                    LINEATTRS* line, MIX mix) override {
        // Records the path object inside the wrapper, not the wrapper, so a test can compare it
        // with the PATHOBJ it handed to the DDI function. The wrapper is dereferenced and must not
        // be null. The other two path operations do the same.
        return record("strokePath", path->pathObject(), clip, transform, brush, brushOrigin, line, mix);
    }
    BOOL fillPath(GPathNT* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  FLONG options) override {
        return record("fillPath", path->pathObject(), clip, brush, brushOrigin, mix, options);
    }
    BOOL strokeAndFillPath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke, LINEATTRS* line,
                           BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) override {
        return record("strokeAndFillPath", path->pathObject(), clip, transform, stroke, line, fill, brushOrigin, mix, options);
    }
    BOOL paint(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) override {
        return record("paint", clip, brush, brushOrigin, mix);
    }
    BOOL bitBlt(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate, RECTL* target,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) override {
        return record("bitBlt", source, mask, clip, translate, target, sourcePoint, maskPoint, brush, brushOrigin,
                      rop4);
    }
    BOOL stretchBlt(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate, COLORADJUSTMENT* adjustment,
                    POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect, POINTL* maskPoint,
                    ULONG mode) override {
        return record("stretchBlt", source, mask, clip, translate, adjustment, halftoneOrigin, target, sourceRect,
                      maskPoint, mode);
    }
    BOOL copyBits(SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translate, RECTL* target, POINTL* sourcePoint) override {
        return record("copyBits", source, clip, translate, target, sourcePoint);
    }
    BOOL realizeBrush(BRUSHOBJ* brush, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* translate, ULONG hatch) override {
        return record("realizeBrush", brush, pattern, mask, translate, hatch);
    }
    ULONG escape(ULONG escapeNumber, ULONG inSize, void* in, ULONG outSize, void* out) override {
        return record("escape", escapeNumber, inSize, in, outSize, out);
    }
    ULONG drawEscape(ULONG escapeNumber, CLIPOBJ* clip, RECTL* rect, ULONG inSize, void* in) override {
        return record("drawEscape", escapeNumber, clip, rect, inSize, in);
    }
    ULONG fontManagement(FONTOBJ* font, ULONG mode, ULONG inSize, void* in, ULONG outSize, void* out) override {
        return record("fontManagement", font, mode, inSize, in, outSize, out);
    }
    BOOL startBanding(POINTL* origin) override { return record("startBanding", origin); }
    BOOL nextBand(POINTL* origin) override { return record("nextBand", origin); }
    ULONG queryPerBandInfo(PERBANDINFO* info) override { return record("queryPerBandInfo", info); }
    BOOL stretchBltROP(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate,
                       COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect,
                       POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) override {
        return record("stretchBltROP", source, mask, clip, translate, adjustment, halftoneOrigin, target, sourceRect,
                      maskPoint, mode, brush, rop4);
    }

    /// Operation names in call order.
    std::vector<std::string> operations() const;

    // Appended to without a lock, so operations on one device must not run on several threads at
    // once.
    std::vector<RecordedCall> fCalls;
    // Neither 0 nor 1, so a test can tell the device's own answer passed through from a plain TRUE
    // or FALSE. It also means that `enablePDEV` does not succeed until a test sets 1 here.
    int fAnswer = 5;
    // Takes effect after the call is logged, so the operation that threw is the last entry in
    // `fCalls`.
    bool fThrows = false;
    /// What a successful `enablePDEV` records as the extended text metrics.
    ULONG fTextMetrics = 0;
    /// Raised when the device is deleted, when set.
    std::atomic<int>* fDeleted = nullptr;

private:
    // Brings each argument to one comparable type: pointers by address, integers by value. A
    // negative integer is sign-extended, so a test should convert its expected value the same way
    // before comparing.
    template <class T>
    static std::uintptr_t word(T value) {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<std::uintptr_t>(value);
        else
            return static_cast<std::uintptr_t>(value);
    }

    // The pack expands to one word per argument in call order: `startDoc(name, 7)` is stored as
    // "startDoc" with the address of `name` and then 7. The exception carries the operation name
    // as its message. The int result converts to the BOOL or ULONG of the calling override.
    template <class... Args>
    int record(const char* operation, Args... arguments) {
        fCalls.push_back({operation, {word(arguments)...}});
        if (fThrows)
            throw std::runtime_error(operation);
        return fAnswer;
    }
};

/// A PDEV record and its device surface for a device the test owns.
struct DeviceSurface {
    // The record keeps the device's address, so the device must outlive this object. The surface
    // is tied to the record through its handle, which is how a DDI function given only the surface
    // can find the device.
    explicit DeviceSurface(GRenderDeviceNT& device, LONG deviceId = 7) : record{deviceId, &device, nullptr} {
        surface.iType = STYPE_DEVICE;
        surface.dhpdev = record.handle();
    }
    // Declared before the surface and so destroyed after it.
    GPdevRecord record;
    // The braces zero the structure, so members the constructor does not set are null or 0.
    SURFOBJ surface{};
};
