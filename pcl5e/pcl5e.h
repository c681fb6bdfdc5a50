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

#include "framework/core/counted_ptr.h"
#include "graphics/geometry.h"
#include "graphics/rgb_color.h"
#include "fonts/glyph_bitmap_metrics.h"
#include "pcl5e/gl2_geometry.h"
#include "pcl5e/glyph_placement.h"
#include "pcl5e/pcl5e_held_state.h"
#include "pcl5e/pcl_buffer.h"
#include "pcl5e/pcl_template_engine.h"
#include "pipeline/output_sink.h"
#include "pipeline/pdl.h"
#include "pipeline/render_device.h"
#include "raster/palette_table.h"

#include <array>
#include <initializer_list>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PclBuffer;
class GBitmap;
class GBitmapFont;
class GBuffer;
class GDeviceFontList;
class GDeviceFontDescription;
class GDownloadedFontRef;
class GFont;
class GPcl5eCharCodeAllocator;
class GPcl5eDownloadedFontList;
class GPcl5eDownloadedFontRef;
class GScaledFont;
class GTextEscapements;
class GTextString;
class GTextStringGraphic;
class GTTFont;
struct GFontDescriptionRecord;
class GClip;
class GColorPaint;
class GDitherMatrix;
class GMedia;
class GPclPatternTable;
class GPointListGraphic;
class GRasterGraphic;
class GRowEncoder;
class GPolygonGraphic;
class GSelectionString;

class GPcl5e : public GPdl, public GOutputSink {
    PD_PERSISTENT_CLASS(GPcl5e, GPdl, writerclass::kPcl5e)

public:
    static constexpr LONG kBufferSize = 8192;

    // What a PCL output needs brought up to date: the transparencies the
    // printer holds, and the logical operation when it is pending.
    static constexpr DWORD kSourceTransparency = 1u << 0;
    static constexpr DWORD kPatternTransparency = 1u << 1;
    static constexpr DWORD kPendingLogicalOperation = 1u << 2;
    // Pending GL/2 settings.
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
    WORD setPenRasterPaint(GRasterPaint* paint) override;
    WORD setPenColor(GColorPaint* paint) override;
    WORD setBrushRasterPaint(GRasterPaint* paint) override;
    WORD setBrushColor(GColorPaint* paint) override;

