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
#include "graphics/transform_attribute.h"
#include "pipeline/pdl.h"
#include "postscript/ps_output_sink.h"
#include "postscript/ps_printer_state.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class GAttributeComposite;
class GBitmap;
class GClip;
class GDownloadFace;
class GPSDownloadedFontList;
class GPSDownloadedFontRef;
class GScaledFont;
class GTextString;
class GTextStringGraphic;
class GTTFont;
class GRasterPipeline;
class GDitherMatrix;
class GMedia;
class GPSEmitter;
struct GRGBTriple;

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
    WORD takePendingStatus() {
        const WORD status = writeError();
        setWriteError(0);
        return status;
    }
    /// 1 and the name of the standard procedure set; 0 when there is none.
    int standardProcSetName(int, std::string& name) const;
    /// Switches between device space and the page's default space.
    virtual void setOutputMode(int mode);
    /// setOutputMode(kDeviceMode), asked for by every drawing and
    /// attribute; most find the writer there already.
    void enterDeviceMode() {
        if (fOutputMode != kDeviceMode)
            setOutputMode(kDeviceMode);
    }

    // ---- writer base ----
    void removeDownloadedFont(const RWCString&) override {}
    WORD setPenRasterPaint(GRasterPaint* paint) override;
    WORD setPenColor(GColorPaint* paint) override;
    WORD setBrushRasterPaint(GRasterPaint* paint) override;
    WORD setBrushColor(GColorPaint* paint) override;
    /// Paths and many rectangles clip as they are.
    int takesComplexClips() const override { return 1; }

    // ---- the job and its pages ----
    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handlePageStart(GPageStart* page) override;
    WORD handlePageEnd(GPageEnd* page) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handlePassThrough(GPassThroughCommand* command) override;
    WORD handleDownloadHeader(GDownloadHeaderCommand* command) override;
    WORD handleValueAttribute(GValueAttribute* attribute) override;

    // ---- shapes (postscript_shapes.cpp) ----
    WORD drawArc(GGraphic* graphic) override;
    WORD drawChord(GGraphic* graphic) override;
    WORD drawPie(GGraphic* graphic) override;
    WORD drawRoundRectangle(GGraphic* graphic) override;
    WORD handleEllipseGraphic(GEllipseGraphic* graphic) override;
    WORD handleRectangleGraphic(GRectangleGraphic* graphic) override;
    WORD handlePolygonGraphic(GPolygonGraphic* graphic) override;
    WORD handlePolyLineGraphic(GPolyLineGraphic* graphic) override;
    WORD handlePolyLineToGraphic(GPolyLineToGraphic* graphic) override;
    WORD handlePolyBezierGraphic(GPolyBezierGraphic* graphic) override;
    WORD handlePolyBezierToGraphic(GPolyBezierToGraphic* graphic) override;
    WORD handlePathGraphic(GPathGraphic* graphic) override;
    WORD beginScanlines(GGraphic* graphic) override;
    WORD writeScanline(GGraphic* graphic) override;
    WORD endScanlines(GGraphic* graphic) override;

    // ---- drawing attributes (postscript_attributes.cpp) ----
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
    WORD handleRasterOperation(GRasterOperation* operation) override;
    WORD handleTransform(GTransformAttribute* transform) override;
    WORD handleColorMap(GColorMap* map) override;
    WORD handleHalftone(GHalftone* halftone) override;
    WORD handleStringAttribute(GStringAttribute* attribute) override;
    WORD handleRangeAttribute(GRangeAttribute* attribute) override;
    WORD handleEnumAttribute(GEnumAttribute* attribute) override;

    // ---- fonts (postscript_fonts.cpp) ----
    WORD handleDownloadFace(GDownloadFace* command) override;
    /// The number at the head of a download name: its decimal digits (at
    /// most 31 characters looked at, a leading "-" negative), 0 without.
    static LONG fontNumber(const RWCString& name);
    /// A new record (referenced by the font, listed) for a font about to be
    /// downloaded with codes of `codeType`.
    GPSDownloadedFontRef* createFontRecord(GFont& font, LONG codeType);
    /// A record of kind 1 for a printer-resident font that stands in for
    /// `font`, or null.
    GPSDownloadedFontRef* findResidentFont(GFont& font);
    /// Whether sub-font `s` of font number `n` is defined in the printer.
    int isSubFontDefined(LONG n, LONG s) const;
    void markSubFontDefined(LONG n, LONG s);
    /// Forgets every sub-font of `n`.
    void clearFont(LONG n);
    void freeSubFontTable();
    /// Writes the lines that take font `n`'s sub-fonts off the printer.
    void removeFontDefinitions(LONG n, LONG kind);
    void defineType3SubFont(SHORT emHeight, GPSDownloadedFontRef& record, LONG s);
    /// Sends the bitmaps of the `printed` codes (glyphs of the `codes`) the
    /// record lacks.
    void downloadType3Glyphs(const GScaledFont& font, GPSDownloadedFontRef& record, const GTextString& codes,
                             const GTextString& printed);

    // ---- Type 1 fonts (postscript_type1.cpp) ----
    /// Appends the charstring form of `value`; answers the bytes added.
    static size_t encodeCharStringNumber(std::vector<BYTE>& out, LONG value);
    /// The Type 1 encryption of `data` from `key`: binary bytes, or, with
    /// the eexec key 55665, two upper-case hexadecimal digits a byte.
    static std::vector<BYTE> encrypt(std::span<const BYTE> data, WORD key);
    /// The glyph text "/Gxx m RD <charstring> ND " of an outline record
    /// (the engine's layout); empty when it holds no outline header.
    static std::vector<BYTE> buildCharString(std::span<const BYTE> outline, WORD advance, WORD printedCode);
    void defineType1SubFont(const GTTFont& font, GPSDownloadedFontRef& record, LONG s);
    void downloadType1Glyphs(const GTTFont& font, GPSDownloadedFontRef& record, const GTextString& codes,
                             const GTextString& printed);

    // ---- Type 42 fonts (postscript_type42.cpp) ----
    /// The TrueType checksum of `words` big-endian 32-bit words.
    static DWORD tableChecksum(const BYTE* data, DWORD words);
    /// Defines sub-font `s` once: with all glyph data (a whole face, codes
    /// of Windows code page 1252) or with empty glyph strings for text of
    /// `codeType`.
    void defineType42SubFont(const GTTFont& font, GPSDownloadedFontRef& record, LONG s, int withData, LONG codeType);
    void downloadType42Glyphs(const GTTFont& font, GPSDownloadedFontRef& record, const GTextString& codes);

    // ---- text (postscript_text.cpp) ----
    WORD handleTextStringGraphic(GTextStringGraphic* graphic) override;
    DWORD fontTreatment(const GFont& font) override;
    DWORD fontRecordTreatment(const GFontDescriptionRecord& record, int mode, int keyKind, const RWCString*& name,
                              const RWCString*& codeTable, LONG italicWanted, WORD weightWanted,
                              const GDeviceFontDescription*& deviceFont) override;
    static WORD symbolSetOf(LONG codePage);
    static bool isSingleByteCodePage(LONG codePage);
    /// The code type a download keeps its glyphs under.
    static LONG recordCodeType(LONG codeType);
    /// Sends the mapping array of `codePage` unless the printer has it.
    void sendCodePageMapping(LONG codePage);
    /// All six mapping arrays.
    void writeCodePageMappings();
    int eastAsianSeen() const { return fEastAsian; }

    // ---- images and patterns (postscript_images.cpp) ----
    WORD handleRasterGraphic(GRasterGraphic* graphic) override;
    /// Sends `image`'s `source` part into `destination` as an image, or as
    /// the pattern the next pen or brush operation names.
    virtual void drawImage(const GBitmap& image, GClipToSingleRectangle* clip, const GRect& source,
                           const GRect& destination, int asPattern, int transparentPattern, int patternId);
    /// 1 when the paint's bitmap went out as a pattern, 0 when it has none.
    virtual int sendPattern(GRasterPaint* paint, int patternId);

    // ---- what tests read ----
    GPSEmitter& emitter() const { return *fEmitter; }
    SHORT xResolution() const { return fXResolution; }
    SHORT yResolution() const { return fYResolution; }
    int colorOutput() const { return fColorOutput; }
    int outputMode() const { return fOutputMode; }
    int formOutput() const { return fFormOutput; }
    GMedia* currentMedia() const { return fCurrentMedia; }
    /// The name of the font the last text selected; empty after a page start.
    const std::string& selectedFontName() const { return fText.name; }
    /// Borrowed from the configuration; null when it offers none.
    GDitherMatrix* halftoneMatrix() const;

