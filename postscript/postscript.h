// The PostScript page-description writer: the stage that turns the chain's
// commands into a PostScript level 2 job with structuring comments. The
// writer decides what to send and when; its emitter owns the syntax and
// buffers the text, handing each full buffer back to the writer, which
// passes it to the job's output channel.
//
// Output modes: drawing works in device space (pixels from the top left of
// the printable area), data passed through from applications in the page's
// default space in points; the writer switches between them as the two
// alternate.
//
// Form output (setting 600): the job carries no document frame; what is
// passed through goes straight to the channel.
//
// Failures: the first failed channel write turns output off for the rest of
// the job; the next handler answers its status once, and the process makes
// an error command of it.
//
// Ownership: the writer owns its emitter; the page's media and the halftone
// matrix are borrowed from the page attributes and the configuration.
// Threads: one writer belongs to one device and is driven on one thread.
#pragma once

#include "framework/core/counted_ptr.h"
#include "graphics/geometry.h"
#include "pipeline/pdl.h"
#include "postscript/ps_output_sink.h"

#include <memory>
#include <string>

class GAttributeComposite;
class GDitherMatrix;
class GMedia;
class GPSEmitter;

class GPostScript : public GPdl, public GPSOutputSink {
    PD_PERSISTENT_CLASS(GPostScript, GPdl, 768)

public:
    /// Output modes: none yet, device space, the page's default space.
    static constexpr int kNoMode = 0;
    static constexpr int kDeviceMode = 1;
    static constexpr int kRawMode = 2;

    GPostScript();
    GPostScript(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
                const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode);
    GPostScript(const GPostScript& other);
    GPostScript& operator=(const GPostScript& other);
    ~GPostScript() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    /// Dispatched as an attribute, the writer installs itself.
    WORD dispatchTo(GPeripheralHandlers* peripheral) override { return peripheral->handlePostScript(this); }

    GCommand* process(GCommand* command) override { return writerProcess(command); }
    void reset() override;

    // ---- the emitter's sink ----
    void flushToChannel(const BYTE* data, DWORD length) override;

    /// Answers the first failed write's status once, then 0.
    WORD takePendingStatus();
    /// 1 and the name of the standard procedure set; 0 when there is none.
    int standardProcSetName(int, std::string& name) const;
    /// Switches between device space and the page's default space.
    virtual void setOutputMode(int mode);

    // ---- writer base ----
    void removeDownloadedFont(const RWCString&) override {}
    WORD setPenRasterPaint(GRasterPaint*) override { return takePendingStatus(); }
    WORD setPenColor(GColorPaint*) override { return takePendingStatus(); }
    WORD setBrushRasterPaint(GRasterPaint*) override { return takePendingStatus(); }
    WORD setBrushColor(GColorPaint*) override { return takePendingStatus(); }

    // ---- the job and its pages ----
    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handlePageStart(GPageStart* page) override;
    WORD handlePageEnd(GPageEnd* page) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handlePassThrough(GPassThroughCommand* command) override;
    WORD handleDownloadHeader(GDownloadHeaderCommand* command) override;
    WORD handleValueAttribute(GValueAttribute* attribute) override;

    // ---- what tests read ----
    GPSEmitter& emitter() const { return *fEmitter; }
    SHORT xResolution() const { return fXResolution; }
    SHORT yResolution() const { return fYResolution; }
    int colorOutput() const { return fColorOutput; }
    int outputMode() const { return fOutputMode; }
    int formOutput() const { return fFormOutput; }
    GMedia* currentMedia() const { return fCurrentMedia; }
    /// Borrowed from the configuration; null when it offers none.
    GDitherMatrix* halftoneMatrix() const;

private:
    void createHelpers();
    void copySettings(const GPostScript& other);
    void readDocumentSettings(GDocumentStart* start, GAttributeComposite* document);
    void readResolution(GAttributeComposite* document);
    void chooseHalftoneMatrix();
    void takePageBundle();
    void readPageSettings(GAttributeComposite* page);
    void readMediaSource(GAttributeComposite* page);
    void readMedia(GAttributeComposite* page, GAttributeComposite* document);
    void readColorControl(GAttributeComposite* document);
    void writeHeaderOnce(GAttributeComposite* document);
    void addFontProcedures();

    std::unique_ptr<GPSEmitter> fEmitter;
    SHORT fReserved = 1;
    GMedia* fCurrentMedia = nullptr;  // borrowed from the page attributes; null outside a page
    SHORT fXResolution = 0;
    SHORT fYResolution = 0;
    int fColorOutput = 0;
    int fScalePatterns = 1;
    int fPreRenderEnhance = 0;
    int fRasterAscii85 = 1;
    GCountedRef fHalftoneMatrix;
    int fHeaderPending = 0;
    int fPageCount = 0;
    int fDeviceFlagBit0 = 0;
    int fDeviceFlagBit30 = 0;
    int fOutputMode = kNoMode;
    int fRawOriginShift = 0;
    GPoint fCurrentPoint;
    SHORT fLastMediaSource = 0;
    std::string fLastMediaType;
    int fFontProcsAdded = 0;
    SHORT fDeviceFontRestriction = 2;
    SHORT fFontDownloadKind = 0;
    int fFormOutput = 0;
};