    WORD flush(PclBuffer* buffer, LONG context, const BYTE* data, DWORD length) override;

    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) override;
    WORD handlePageStart(GPageStart* page) override;
    WORD handlePageEnd(GPageEnd* page) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handlePassThrough(GPassThroughCommand* command) override;
    WORD handleValueAttribute(GValueAttribute* attribute) override;
    WORD handleStringAttribute(GStringAttribute* attribute) override;
    WORD handleRangeAttribute(GRangeAttribute* attribute) override;
    WORD handleEnumAttribute(GEnumAttribute* attribute) override;

    // Drawing (GL/2).
    WORD drawArc(GGraphic* graphic) override;
    WORD drawChord(GGraphic* graphic) override;
    WORD drawPie(GGraphic* graphic) override;
    WORD drawRoundRectangle(GGraphic* graphic) override;
    WORD handleEllipseGraphic(GEllipseGraphic* graphic) override;
    WORD handlePathGraphic(GPathGraphic* graphic) override;
    WORD handlePolyBezierGraphic(GPolyBezierGraphic* graphic) override;
    WORD handlePolyBezierToGraphic(GPolyBezierToGraphic* graphic) override;
    WORD handlePolyLineGraphic(GPolyLineGraphic* graphic) override;
    WORD handlePolyLineToGraphic(GPolyLineToGraphic* graphic) override;
    WORD handlePolygonGraphic(GPolygonGraphic* graphic) override;
    WORD handleRectangleGraphic(GRectangleGraphic* graphic) override;
    WORD handleRasterGraphic(GRasterGraphic* graphic) override;
    WORD beginScanlines(GGraphic* graphic) override;
    WORD writeScanline(GGraphic* graphic) override;
    WORD endScanlines(GGraphic* graphic) override;

    // Pen, line, fill, clip and transform attributes.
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

    // ---- text ----
    WORD handleTextStringGraphic(GTextStringGraphic* graphic) override;
    /// Sends a run whose characters the printer can only take as bitmaps
    /// through 256-code page fonts, one character at a time.
    virtual WORD printBitmapGlyphText(GTextStringGraphic* graphic);
    /// 128: this writer cannot use the font unchanged; else 16 TrueType, 32
    /// bitmaps, 4 neither, or 8 (72 on a font module) for a printer font.
    DWORD fontTreatment(const GFont& font) override;
    DWORD fontRecordTreatment(const GFontDescriptionRecord& record, int mode, int keyKind, const RWCString*& name,
                              const RWCString*& codeTable, LONG italicWanted, WORD weightWanted,
                              const GDeviceFontDescription*& deviceFont) override;
    /// Deletes soft font `id` from the printer.
    void deleteFont(LONG id);
    void selectResidentFont(const GFont& font, const GDeviceFontDescription& description, LONG codeType);
    void selectResidentLabelFont(const GFont& font, const GDeviceFontDescription& description, LONG codeType);
    void selectTrueTypeFont(const GFont& font, LONG fontId, LONG codeType);
    void selectBitmapFont(const GScaledFont& font, LONG fontId, LONG codeType);
    /// The text direction of GL/2 labels, in degrees.
    void setLabelDirection(real angle);
    /// -1 for a vertical font, 0 otherwise.
    void selectTextPath(SHORT vertical);
    void selectFontId(LONG id);
    /// A new record of the printer font standing in for `font`, listed and
    /// attached to it; null when there is none.
    GPcl5eDownloadedFontRef* matchResidentFont(GFont& font);
    /// The printer-resident description that the resident-font rule finds
    /// for `record`, with the list that holds it; null when none.
    const GDeviceFontDescription* findResidentFont(const GFontDescriptionRecord& record,
                                                   const GDeviceFontList** list = nullptr) const;

    // ---- soft fonts ----
    /// A record for a font the printer does not hold, listed and attached to
    /// the font, its header sent; null for a font that makes neither
    /// outlines nor bitmaps.
    GPcl5eDownloadedFontRef* createDownloadRecord(GFont& font, LONG codeType);
    /// The header and the glyphs that go with it; 1 when the header was
    /// sent, 0 when a required table is missing.
    int downloadTrueTypeFont(const GTTFont& font, GPcl5eDownloadedFontRef& record);
    /// 1 when the header was sent; 0 when a required table is missing.
    int downloadTrueTypeHeader(const GTTFont& font, GPcl5eDownloadedFontRef& record);
    void downloadInitialGlyphs(const GTTFont& font, GPcl5eDownloadedFontRef& record);
    void downloadTrueTypeCharacters(const GTTFont& font, GPcl5eDownloadedFontRef& record, const GTextString& own,
                                    const GTextString& codes);
    /// The bytes sent for the glyph and the components not sent before.
    DWORD downloadTrueTypeGlyph(const GTTFont& font, GPcl5eDownloadedFontRef& record, WORD glyph, WORD code);
    void downloadBitmapFontHeader(const GScaledFont& font, GPcl5eDownloadedFontRef& record);
    void downloadBitmapCharacters(const GScaledFont& font, GPcl5eDownloadedFontRef& record, const GTextString& own,
                                  const GTextString& codes);
    void downloadPageHeader(const GFont& font, GPcl5eDownloadedFontRef& record, LONG pageId);
    /// The bytes charged for one character of a page font.
    DWORD downloadPageCharacter(const GScaledFont& font, GPcl5eDownloadedFontRef& record, WORD ownCode,
                                WORD assignedCode, LONG pageId);
    /// Evicts the least recently used downloads until `n` bytes fit or
    /// nothing more can go.
    void makeRoom(DWORD n);

    // ---- character placement ----
    /// The printable area in the page's coordinates, whose edges the
    /// picture frame's are: the printer cuts labels there.
    GRect textFrame();
    /// The areas characters may be printed in, a run going once for each:
    /// the printable area, or each rectangle of an inside clip cut to it.
    std::vector<GRect> textAreas();
    /// Where the glyph `code` (as the font draws it: a glyph index for a
    /// TrueType font) with its reference point at (x, y) lies against
    /// `area`, judged by its ink.
    GlyphPlacement classifyGlyph(WORD code, const GFont& font, const GFontDescriptionRecord& description,
                                 const GRect& area, LONG x, LONG y) const;
    GPcl5eCharCodeAllocator& allocator() const;
    GPcl5eDownloadedFontList& fontList() const;
    /// The text direction last sent to GL/2, in degrees.
    real labelAngle() const { return fHeld.text.labelAngle; }
    LONG lastFontId() const { return fHeld.text.lastFontId; }

    /// Selects the fill of `target` (1 pen, 2 brush) for fill `kind` in the
    /// language in force; `keepPalette` restores the palette in force after.
    virtual void applyFill(LONG kind, LONG target, bool keepPalette);
    /// Reads the capability flags from configuration entry 112.
    virtual void loadCapabilities();
    /// Sends one image, or one user-defined pattern with `patternId`, in PCL
    /// mode, through a raster pipeline ending in the row encoder the colour
    /// mode chooses; answers 1 when something was sent. A compressed bitmap
    /// whose payload cannot be expanded is dropped.
    virtual int rasterOut(const GBitmap& bitmap, GClip* clip, const GRect& source, const GRect& destination,
                          int asPattern, WORD patternId, int preScaled);
    /// Downloads the pattern of `paint` as `patternId`; `palette` receives
    /// the palette in force afterwards. Answers 1 when a pattern was sent.
    virtual int downloadRasterPattern(GRasterPaint* paint, WORD patternId, BYTE& palette);
    /// Draws one image cut to `clip` (null: none); answers the pending error.
    WORD drawRasterGraphic(GRasterGraphic* graphic, GClip* clip);
    /// Prints the part inside `area` (page coordinates) of the glyph of
    /// `code` whose reference point lies at (x, y) on the page, as a
    /// picture; false when the font gives the glyph no bitmap.
    bool printGlyphPicture(const GScaledFont& font, WORD code, LONG x, LONG y, const GRect& area);
    /// Selects the palette an image (or pattern) of `bitsPerPixel` needs:
    /// 1 when an indexed palette was selected, 0 for a direct one.
    int preparePalette(const GPaletteTable* palette, BYTE bitsPerPixel, int asPattern);
    /// Selects palette `id` and defines its first 2^bitsPerPixel entries from
    /// `palette`, unless the same palette was last sent for that id.
    void sendPalette(BYTE bitsPerPixel, BYTE id, const GPaletteTable& palette);
    /// Answers the pending error and clears it; every handler ends here.
    WORD takePendingError() {
        const WORD error = writeError();
        setWriteError(0);
        return error;
    }

    /// Leaves GL/2 when in it, then brings the PCL settings in `mask` up to
    /// date;
    /// `forgetSetUp` makes the next GL/2 entry send the GL/2 defaults again.
    void enterPclMode(DWORD mask, bool forgetSetUp);
    /// Enters GL/2 (with its defaults the first time in the job, or after a
    /// forgotten set-up), then sends the pending GL/2 settings in `mask`.
    /// Every figure enters GL/2, nearly always with the printer already
    /// there and nothing pending.
    void enterGl2Mode(DWORD mask) {
        if (fHeld.inGl2 && !(mask & fPendingGl2) && (!(mask & 1u) || holdsSourceTransparency(1)))
            return;
        changeToGl2Mode(mask);
    }
    /// 0 for PCL, 1 for GL/2; nothing happens when the mode is already right.
    void setMode(int mode);

    /// Expands `text` with parameters A, B, ... set to `values`.
    void send(const char* text, std::initializer_list<LONG> values = {});
    /// A number of a GL/2 command and the text before it.
    struct NumberedText {
        std::string_view text;
        LONG value;
    };
    /// Sends each piece's text and its number as "%fA%A0" prints it, then
    /// `tail`: the form of most GL/2 commands, without the engine.
    void sendNumbered(std::initializer_list<NumberedText> pieces, std::string_view tail = {});
    void sendNumbered(std::string_view head, LONG value, std::string_view tail = {}) {
        sendNumbered({{head, value}}, tail);
    }
    bool hasCapability(int bit) const { return (fCapabilities >> bit) & 1; }
    int inGl2() const { return fHeld.inGl2; }
    SHORT xResolution() const { return fXResolution; }
    SHORT yResolution() const { return fYResolution; }
    /// Writes `length` bytes unchanged into the output buffer; the pieces of
    /// every figure pass here.
    void putBytes(const BYTE* data, LONG length) { pclBufferPutBytes(fBuffer, data, length); }
    /// Hands everything buffered to the channel.
    void flushBuffer();

    // ---- vectors ----
    /// "PM1" when polygon mode is open.
    void closeSubpolygon();
    /// Where a figure starts: the sub-polygon closed and a dashed line
    /// type's pattern begun afresh; mostly a solid line outside polygon
    /// mode, with nothing to do.
    void startFigure() {
        if (fDashed || (fPolygonState & kPolygonOpen))
            startDashedOrInPolygon();
    }
    void startDashedOrInPolygon();
    void beginPolygon(bool request);
    /// The fill of `kind` for `target` and its pattern transparency.
    void selectFill(LONG kind, LONG target) {
        if (!holdsMonochromeFill(kind))
            applyFill(kind, target, false);
        setPatternTransparency(kind == 0 || kind == 2 ? 0 : fPatternTransparency);
    }
    void fillAndStroke();
    void endPolygon(BYTE savedState);
    void setPenWidth(LONG width);
    void setRotation(LONG rotation);
    /// The page transform in force, its offset turned for the rotation; the
    /// raster and text output place by it. That is the transform last sent
    /// on this page, which later drawings keep even when their own bundle
    /// holds none; before any, the one of the working graphics bundle.
    void pageTransform(GScaleFactors& scale, GPoint& offset, LONG& rotation);
    GScaleFactors pageScale();
    void transformInForce(GScaleFactors& scale, GPoint& offset, LONG& rotation);

    // ---- colour ----
    void selectFillKeepingPalette(LONG kind, LONG target);
    void selectPalette(BYTE id);
    void selectPen(BYTE number);
    void selectFillType(WORD number);
    /// Every figure asks for its pattern transparency, nearly always the one
    /// the printer holds, which is told here without a call.
    void setPatternTransparency(LONG value) {
        if (value != (fHeld.inGl2 ? fHeld.transparency.gl2Pattern : fHeld.transparency.pattern))
            changePatternTransparency(value);
    }
    void setSourceTransparency(LONG value);
    /// Whether the printer holds `value` as its source transparency.
    bool holdsSourceTransparency(LONG value) const { return fHeld.transparency.source == value; }
    void setPatternIgnored(int flag);
    void configurePalettes();
    /// The grey level a colour's pattern stands for, and the grey byte the
    /// device's conversion gives.
    BYTE patternGrey(const GRGBTriple& color) const;
    /// The render device's grey conversion, or the fixed one without a device.
    GGreyFunction greyConversion() const;
    BYTE deviceGrey(const GRGBTriple& color) const;
    /// Borrowed; null until a job chose one.
    GDitherMatrix* ditherMatrix() const;
    LONG colorMode() const { return fWriterSettings[0]; }
    BYTE paletteInForce() const { return fHeld.palette; }
    GPclPatternTable* patternTable() const { return fPatternTable.get(); }

    // ---- page setup ----
    void setOrientation(BYTE code);
    void moveCursor(LONG x, LONG y, bool forceX, bool forceY);
    /// As `moveCursor`, printing the command into `destination` at
    /// `position`, which advances; nothing is printed past the end.
    void formatCursor(LONG x, LONG y, bool forceX, bool forceY, std::span<BYTE> destination, size_t& position);
    /// Stores attribute 257 of `bundle` in `copies` when it is there.
    static void pageCopies(MPersistent* bundle, LONG& copies);
    /// Borrowed; null outside a page.
    GMedia* workingMedia() const { return fWorkingMedia; }

