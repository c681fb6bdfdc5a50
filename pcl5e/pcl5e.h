// The PCL 5e page-description writer: the last stage of the chain, which
// answers each command and attribute with PCL 5e escape sequences and GL/2
// commands expanded from templates into its output buffer. It is the sink of
// that buffer and passes the bytes to the job's output channel.
//
// The printer is either in PCL mode or in GL/2 mode. Settings that one mode
// needs are recorded and marked pending, and reach the printer when a
// drawing operation next enters that mode with them in its mask.
//
// A failed channel write is recorded once as the pending error, all later
// output of the job is dropped, and the next handler to finish answers it.
#pragma once

#include "pcl5e/pcl_template_engine.h"
#include "pipeline/output_sink.h"
#include "pipeline/pdl.h"

#include <string>

struct PclBuffer;

class GPcl5e : public GPdl, public GOutputSink {
    PD_PERSISTENT_CLASS(GPcl5e, GPdl, 788)

public:
    static constexpr LONG kBufferSize = 8192;

    // Pending PCL settings.
    static constexpr DWORD kPendingSourceTransparency = 1u << 0;
    static constexpr DWORD kPendingPatternTransparency = 1u << 1;
    static constexpr DWORD kPendingLogicalOperation = 1u << 2;
    // Pending GL/2 settings.
    static constexpr DWORD kPendingGl2Transparency = 1u << 1;
    static constexpr DWORD kPendingMergeControl = 1u << 2;
    static constexpr DWORD kPendingInputWindow = 1u << 3;

    GPcl5e();
    GPcl5e(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
           const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode);
    GPcl5e(const GPcl5e& other);
    GPcl5e& operator=(const GPcl5e& other) = delete;
    /// Deletes the output buffer without flushing it.
    ~GPcl5e() override;

    PD_STORED_FIELDS
    /// Dispatched as an attribute, the writer installs itself.
    WORD dispatchTo(GPeripheralHandlers* peripheral) override { return peripheral->handlePcl5e(this); }

    GCommand* process(GCommand* command) override { return writerProcess(command); }
    void reset() override;
    DWORD featureFlags() const override { return 0; }
    int containsMarkerCharacter(const std::string& text) const override;
    /// The printer keeps this writer's downloads to the end of the job.
    void removeDownloadedFont(const RWCString&) override {}
    // Paints leave this writer's output unchanged and answer success.
    WORD setPenRasterPaint(GRasterPaint*) override { return 0; }
    WORD setPenColor(GColorPaint*) override { return 0; }
    WORD setBrushRasterPaint(GRasterPaint*) override { return 0; }
    WORD setBrushColor(GColorPaint*) override { return 0; }

    WORD flush(PclBuffer* buffer, LONG context, const BYTE* data, DWORD length) override;

    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) override;
    WORD handlePageStart(GPageStart* page) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handlePassThrough(GPassThroughCommand* command) override;
    WORD handleValueAttribute(GValueAttribute* attribute) override;
    WORD handleStringAttribute(GStringAttribute* attribute) override;
    WORD handleRangeAttribute(GRangeAttribute* attribute) override;
    WORD handleEnumAttribute(GEnumAttribute* attribute) override;

    /// Reads the capability flags from configuration entry 112.
    virtual void loadCapabilities();
    /// Answers the pending error and clears it.
    WORD takePendingError();

    /// Leaves GL/2 when in it, then sends the pending PCL settings in `mask`;
    /// `forgetSetUp` makes the next GL/2 entry send the GL/2 defaults again.
    void enterPclMode(DWORD mask, bool forgetSetUp);
    /// Enters GL/2 (with its defaults the first time in the job, or after a
    /// forgotten set-up), then sends the pending GL/2 settings in `mask`.
    void enterGl2Mode(DWORD mask);
    /// 0 for PCL, 1 for GL/2; nothing happens when the mode is already right.
    void setMode(int mode);

    /// Expands `text` with parameters A, B, ... set to `values`.
    void send(const char* text, std::initializer_list<LONG> values = {});
    bool hasCapability(int bit) const { return (fCapabilities >> bit) & 1; }
    int inGl2() const { return fInGl2; }
    SHORT xResolution() const { return fXResolution; }
    SHORT yResolution() const { return fYResolution; }

private:
    void createBuffer();
    void resetState();
    void sendRawStrings();
    void writeStraight(const BYTE* data, DWORD length);
    void sendGl2Defaults();
    void sendPendingGl2(DWORD mask);

    PclBuffer* fBuffer = nullptr;  // owned
    GPclTemplateEngine fEngine;
    // mode
    int fInGl2 = 0;
    int fGl2SetUp = 0;
    int fPageScalingSent = 0;
    DWORD fPendingPcl = 0;
    DWORD fPendingGl2 = 0;
    // paint
    WORD fLogicalOperation = 240;
    LONG fPatternTransparency = 1;
    LONG fSourceTransparency = 1;
    // clip
    LONG fClipMode = 0;
    LONG fClipModeSent = 0;
    SHORT fClipRect[4] = {};
    // job
    SHORT fXResolution = 600;
    SHORT fYResolution = 600;
    SHORT fDuplex = -1;
    SHORT fPageCount = -1;
    SHORT fPaperSourceSent = -1;
    std::string fMediaTypeSent;
    int fEdgeToEdge = 0;
    int fPatternScaling = 1;
    SHORT fLastRasterPatternId = 1;
    LONG fWriterSettings[2] = {2, 2};
    // Capability flags by bit; bit 11 is kept inverted.
    DWORD fCapabilities = 0;
};
