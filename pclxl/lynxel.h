// The PCL XL page-description writer: the last stage of the chain, which
// answers each command and attribute with PCL XL operators written through
// one stream of the PCL XL library. The writer is the sink of that stream and
// hands every full buffer, and every page, to the job's output channel.
//
// Failures: a refused or short channel write turns output off for the rest of
// the job and is kept as the write error; a stream that dies (a code the
// protocol does not define, a value too large for its field, no stream at
// all) turns output off too, since what it holds can no longer be trusted.
// A text run with a glyph that no character the printer takes can carry
// fails too, without its text. Each is answered once, by the next handler
// to finish (`takeStatus`); the process then makes an error command of it.
// The next document start turns output on again and, for a dead stream,
// makes a new one.
//
// Ownership: the writer owns its stream; the dither matrix and the page's
// media are borrowed from the configuration and the page attributes.
// Threads: one writer belongs to one device and is driven on one thread.
#pragma once

#include "framework/core/counted_ptr.h"
#include "graphics/geometry.h"
#include "graphics/transform_attribute.h"
#include "pclxl/lynxel_held_state.h"
#include "pclxl/xl_stream.h"
#include "pipeline/pdl.h"
#include "pipeline/render_device.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GAttributeComposite;
class GBitmap;
class GClip;
class GDeviceFontDescription;
class GDeviceFontList;
class GDitherMatrix;
class GHuewiseEnhancedAttribute;
class GLynxelDownloadedFont;
class GLynxelDownloadedFontRef;
class GLynxelFontList;
class GMedia;
class GPointListGraphic;
class GRenderingValueAttribute;
class GScaledFont;
class GTTFont;
class GTextString;

class GLynxel : public GPdl, public XLFlushSink {
    PD_PERSISTENT_CLASS(GLynxel, GPdl, writerclass::kLynxel)

public:
    static constexpr int32_t kStreamBufferSize = 8192;
    /// What a handler answers once when the stream died: the writer wrote
    /// something its own library refused, or the stream could not be made.
    static constexpr WORD kStreamFailed = 1001;
    /// What a text handler answers once when a glyph of its run could be
    /// sent in no way the printer takes.
    static constexpr WORD kGlyphUnsent = 1002;

    GLynxel();
    GLynxel(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
            const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode);
    GLynxel(const GLynxel& other);
    GLynxel& operator=(const GLynxel& other);
    /// Frees the stream without flushing it.
    ~GLynxel() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    /// Dispatched as an attribute, the writer installs itself.
    WORD dispatchTo(GPeripheralHandlers* peripheral) override { return peripheral->handleLynxel(this); }

    /// A writer whose stream could not be made refuses every command.
    GCommand* process(GCommand* command) override;
    void reset() override;
    /// While a pattern is a source, the sources go again with every
    /// drawing: each defines its pattern anew as pattern 1, in the order
    /// the drawing's state gives them.
    void applyAttributes(DWORD attributeId) override;

    // ---- the stream's sink ----
    /// Hands the bytes to the channel through the writer base and answers
    /// true: a false answer would kill the stream for good, while a failed
    /// write only turns the job's output off.
    bool flush(XLStream* stream, int32_t sinkData, const uint8_t* bufferStart, int32_t byteCount) override;

    // ---- identity of the stream ----
    /// Writes the header line; its comment is a notice and the tail of the
    /// document's setting 956, unless `noComment`.
    virtual void writeStreamHeader(int noComment);
    /// The protocol class and revision the writer's configuration asks for.
    virtual void protocolClass(WORD& protocol, WORD& revision) const;
    /// 1 when the protocol in use is `protocol`.`revision` or later.
    virtual int protocolAtLeast(WORD protocol, WORD revision) const;
    /// Answers the pending status once: a failed channel write, else a dead
    /// stream's kStreamFailed, else kGlyphUnsent; then 0 until the next
    /// failure. Every handler answers it, so the sound case is decided
    /// here.
    WORD takeStatus() {
        const bool sound = writeError() == 0 && fGlyphUnsent == 0 && fStream && fStream->error == kXLErrorNone;
        return sound ? 0 : takeFailure();
    }