private:
    void clearHeldState() override;
    void createBuffer();
    void resetState();
    void resetPaintState();
    void chooseDitherMatrix(GAttributeComposite* document);
    // vectors
    /// The arc points of a figure into the scratch array; 0 for a graphic
    /// that is no point-list figure.
    size_t arcPoints(GGraphic* graphic);
    void sendPoints(size_t first, size_t count);
    /// Moves to the first held arc point and sends the rest as one Bézier
    /// run inside a polygon; answers the polygon state to restore after it.
    BYTE beginArcRun(size_t count, bool fillable);
    void sendMove(const char* text, LONG x, LONG y);
    void drawRectangle(const GRect& rectangle);
    void fillRectangle(GRect rectangle);
    void removeInputWindow(std::string& prefix);
    bool isRememberedPolygon(const GPolygonGraphic& polygon) const;
    void rememberPolygon(const GPolygonGraphic& polygon);
    void bezierTo(const GPointListGraphic& graphic);
    void polyLineTo(const GPointListGraphic& graphic);
    void sendOffsets(std::string_view head, const GPoint* lead, std::span<const GPoint> points, std::string_view tail,
                     GArcPoint& from);
    void sendOffsetsInPieces(std::string_view head, const GPoint* lead, std::span<const GPoint> points,
                             std::string_view tail, GArcPoint& from);
    void sendMoveTo(const GPoint& point);
    void sendDashes(const GDashedPen* pen);
    void sendLineType();
    LONG inputWindowRight() const;
    // colour
    void applyRasterFill();
    void anchorFill(bool atPageCorner);
    LONG setUpAnchorX() const;
    void applyColorFill(LONG target, bool keepPalette);
    void sendMonochromeFill(const GRGBTriple& color);
    void sendScreen(LONG type, LONG value);
    void sendGl2Fill(WORD type, LONG value);
    BYTE wantedPalette(const GRGBTriple& color) const;
    // raster
    /// The encoder for an image (or pattern) in the colour mode, and the
    /// compression method it sends (0: none).
    GRowEncoder* newRowEncoder(const GBitmap& bitmap, int asPattern, int& method) const;
    void startImage(const GRect& destination, LONG width, LONG height, bool forced, int method);
    void startPattern(WORD patternId, LONG width, LONG height, BYTE bitsPerPixel);
    /// The visible page in drawing coordinates.
    GRect visiblePage(const GScaleFactors& scale, const GPoint& offset, bool preScaled) const;

    // page setup
    void resetPageState();
    void takePageBundle();
    bool printerTurnsSheets() const;
    void sendDuplex(GAttributeComposite* pageState);
    void sendPaperSource(GAttributeComposite* pageState);
    void sendMedia(GAttributeComposite* pageState, BYTE& code, LONG& degrees);
    void sendMediaType();
    void sendPageSize(BYTE code, GSelectionString* entry);
    void sendCustomMargins(BYTE code);
    void sendCustomRegistration(LONG degrees);
    void sendPictureFrame(BYTE code);
    void sendTopOffset(BYTE code);
    void sendEdgeToEdge(BYTE code);
    /// The width of the job's dither matrix; 1 without one.
    LONG ditherWidth() const;
    void sendRawStrings();
    void writeStraight(const BYTE* data, DWORD length);
    // text
    struct TextRun;
    void createFontBookkeeping();
    void resetTextForPage();
    void resetTextForJob();
    void releaseDownloads();
    GPcl5eDownloadedFontRef* findDownload(GFont& font, LONG textCodeType);
    void printResidentRun(TextRun& run, GPcl5eDownloadedFontRef& record);
    void printTrueTypeRun(TextRun& run, GPcl5eDownloadedFontRef& record);
    void printBitmapRun(TextRun& run, GPcl5eDownloadedFontRef& record);
    void printText(TextRun& run, GPcl5eDownloadedFontRef& record, const GTextString& codes, int unconverted);
    std::string residentTemplate(const GFont& font, const GDeviceFontDescription& description) const;
    void expandResidentTemplate(const GDeviceFontDescription& description, const std::string& text);
    LONG heightParameter(const GFont& font, SHORT height) const;
    bool recordSelection(const std::string& selection, LONG id, real height, WORD symbolSet, SHORT vertical);
    /// `sendNumbered` near the buffer's end, on a failed buffer or with a
    /// number single precision would round, which goes through the engine.
    void sendNumberedSlowly(std::initializer_list<NumberedText> pieces, std::string_view tail);
    void sendRaw(std::string_view bytes) {
        putBytes(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<LONG>(bytes.size()));
    }
    void sendFormat(const char* format, LONG a, LONG b = 0);
    void simulateStyle(const GFont& font);
    LONG residentCodeType(const GTextString& text, const GFont& font, const GDeviceFontDescription& description) const;
    // soft fonts
    void sendCharacterBlocks(const std::vector<std::vector<BYTE>>& blocks);
    /// Sends the character of `ownCode`'s glyph; answers the bytes it takes.
    DWORD sendBitmapGlyph(const GScaledFont& font, WORD ownCode);
    // placement
    void printOneByteCodes(TextRun& run, const GTextString& codes);
    void printTwoByteCodes(TextRun& run, const GTextString& codes);
    void selectLabelFill();
    /// How a character meeting the run's area is printed.
    enum class CharacterOutput { kCharacter, kLabel, kCutRaster, kNothing };
    /// A glyph's ink box at its place, or, where the font gives none
    /// (`measured` false), its character cell guessed from the font.
    struct GlyphCell {
        GRect box;
        bool measured = false;
    };
    GlyphCell glyphCell(WORD code, const GFont& font, const GFontDescriptionRecord& description, LONG x,
                        LONG y) const;
    static GlyphPlacement placementOf(const GlyphCell& cell, const GRect& area, LONG x, LONG y);
    /// Where the PCL cursor goes for the point (x, y) of the run's page.
    static std::pair<LONG, LONG> cursorPoint(const TextRun& run, LONG x, LONG y);
    bool onLogicalPage(const TextRun& run, LONG x, LONG y) const;
    CharacterOutput characterOutput(const TextRun& run, WORD glyph, LONG x, LONG y, bool labelled) const;
    /// What a character that should go as its cut raster goes as when the
    /// font gives its glyph no bitmap.
    CharacterOutput withoutRaster(const TextRun& run, WORD glyph, bool labelled) const;
    /// Prints a character as its output asks unless that is through the
    /// cursor, which is left to the caller: false then.
    bool printedApart(TextRun& run, WORD index, WORD code, LONG x, LONG y, bool twoByte);
    bool printCutRaster(TextRun& run, WORD glyph, LONG x, LONG y);
    void startPlacement(TextRun& run, const GTextString& codes);
    /// The glyph of the run's character `index`, the run's glyphs mapped
    /// on the first call.
    WORD glyphAt(TextRun& run, WORD index) const;
    std::optional<GRect> runExtent(const TextRun& run, const GTextString& codes) const;
    bool runInside(const TextRun& run) const;
    /// The area a character's ink is judged against: the run's area without
    /// the edges where the printer cuts the page itself.
    GRect judgedArea(const TextRun& run) const;
    bool printsWhole(TextRun& run, const GTextString& codes) const;
    void printInArea(TextRun& run, const GTextString& codes);
    void printPageGlyphs(TextRun& run, GPcl5eDownloadedFontRef& record, const GScaledFont& scaled,
                         const GTextString& codes, GTextStringGraphic* graphic);
    void printLabel(TextRun& run, WORD code, LONG x, LONG y, bool twoByte);
    void sendRotatedLabel(WORD code, LONG x, LONG y, bool twoByte);
    bool usesRotatedLabels(const TextRun& run) const;
    void labelPosition(LONG x, LONG y);
    bool placeCursor(TextRun& run, LONG x, LONG y);
    void putBatch(BYTE byte) {
        if (fBatchLength < fBatch.size())
            fBatch[fBatchLength++] = byte;
    }
    void writeBatch();
    /// Sends `codes` in chunks of 126 bytes or more, each as transparent
    /// data when `transparent`.
    void sendCodeChunks(const GTextString& codes, bool transparent);
    void printPageGlyph(TextRun& run, const GScaledFont& scaled, WORD assigned, LONG pageId, LONG x, LONG y,
                        bool label);
    void afterCursorCharacter(TextRun& run);
    /// The font's glyph box of `code` through a cache of the page's boxes;
    /// false without one.
    bool cachedGlyphBox(const GFont& font, WORD code, SHORT box[4]) const;
    void putCharacter(WORD code);
    void sendGl2Defaults();
    void sendPendingGl2(DWORD mask);
    void changeToGl2Mode(DWORD mask);
    /// Whether the printer holds the fill of `kind` a figure asks for, which
    /// then counts as sent. A monochrome printer in GL/2 that holds the
    /// black or white fill a figure asks for, as it does for most strokes of
    /// a page, is sent nothing.
    bool holdsMonochromeFill(LONG kind) {
        if (kind != 0 || colorMode() != 2 || !fHeld.inGl2 || fPatternIgnored)
            return false;
        const GRGBTriple color = fKeptBrush.value_or(fHeld.brushColor.color);
        if (!isBlackOrWhite(color))
            return false;
        if (!fHeld.fillSentGl2 && (fHeld.fillType != kSolidFillType || fHeld.fillValue != shadeOf(color)))
            return false;
        fHeld.fillSentGl2 = 1;
        return true;
    }
    static bool isBlack(const GRGBTriple& c) { return c.fRed == 0 && c.fGreen == 0 && c.fBlue == 0; }
    static bool isWhite(const GRGBTriple& c) { return c.fRed == 255 && c.fGreen == 255 && c.fBlue == 255; }
    static bool isBlackOrWhite(const GRGBTriple& c) { return isBlack(c) || isWhite(c); }
    /// The GL/2 shading a black or white fill takes, in per cent.
    static LONG shadeOf(const GRGBTriple& c) { return isWhite(c) ? 0 : 100; }
    static constexpr WORD kSolidFillType = 10;
    /// Sends `value` as the pattern transparency of the mode in force.
    void changePatternTransparency(LONG value);
    bool holdsInputWindow() const;

    PclBuffer* fBuffer = nullptr;  // owned
    GPclTemplateEngine fEngine;
    // mode
    GPcl5eHeldState fHeld;  // what the printer holds
    int fPageScalingSent = 0;
    DWORD fPendingPcl = 0;
    DWORD fPendingGl2 = 0;
    // paint
    WORD fLogicalOperation = 240;
    LONG fPatternTransparency = 1;
    LONG fSourceTransparency = 1;
    // clip
    LONG fClipMode = 0;
    SHORT fClipRect[4] = {};
    // job
    SHORT fXResolution = 600;
    SHORT fYResolution = 600;
    SHORT fDuplex = -1;
    SHORT fPageCount = -1;
    SHORT fPaperSourceSent = -1;
    int fEdgeToEdge = 0;
    int fPatternScaling = 1;
    SHORT fLastRasterPatternId = 1;
    LONG fWriterSettings[2] = {2, 2};
    // Capability flags by bit; bit 11 is kept inverted.
    DWORD fCapabilities = 0;
    GCountedRef fDitherMatrix;
    std::unique_ptr<GPclPatternTable> fPatternTable;

    // vectors
    // kPolygonRequested and kPolygonOpen.
    BYTE fPolygonState = 0;
    static constexpr DWORD kPolygonRequested = 1;
    static constexpr DWORD kPolygonOpen = 2;
    GArcPoint fPenPosition;
    // The expanded pen width commands of recent widths, by width modulo
    // their number; a length of 0 keeps nothing.
    struct PenWidthCommand {
        LONG width = -1;
        LONG length = 0;
        std::array<BYTE, 32> bytes{};
    };
    std::array<PenWidthCommand, 16> fPenWidthCommands{};
    LONG fRotationSent = -1;
    int fDashed = 0;
    // The dashed line type's pattern length in 254ths of a pixel, and whether a
    // figure has been drawn with it since it was selected.
    LONG fDashLength = 0;
    bool fDashesDrawn = false;
    DWORD fPaintMode = 1;
    BYTE fFillRule = 0;
    LONG fPenFillKind = 3;
    LONG fBrushFillKind = 3;
    // The page transform last sent on this page, as the printer holds it.
    bool fPageTransformSent = false;
    GScaleFactors fPageScale;
    GPoint fPageOffset;
    LONG fPageRotation = 0;
    LONG fScaleAnchor[2] = {};  // the last scaling anchors of the page transform
    std::vector<GRect> fClipRectangles;
    std::array<GArcPoint, kMaxArcPoints> fArcPoints{};  // scratch, per writer

    // colour
    // Whether the last raster paint is a hatch.
    bool fRasterPaintIsHatch = false;
    int fSharedPalette = 1;
    // The colour of the last brush paint, sent lazily by the fill selection;
    // kept as a value so that a new brush costs no allocation.
    std::optional<GRGBTriple> fKeptBrush;
    int fPatternIgnored = 0;

    // page setup
    LONG fOrientationCode = -1;
    SHORT fMediaIdSent = -1;
    bool fCustomPage = false;
    GMedia* fWorkingMedia = nullptr;  // the page's media (borrowed) or fOwnMedia
    std::unique_ptr<GMedia> fOwnMedia;

    // text
    std::array<BYTE, 128> fBatch{};  // cursor commands and characters of a run
    size_t fBatchLength = 0;
    // Glyph boxes asked for on this page: asking the font may render the
    // glyph. Direct-mapped by font and code; emptied at each page start.
    struct BoxCacheEntry {
        const void* font = nullptr;  // the font's body, compared only
        SHORT emHeight = 0;
        WORD code = 0;
        int hasBox = 0;
        SHORT box[4] = {};
    };
    mutable std::array<BoxCacheEntry, 1024> fBoxCache{};
};