private:
    // ---- drawing state: each part only when the printer lacks it ----
    void clearHeldState() override { fHeld.forget(); }
    void sendLineWidth(LONG width);
    /// An empty list draws solid.
    void sendDash(std::vector<SHORT> dashes);
    void sendColorSpace(LONG space);
    /// The paint's colour as the pen's (`pen`) or the brush's.
    void sendColor(GColorPaint* paint, bool pen);
    void sendLineJoin(LONG join);
    void sendNullPen();
    void sendNullBrush();
    void sendClipRule(const GClip& clip);
    void sendClipRectangle(const GRect& rectangle, LONG region);

    // ---- drawing helpers ----
    /// A new path before a shape drawn on its own.
    void beginShape();
    /// The paint after a shape drawn on its own.
    void endShape();
    WORD drawChordOrPie(GGraphic* graphic, bool pie);
    /// A line of one segment, drawn on its own: the commonest drawing there
    /// is goes in one short line.
    WORD drawSegment(const GPolyLineGraphic& line);
    /// The lines or curves operation and its points, each x then y.
    void writePoints(const GPoint* points, DWORD count, bool curves);
    BYTE greyOf(const GRGBTriple& rgb) const;
    /// The page's default space placed as `transform` places the page:
    /// moved, turned and, `withScale`, scaled.
    void writeTransform(const GTransformAttribute& transform, bool withScale);
    /// A placement of the driver's device space: the page's, or before
    /// one was written the printable area's corner.
    struct DriverPlacement {
        GPoint offset;
        GScaleFactors scale;
        SHORT rotation = 0;
    };
    void writePlacement(const DriverPlacement& placement, bool withScale);
    /// The driver's device space, and the default space application
    /// PostScript runs in; each set whole (see setOutputMode).
    void writeDriverSpace();
    void writeDefaultSpace();
    /// The placement the driver's device space has now: the one written
    /// last, else the printable area's corner.
    DriverPlacement driverPlacement() const;
    real xDpi() const;
    real yDpi() const;
    /// Whether `graphic` is a band of a page drawn in bands.
    bool isBand(const GRasterGraphic& graphic) const;
    /// Whether `graphic` is a band of a page the chain scales: drawn at the
    /// page's scale already, it takes no further scale.
    bool isScaledBand(const GRasterGraphic& graphic) const;
    /// How an image's rows go: as they are, run-length, or whichever of
    /// the two takes fewer bytes.
    enum class RowCoding { kPlain, kRunLength, kSmaller };
    /// How `drawImage` sends an image's or a pattern cell's rows.
    RowCoding imageCoding(int asPattern) const;
    /// The rows are made for `destination` and go there, or to `placement`
    /// when given (rows made at the printer's dots for a place on the page
    /// that the page's placement shrinks), the printer scaling them to it.
    void sendImage(const GBitmap& bitmap, GClipToSingleRectangle* clip, const GRect& source,
                   const GRect& destination, int asPattern, int transparentPattern, RowCoding coding,
                   const GRect* placement = nullptr);
    /// The raster chain of `image` into `destination`, which it cuts to the
    /// clip, ending in the run-length or the plain row encoder.
    std::unique_ptr<GRasterPipeline> imagePipeline(const GBitmap& image, GClipToSingleRectangle* clip,
                                                   const GRect& source, GRect& destination, bool runLength);
    /// The run-length rows a count read, each with the image rows it
    /// covers, while they fit a fixed budget: sent from here, the image's
    /// rows are not made twice.
    struct KeptRows {
        std::vector<BYTE> bytes;
        std::vector<std::pair<DWORD, LONG>> rows;  // bytes, image rows covered
        bool whole = true;
    };
    /// Whether the image's rows take fewer bytes run-length than plain.
    bool runLengthIsSmaller(const GBitmap& image, GClipToSingleRectangle* clip, const GRect& source,
                            const GRect& destination, KeptRows& kept);
    /// The rows from `kept` when it holds them all, else from the chain.
    void writeImageRows(GRasterPipeline& pipeline, LONG height, int compression, int asPattern,
                        const KeptRows* kept);
    void writeBlockData(bool hex, const BYTE* data, size_t length);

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
    /// Application data cannot reach the writer's saved states between
    /// the two.
    void openDataBracket();
    void closeDataBracket();
    void writeHeaderBeforeData();
    /// The Type 3 and Type 42 procedures (and the mapping arrays) join
    /// the standard set, for application PostScript to use.
    void addFontProcedures(bool withMappings);

    // ---- fonts and text helpers ----
    struct TextRun;
    GPSDownloadedFontList& fontList() const;
    /// Evicts fonts until `bytes` fit the budget or nothing is left to evict.
    void makeRoom(DWORD bytes);
    /// A download number no other download of the job holds, from `wanted` up.
    LONG freeDownloadNumber(LONG wanted, bool fromCounter);
    /// The Type 3 procedures once per job; answers the bytes written.
    DWORD writeType3Procedures();
    void writeType1Procedures();
    DWORD writeType42Procedures();
    /// The font's shared Type 42 strings, defined (empty, or with all glyph
    /// data) once per download, or filled when a whole face needs them.
    void writeType42Strings(const GTTFont& font, GPSDownloadedFontRef& record, LONG n, int withData);
    void writeFaceGlyph(const GFont& font, GPSDownloadedFontRef& record, LONG n, WORD code);
    void writeBitmapGlyph(const GScaledFont& font, LONG n, WORD code, WORD printed, std::string_view op,
                          LONG subFont, DWORD& total);
    void flushGlyphBatch(std::vector<BYTE>& batch);
    void writeEexecHex(std::span<const BYTE> hex);
    GPSDownloadedFontRef* recordFor(GFont& font, LONG codeType);
    void printDownloaded(TextRun& run, GPSDownloadedFontRef& record);
    void printResident(TextRun& run, GPSDownloadedFontRef& record);
    void drawText(TextRun& run, LONG kind, const GTextString& codes, LONG codePage);
    void selectFont(const TextRun& run, LONG kind, LONG codePage, SHORT selection, LONG subFont);
    void showRun(const TextRun& run, std::span<const WORD> codes, std::span<const SHORT> xAdvances,
                 std::span<const SHORT> yAdvances, GPoint at, DWORD bold);
    const GDeviceFontDescription* findResident(const GFontDescriptionRecord& description,
                                               const GDeviceFontList** list = nullptr) const;
    void resetTextState();
    /// The per-job font flags and the sub-fonts and numbers of the job go.
    void clearFontFlags();

    // ---- forms kept on the printer's disk (postscript_forms.cpp) ----
    /// The printer stores what follows in a form's file: the page's font
    /// bookkeeping is set aside and the form's content starts its own.
    void beginFormCapture();
    /// Ends the capture when the printer's end marker is among the bytes
    /// an application (or the form escapes) sent.
    void watchFormCapture(const BYTE* data, size_t length);
    /// The page's bookkeeping comes back; the form's is forgotten.
    void endFormCapture();
    /// The placement goes again with the next drawing, and the whole
    /// drawing state after it.
    void resendPlacement();

    std::unique_ptr<GPSEmitter> fEmitter;
    SHORT fReserved = 1;
    GMedia* fCurrentMedia = nullptr;  // borrowed from the page attributes; null outside a page
    // The placement written last on the page: the printer's drawings stay
    // under it after a later drawing's bundle no longer carries it. None
    // before the page's first.
    std::optional<GTransformAttribute> fPlacement;
    GPSPrinterState fHeld;  // what the printer holds of the drawing state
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
    // Whether the printer's current matrix may be other than the default
    // space: false at a page's start and once the default space was set.
    bool fInDriverSpace = false;
    GPoint fCurrentPoint;
    SHORT fLastMediaSource = 0;
    std::string fLastMediaType;
    // Whether this job's data bracket procedures went out, and whether
    // application data runs inside the bracket now.
    bool fDataBracketDefined = false;
    bool fDataBracketOpen = false;
    // The per-job font flags: Type 1, Type 3 and Type 42 procedures sent.
    int fType1ProcsAdded = 0;
    int fType3ProcsAdded = 0;
    int fType42ProcsAdded = 0;
    int fFontsStarted = 0;
    int fEastAsian = 0;
    // One row of 256 bits a font number; grows with the numbers marked.
    std::vector<std::array<BYTE, 32>> fSubFonts;
    std::set<LONG> fDownloadNumbers;
    // The Type 42 strings the printer holds, by font number.
    static constexpr int kNoStrings = 0;
    static constexpr int kEmptyStrings = 1;
    static constexpr int kFullStrings = 2;
    std::map<LONG, int> fType42Strings;
    LONG fCurrentCodePage = 0;
    struct TextState {
        std::string name;
        real size{};
        WORD symbolSet = 0;
        SHORT selection = 0;
        real shear{};
        real widthScale{};
        real heightScale{};
        real slant{};
        BYTE vertical = 0;
    } fText;
    SHORT fDeviceFontRestriction = 2;
    SHORT fFontDownloadKind = 0;
    int fFormOutput = 0;
    // What the page counts on while a form's content is captured: its font
    // bookkeeping, and whether its placement is still to be written.
    struct PageState {
        std::unique_ptr<GDownloadedFontList> list;
        GDownloadBudget budget;
        int type1ProcsAdded = 0;
        int type3ProcsAdded = 0;
        int type42ProcsAdded = 0;
        std::vector<std::array<BYTE, 32>> subFonts;
        std::map<LONG, int> type42Strings;
        LONG currentCodePage = 0;
        TextState text;
        std::optional<GTransformAttribute> placement;
        bool inDriverSpace = false;
        int procSetsWritten = 0;
    };
    std::unique_ptr<PageState> fPageState;  // null outside a capture
    // The last bytes passed through in a capture, in case the end marker
    // comes in two pieces.
    std::string fCaptureTail;
};