    // ---- writer base ----
    BYTE rasterOperationCode(WORD binaryRop) const override;
    int takesComplexClips() const override { return 1; }
    int containsMarkerCharacter(const std::string& text) const override;
    /// RemoveFont for the download; the next run in the font then selects
    /// again. Nothing is sent while the session ends, since the printer
    /// drops the session's fonts itself.
    void removeDownloadedFont(const RWCString& name) override;
    DWORD fontTreatment(const GFont& font) override;
    DWORD fontRecordTreatment(const GFontDescriptionRecord& record, int mode, int keyKind, const RWCString*& name,
                              const RWCString*& codeTable, LONG italicWanted, WORD weightWanted,
                              const GDeviceFontDescription*& deviceFont) override;
    WORD setPenRasterPaint(GRasterPaint* paint) override;
    WORD setPenColor(GColorPaint* paint) override;
    WORD setBrushRasterPaint(GRasterPaint* paint) override;
    WORD setBrushColor(GColorPaint* paint) override;

    // ---- the job and its pages ----
    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf* half) override;
    WORD handlePageStart(GPageStart* page) override;
    WORD handlePageEnd(GPageEnd* page) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handlePassThrough(GPassThroughCommand* command) override;

    // ---- drawing ----
    WORD drawArc(GGraphic* graphic) override;
    WORD drawChord(GGraphic* graphic) override;
    WORD drawPie(GGraphic* graphic) override;
    WORD drawRoundRectangle(GGraphic* graphic) override;
    WORD handleEllipseGraphic(GEllipseGraphic* graphic) override;
    WORD handleRectangleGraphic(GRectangleGraphic* graphic) override;
    WORD handlePathGraphic(GPathGraphic* graphic) override;
    WORD handlePolyBezierGraphic(GPolyBezierGraphic* graphic) override;
    WORD handlePolyBezierToGraphic(GPolyBezierToGraphic* graphic) override;
    WORD handlePolyLineGraphic(GPolyLineGraphic* graphic) override;
    WORD handlePolyLineToGraphic(GPolyLineToGraphic* graphic) override;
    WORD handlePolygonGraphic(GPolygonGraphic* graphic) override;
    WORD beginScanlines(GGraphic* graphic) override;
    WORD writeScanline(GGraphic* graphic) override;
    WORD endScanlines(GGraphic* graphic) override;
    /// Prints one run in a printer font or a download of its font, sending
    /// the glyphs the printer lacks first.
    WORD handleTextStringGraphic(GTextStringGraphic* graphic) override;

    // ---- drawing state ----
    WORD handlePen(GPen* pen) override;
    WORD handleDashedPen(GDashedPen* pen) override;
    WORD handleNoPen(GNoPen* pen) override;
    WORD handleBrush(GBrush* brush) override;
    WORD handleNoBrush(GNoBrush* brush) override;
    WORD handleCap(GCap* cap) override;
    WORD handleJoint(GJoint* joint) override;
    WORD handleMiterJoint(GMiterJoint* joint) override;
    WORD handleFillMode(GFillMode* mode) override;
    WORD handleClipToPage(GClipToPage* clip) override;
    WORD handleClipToPath(GClipToPath* clip) override;
    WORD handleClipToRectangle(GClipToRectangle* clip) override;
    WORD handleClipToSingleRectangle(GClipToSingleRectangle* clip) override;
    WORD handleTransform(GTransformAttribute* transform) override;
    WORD handleRasterOperation(GRasterOperation* operation) override;
    WORD handleColorMap(GColorMap* map) override;
    WORD handleHalftone(GHalftone* halftone) override;
    WORD handleValueAttribute(GValueAttribute* attribute) override;
    WORD handleStringAttribute(GStringAttribute* attribute) override;
    WORD handleEnumAttribute(GEnumAttribute* attribute) override;
    WORD handleRangeAttribute(GRangeAttribute* attribute) override;

    // ---- images, raster patterns and colour treatment ----
    WORD handleRasterGraphic(GRasterGraphic* graphic) override;
    /// Sends one image, or raster pattern `patternId` when `asPattern`;
    /// answers 1 when something was sent.
    virtual int writeImage(const GBitmap& bitmap, GClip* clip, const GRect& source, const GRect& destination,
                           int asPattern, int patternId);
    /// `writeImage` with the rows made for `destination` apart from where
    /// they go on the page, `placement` (null: where the chain cut them).
    int writeImageRows(const GBitmap& bitmap, GClip* clip, const GRect& source, const GRect& destination,
                       int asPattern, int patternId, const GRect* placement);
    /// 1 when the paint's bitmap went out as raster pattern `patternId`, 0
    /// for an empty bitmap.
    virtual int writeRasterPattern(GRasterPaint* paint, int patternId);
    int isContinuousTone(const GBitmap& bitmap) const;
    /// Sends page scale `scale`, then `clip` (when given) under it.
    void setScaleAndClip(const GScaleFactors& scale, GClip* clip);
    /// The page's colour treatment, sent after BeginPage.
    void writeColorTreatment(GHuewiseEnhancedAttribute* treatment);

    // ---- text ----
    /// The character attributes and font last sent; a selection sends only
    /// what differs.
    struct TextState {
        std::string fontName;
        real charSize = 0;
        WORD symbolSet = 0;
        real bold = 0;
        real shearX = 0;
        real shearY = 0;
        real scaleX = 1;
        real scaleY = 1;
        real angle = 0;
        BYTE subMode = 0;
        BYTE writingMode = 0;
    };
    const TextState& textState() const { return fText; }

    // ---- what tests and the images read ----
    XLStream* stream() const { return fStream; }
    SHORT xResolution() const { return fXResolution; }
    SHORT yResolution() const { return fYResolution; }
    GPoint currentPoint() const { return fCurrentPoint; }
    GMedia* currentMedia() const { return fCurrentMedia; }
    /// The render device's grey conversion, or the fixed one without a device.
    GGreyFunction greyConversion() const;
    /// Borrowed from the configuration; null until a job chose one.
    GDitherMatrix* ditherMatrix() const;

private:
    void createStream();
    /// takeStatus when something failed.
    WORD takeFailure();
    void createFontHelpers();
    void copySettings(const GLynxel& other);

    // The job and its pages.
    void readDocumentSettings(GAttributeComposite* document);
    void chooseDitherMatrix(GAttributeComposite* document);
    void sendRawStrings();
    void takePageBundle();
    /// The device value of a halftone or colour map choice: every changed
    /// drawing bundle carries both, and looking a choice up in the
    /// configuration's tables costs more than sending it, so the last answer
    /// of each kind is kept for the page while the configuration is the same
    /// (held, so that no other can take its place at its address).
    struct MappedChoice {
        GCountedRef configuration;
        SHORT choice = 0;
        SHORT value = 0;
    };
    uint8_t mappedChoice(MappedChoice& kept, const GRenderingValueAttribute& attribute);
    void sendHalftoneSelection();
    void sendMediaSource(GAttributeComposite* pageState);
    void sendMedia(GAttributeComposite* pageState, BYTE orientation);
    void sendHalftoneDownload();

    // Shapes, paths and relative points.
    enum class UnitKind { kSmall, kLarge, kAbsolute };
    void paintPath();
    void beginShape();
    void endShape();
    WORD drawChordOrPie(GGraphic* graphic, bool pie);
    static GPoint arcEndPoint(const GRect& box, const GPoint& end);
    void emitRelativeLines(const GPoint* points, size_t count);
    void emitRelativeBeziers(const GPoint* points, size_t count);
    // A unit is one point of a line or the three of a curve segment; its
    // size is known where each is compiled, so the arithmetic on it folds.
    template <size_t UnitSize>
    GPoint relativeOrigin(const GPoint* points, size_t index) const;
    template <size_t UnitSize>
    UnitKind unitKind(const GPoint* points, size_t first) const;
    template <size_t UnitSize>
    void emitRelativeRuns(const GPoint* points, size_t count);
    template <size_t UnitSize>
    void sendRun(const GPoint* points, size_t firstUnit, size_t endUnit, bool small);
    template <size_t UnitSize>
    void sendAbsolute(const GPoint* points, size_t first);
    bool paintsOpaqueUnderTransparency() const;

    // Drawing state, each part sent only when the printer holds another.
    void sendColor(GColorPaint* paint, bool pen);
    /// The paint's pattern as the pen's (`pen`) or the brush's source.
    void sendRasterPaint(GRasterPaint* paint, bool pen);
    void sendPenWidth(uint16_t width);
    void sendClipMode(const GClip& clip);
    void sendClipRectangle(const GRect& box, uint8_t region);
    void sendRop(uint8_t rop);
    /// SetPaintTxMode and SetSourceTxMode, each where it differs.
    void sendTxModes(uint8_t mode);
    bool usesPatternSource() const {
        return fPenKind == 1 || fPenKind == 2 || fBrushKind == 1 || fBrushKind == 2;
    }
    void clearHeldState() override { fHeld.forget(); }

    // Text runs and font selection.
    GLynxelFontList& fontList() const;
    GLynxelDownloadedFontRef* findDownload(GFont& font, LONG textCodeType);
    GLynxelDownloadedFontRef* findPrinterFont(GFont& font);
    const GDeviceFontDescription* findResidentFont(const GFontDescriptionRecord& record,
                                                   const GDeviceFontList** list = nullptr) const;
    /// The view through which a bitmap download of `font` is made: the
    /// font's own size.
    static GScaledFont bitmapView(const GFont& font);
    void printResidentRun(const GTextStringGraphic& graphic, GFont& font, GLynxelDownloadedFont& record);
    void printTrueTypeRun(const GTextStringGraphic& graphic, GFont& font, GLynxelDownloadedFont& record);
    void printBitmapRun(const GTextStringGraphic& graphic, GFont& font, GLynxelDownloadedFont& record);
    void selectFont(const TextState& wanted);
    void writeText(const GTextStringGraphic& graphic, const GTextString& codes);
    void setTextCursor(const GTextStringGraphic& graphic);
    void writeWideText(const uint16_t* text, const int16_t* x, const int16_t* y, size_t count);
    /// The run in a bitmap download that holds characters sent in bands.
    void writeBandedText(const GTextStringGraphic& graphic, const GTextString& codes,
                         const GLynxelDownloadedFont& record);
    void resetTextState();
    void releaseDownloadsAtSessionEnd();

    // Font and glyph download.
    GLynxelDownloadedFontRef* createDownload(GFont& font, LONG codeType, LONG textCodeType);
    void makeRoom(DWORD bytes);
    RWCString takeDownloadName(const char* kind, const GFont& font);
    void writeFontHeaderData(const BYTE* bytes, size_t count);
    bool downloadTrueTypeHeader(const GTTFont& font, GLynxelDownloadedFont& record, LONG textCodeType);
    void downloadDefaultGlyphs(const GTTFont& font, GLynxelDownloadedFont& record);
    void downloadTrueTypeGlyphs(const GTTFont& font, GLynxelDownloadedFont& record, const GTextString& own,
                                const GTextString& codes);
    DWORD downloadGlyph(const GTTFont& font, GLynxelDownloadedFont& record, WORD glyph, WORD code);
    void downloadBitmapHeader(const GScaledFont& font, GLynxelDownloadedFont& record);
    /// False when a glyph of the run could not be sent in any way.
    bool downloadBitmapGlyphs(const GScaledFont& font, GLynxelDownloadedFont& record, const GTextString& own,
                              const GTextString& codes);
    struct GlyphRows;
    /// Sends one glyph, in bands when it is too large for one character,
    /// adding the bytes to `total`; false, with nothing sent, when a band
    /// finds no code or no top offset.
    bool sendBitmapBands(GLynxelDownloadedFont& record, WORD code, const GlyphRows& glyph, DWORD& total);

    SHORT fReserved = 1;
    XLStream* fStream = nullptr;  // owned
    int fStreamFailureReported = 0;
    LONG fTransparentRop = 0;
    LONG fPenKind = 0;
    LONG fBrushKind = 0;
    GMedia* fCurrentMedia = nullptr;  // borrowed from the page attributes; null outside a page
    SHORT fXResolution = 0;
    SHORT fYResolution = 0;
    int fColorOutput = 0;
    int fScalePatterns = 1;
    // The page transform last sent on this page, which the printer holds
    // for later drawings even when their bundles hold none.
    std::optional<GTransformAttribute> fSentPlacement;
    int fTwoBitMode = 0;
    SHORT fCompression = 1;
    SHORT fImageMode = 0;
    GCountedRef fDitherMatrix;
    int fEdgeToEdge = 0;
    GPoint fCurrentPoint;
    SHORT fPageCopies = 0;
    SHORT fLastMediaSource = -1;
    std::vector<uint16_t> fScanPairs;  // scratch, kept so a page's scan lines allocate once
    TextState fText;
    int fSessionEnding = 0;
    int fGlyphUnsent = 0;
    std::vector<BYTE> fFontBytes;  // scratch for character data, kept so glyphs reuse it
    MappedChoice fHalftoneChoice;
    MappedChoice fColorMapChoice;
    GLynxelHeldState fHeld;  // what the printer holds on the open page
};
