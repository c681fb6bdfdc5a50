// The printer device object of the graphics module: one per enabled PDEV,
// made by the platform factory when the driver server opens a device, and
// driven by the DDI functions, each of which calls one operation below.
// An operation answers its failure value (FALSE, 0 or null) wherever the
// device cannot carry the call out; the operations whose names end in
// OnBitmap serve a call whose surface is the band bitmap instead of the
// device surface.
//
// The device is a printer instance, rendering front end and Windows
// instance part over one shared printer instance, holding the printer,
// driver and port names it was made with. It borrows its PDEV record from the DDI layer;
// the printer handle belongs to the engine.
//
// Every DDI operation first asks `checkCallOrder`, which answers 0 when the
// engine's call fits the device's state: the state (disabled, taken over by
// a reset, enabled, failed, in document), the PDEV sub-state (enabled,
// completed, surface enabled) and the document's page flags. A refused call
// answers its failure value without setting the thread's last error; a
// failed command sets it through `reportStatus` and puts the device in the
// failed state, in which only the disable operations, `endDoc` and
// `sendPage` proceed; those two report the failure's cause again.
#pragma once

#include "graphics/geometry.h"
#include "pipeline/render_device.h"
#include "winnt/services/printer_instance_nt.h"
#include "winnt/device/band_surface_nt.h"
#include "winnt/device/surface_bitmap.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/device_info.h"
#include "platform/gdi/drawing_objects.h"
#include "platform/gdi/surface_object.h"
#include "winnt/device/drawing_attributes_nt.h"
#include "winnt/device/drawing_part_cache.h"
#include "winnt/device/last_drawing_bundle.h"
#include "winnt/device/form_table.h"

#include <memory>
#include <string>
#include <vector>

struct GPdevRecord;
class GGraphic;
class GGraphicBundle;
class GPathNT;
class GRasterOperation;
class GFont;
class GDeviceFontDescription;
class GTextStringGraphic;
struct GFontDescriptionRecord;

/// The DDI operations whose order the device checks.
enum class DdiOperation {
    kEnablePDEV,
    kCompletePDEV,
    kDisablePDEV,
    kResetPDEVNew,
    kResetPDEVOld,
    kEnableSurface,
    kDisableSurface,
    kStartDoc,
    kEndDoc,
    kStartPage,
    kSendPage,
    kStartBanding,
    kNextBand,
    kEscape,
    kRealizeBrush,
    kDrawing,
};

class GRenderDeviceNT : public GRenderDevice, public GPrinterInstanceNT {
public:
    /// Call-order states.
    enum : LONG { kDisabled = 0, kTakenOver = 1, kEnabled = 2, kFailed = 3, kInDocument = 4 };
    /// PDEV sub-states.
    enum : int { kNotCompleted = 0, kCompleted = 1, kSurfaceEnabled = 2 };
    /// `checkCallOrder`'s refusals: out of order, and any call but the
    /// disable operations, `endDoc` and `sendPage` in the failed state.
    static constexpr WORD kOutOfOrder = 401;
    static constexpr WORD kInFailedState = 403;

    GRenderDeviceNT(HANDLE printer, std::u16string printerName, std::u16string driverName, std::u16string portName,
                    HDEV engineDevice);

    /// The device id in the PDEV record, 0 before one is enabled.
    LONG deviceId() const override;
    WORD pendingError() override { return 0; }
    /// The depth of open path brackets, whatever is asked.
    LONG currentStateValue(LONG) override { return pathBracketDepth(); }
    /// 1 when the value is 2.
    int isStateTwo(const SHORT* value) override { return value && *value == 2 ? 1 : 0; }
    /// The medium of a media id at a resolution and orientation: a device
    /// medium, the custom size or a spooler form's; edge to edge when the
    /// job asks for it.
    std::unique_ptr<GMedia> mediaForIdAt(SHORT mediaId, WORD xResolution, WORD yResolution,
                                         LONG orientation) override;
    /// The aborted flag when set; else the engine's abort flag of the job
    /// while a page surface is known.
    int isAborted() override;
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

    virtual BOOL strokePath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush, POINTL* brushOrigin,
                            LINEATTRS* line, MIX mix);
    virtual BOOL fillPath(GPathNT* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                          FLONG options);
    virtual BOOL strokeAndFillPath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                                   LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);
    /// Fills the clip region's outline with the brush.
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

    /// Copies the printer name, the printer handle and the engine handle
    /// the device was made with.
    virtual void printerIdentity(std::u16string& printerName, HANDLE& printer, HDEV& engineDevice) const;

    // ---- escapes (render_device_nt_escapes.cpp) ----
    // Each answers what the escape answers the engine; a refusal that the
    // caller should learn of also sets the thread's last error.
    /// QUERYESCSUPPORT: whether `code` is handled (for 17, the largest copy
    /// count; for the end-of-pass code, whether manual duplex is set).
    virtual ULONG queryEscapeSupport(ULONG code);
    /// Raw PCL XL bytes: the length, which only the PCL XL writer sends.
    virtual ULONG privatePassThroughEscape(const BYTE* data, ULONG length);
    /// PASSTHROUGH: the bytes join the raw-data buffer; the length, or 0.
    virtual ULONG passThroughEscape(const BYTE* data, ULONG length);
    /// The colour forcing around the user interface's watermark: a record
    /// {0xCFC14712, flag, COLORREF} of exactly 12 bytes, else ignored.
    virtual ULONG setPrivateValues(const void* record, ULONG size);
    virtual ULONG setCopyCountEscape(const void* in, ULONG inSize, void* out, ULONG outSize);
    virtual ULONG getTechnologyEscape(void* out, ULONG outSize);
    virtual ULONG extDeviceCapsEscape(WORD index, DWORD* out);
    /// The end of a manual-duplex job's first pass: 1 when it was sent down
    /// the chain's active manual-duplex stage.
    virtual ULONG endOfFirstPassEscape(const void* record, ULONG size);
    /// The PostScript escapes and the variable-data forms.
    virtual ULONG privateEscape(ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out);
    virtual ULONG queryFontManagementSupport(ULONG code);
    virtual ULONG passThroughIfEnabled(const BYTE* data, ULONG length);
    virtual ULONG downloadHeaderEscape(const void* in, ULONG inSize, void* out, ULONG outSize);

    // ---- variable-data forms (render_device_nt_forms.cpp) ----
    // The records are the application's: a form record of at least
    // `kFormRecordSize` bytes, a placement of at least `kPlacementSize`.
    static constexpr ULONG kFormRecordSize = 48;
    static constexpr ULONG kPlacementSize = 76;
    virtual WORD defineForm(BYTE* record);
    virtual WORD endForm(const BYTE* record, BYTE* output);
    virtual WORD placeForm(const BYTE* record);
    virtual WORD removeForm(const BYTE* record);
    virtual WORD formCapabilities(WORD* mask);
    /// Whether the job may keep forms on the printer's disk.
    virtual WORD formsAvailable();
    /// Keeps the name of the record, or puts a name of the device's own
    /// making in its place when it is unfit or already defined; always 1.
    virtual WORD checkFormName(BYTE* name);
    /// The text of a matrix value: sign, integer part, up to four decimals
    /// truncated, a blank; empty for a value that is not finite or too large.
    static std::string formatNumber(float value);

    /// The chain's feature word: what its active stages answer, kept from
    /// the document start on (a stage knows its part only then).
    DWORD chainFeatureFlags();
    /// The front end's document start; the chain's feature word is asked
    /// anew after it.
    WORD startDocument() override;
    int ignoreFlag() const { return fIgnoreFlag; }
    int outputMode() const { return fOutputMode; }
    /// The EPS setting's value, 0 without one.
    SHORT epsValue() const;
    /// The names of the forms defined on this device.
    const GFormTable& formTable() const { return fForms; }

    /// The port as the spooler reports it now, else as last known.
    std::u16string portName() const override;

    HANDLE printerHandle() const override { return fPrinter; }

    /// 0 when `operation` may run now; else 401 (out of order) or 403 (in
    /// the failed state).
    WORD checkCallOrder(DdiOperation operation) const;
    /// Sets the thread's last error from an internal status and answers the
    /// platform error (none and 0 for status 0).
    static DWORD reportStatus(WORD status);

    // ---- helpers of the drawing operations ----
    int isColourForced() const { return fColourForced; }
    DWORD forcedColour() const { return fForcedColour; }
    /// The default palette's table of the rasterised modes; empty for 24-bit
    /// output.
    const std::vector<ULONG>& paletteTable() const { return fPaletteTable; }
    /// The band bitmap of the rasterised modes.
    GBandSurfaceNT& bandSurface() { return fBand; }
    /// While text drawn in bands goes to the page: complex clips are cut to
    /// the band's `rows` and moved down to its `top` on the page; rows 0
    /// ends that.
    void placeClipsInBand(LONG top, LONG rows) {
        fClipBandTop = top;
        fClipBandRows = rows;
    }
    int isBandingSurface() const { return fBandingSurface; }
    /// The default palette's colour of `index`: white past the table's end;
    /// without a table (24-bit output) the index is the colour.
    DWORD paletteColour(ULONG index) const;
    /// The binary raster operation that gives a ternary one's result with
    /// the pattern as the pen; FALSE for a ternary code without one.
    static BOOL rop3ToMix(ULONG rop3, MIX& mix);
    /// The ternary code of a binary raster operation (1 to 16); 0xF0 for any
    /// other value.
    static BYTE mixToRop(ULONG mix);
    /// A raster operation whose low byte is the foreground's ternary code
    /// and whose high byte is the background's; caller owns.
    static std::unique_ptr<GRasterOperation> ropAttribute(MIX mix);
    /// The same, each binary code translated by the writer stage.
    std::unique_ptr<GRasterOperation> writerRopAttribute(MIX mix) const;
    static std::unique_ptr<GRasterOperation> rawRopAttribute(WORD value);
    /// 1 for a complex clip the writer stage cannot take.
    int isComplexClipUnsupported(const CLIPOBJ* clip) const;
    /// What the bundle's parts need of the device now for a call with
    /// `clip` (null for none). Whether the writer takes complex clips is
    /// asked only when `clip` is complex: finding the writer costs more
    /// than a plain call's whole bundle.
    GDrawingContext drawingContext(const CLIPOBJ* clip) const;
    /// The same with the resolution left 0, for what never reads it.
    GDrawingContext drawingContextWithoutResolution(const CLIPOBJ* clip) const;
    /// The bundle of a drawing: the clip, the fill brush, the pen, the
    /// line's joint and cap, and the raster operation (the forced one while
    /// a colour is forced, else the mix's unless it is 0xFFFF); a part whose
    /// maker answers nothing is left out.
    std::unique_ptr<GGraphicBundle> buildDrawingBundle(CLIPOBJ* clip, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                                                       BRUSHOBJ* strokeBrush, LINEATTRS* lineAttrs,
                                                       XFORMOBJ* transform, MIX mix);
    /// The parts `buildDrawingBundle` puts in its bundle, without the bundle;
    /// `lasting` is cleared when a part with inputs is not what they ask
    /// (memory ran out), so that the parts are not kept for later calls.
    GDrawingPartList drawingParts(CLIPOBJ* clip, BRUSHOBJ* fillBrush, POINTL* brushOrigin, BRUSHOBJ* strokeBrush,
                                  LINEATTRS* lineAttrs, XFORMOBJ* transform, MIX mix, bool& lasting);
    /// The bundle of a path call: the drawing bundle's parts and the fill
    /// rule of the fill options; the one kept for calls of the same inputs.
    GCountedRef pathBundle(CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* strokeBrush, LINEATTRS* lineAttrs,
                           BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG fillOptions);
    /// The common path operation: outside a page or after an abort nothing
    /// is drawn (TRUE); inside a path bracket the graphic joins the open
    /// group without a bundle (TRUE); else it is sent, and a refusal puts
    /// the device in the failed state and answers 0xFFFFFFFF.
    BOOL drawPath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* strokeBrush, LINEATTRS* lineAttrs,
                  BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG fillOptions);

    // ---- text output ----
    /// The rotation of the font's characters in whole degrees and whether
    /// its transform mirrors the x or the y axis.
    struct TextAngle {
        int degrees = 0;
        bool mirrorX = false;
        bool mirrorY = false;
    };
    /// 1 TrueType, 0 raster font, -1 anything else.
    static int fontKind(FONTOBJ* font);
    static TextAngle textAngle(FONTOBJ* font);
    static int baselineAngle(FONTOBJ* font);
    /// The font's description for a code index (0-15 the font's character
    /// sets, 16 Unicode, 17 Unicode a printer font covers, 18 glyph indices).
    GFontDescriptionRecord describeFont(FONTOBJ* font, int codeIndex) const;
    /// The code index of one text call; asks the writer once per font and
    /// index whether a printer font can stand in.
    int codeIndexForText(FONTOBJ* font, STROBJ* string);
    /// A new font object for the engine's font; caller owns; null when the
    /// font has no record or the allocation failed.
    GFont* fontForText(FONTOBJ* font, int codeIndex, int bitmapWanted);
    /// Asks the writer how it treats the description; 1 when a printer font
    /// can stand in.
    int askSubstitute(const GFontDescriptionRecord& description, int mode, FONTOBJ* font, DWORD& writerFlags);
    /// Whether the printer font's code table covers every character.
    int substituteCovers(STROBJ* string, FONTOBJ* font, int full) const;
    /// The string's glyph positions from the engine's enumeration; false
    /// when the engine fails it or gives fewer than the string's count.
    static bool enumerateGlyphs(STROBJ* string, std::vector<GLYPHPOS>& glyphs);
    /// The string in `font` (taken over on success), no bundle; null when
    /// the glyph positions cannot be had. Caller owns.
    GTextStringGraphic* textStringGraphic(STROBJ* string, GFont* font);
    /// The font-management escapes' font objects: the engine font in its
    /// Unicode form, a bitmap font when asked or for a raster font.
    GFont* fontForManagement(FONTOBJ* font, int codeIndex, int forceBitmap);
    /// The dictionary's Unicode font object of the engine font (numbered
    /// when new), the printer font that stands in for it in `standIn` (null
    /// when it is downloaded); null for a font of neither kind.
    std::unique_ptr<GFont> managementFont(FONTOBJ* font, int* wasRaster, const GDeviceFontDescription*& standIn);
    /// The name a document selects the font by: the printer font's selection
    /// text, or "F" and its font number; at most `outSize` - 1 characters
    /// and a zero. Always 1.
    virtual int getFaceName(FONTOBJ* font, ULONG outSize, char* out);
    /// Sends the font's download once, unless a printer font stands in.
    /// Always 1.
    virtual int downloadFace(FONTOBJ* font, int, int);
    /// The bundle of text: clip, text brush and the forced raster operation
    /// while a colour is forced.
    std::unique_ptr<GGraphicBundle> buildTextBundle(CLIPOBJ* clip, BRUSHOBJ* foreground);

    // ---- source images of the bit-block transfers ----
    /// The image of `source` in `sourceBounds`, its rows turned over when
    /// `flipVertically`; the last one made is shared while its surface is
    /// unchanged. Null for a surface that cannot be converted. Caller owns.
    std::unique_ptr<GBitmap> bitmapFromSurface(SURFOBJ* source, XLATEOBJ* translate, const RECTL& sourceBounds,
                                               int flipVertically, int flipHorizontally, int reserved);
    /// Appends one colour (alpha 255) for each of the translation's entries,
    /// at most `limit` of them (what the image's depth can index), red
    /// taken where the palette types put it; nothing for a pair of types
    /// that gives no colour, or without a vector.
    static void colorsFromXlate(XLATEOBJ* translate, const ULONG* vector, std::vector<GRGBColor>& colours,
                                ULONG limit = 256);
    /// An 8-bit engine bitmap of the encoded source's size holding its
    /// palette indices, locked in `surface`; FALSE (null) when it cannot be
    /// made or the encoding is damaged. The caller unlocks and deletes it.
    static BOOL expandRLE(SURFOBJ* source, SURFOBJ** surface, XLATEOBJ* translate);
    /// A locked engine bitmap of `format` holding the source's rectangle at
    /// `origin`, `width` x `height`, stretched to the destination's size
    /// through the translation, put in `*source`; answers its handle (the
    /// caller unlocks and deletes it), or null when the source serves as it
    /// is (same format and size) or no copy could be made (the source is
    /// then left as it was).
    static HSURF compatibleCopy(SURFOBJ* target, SURFOBJ** source, XLATEOBJ* translate, const RECTL& destination,
                                const POINTL& origin, LONG width, LONG height, ULONG format);
    /// 1 while an image made from a surface is kept for the next blit.
    BOOL isSourceCached() const { return fSourceCache.isEmpty() ? 0 : 1; }

    // ---- state, for the DDI layer and tests ----
    LONG callOrderState() const { return fState; }
    int pdevSubState() const { return fSubState; }
    int isAwaitingPage() const { return fAwaitingPage; }
    int isPageOpen() const { return fPageOpen; }
    int isDocumentStartPending() const { return fDocumentStartPending; }
    int isWholePage() const { return fWholePage; }
    WORD colourMode() const { return fColourMode; }
    HSURF deviceSurface() const { return fSurface; }
    DWORD jobId() const { return fJobId; }

    /// One-bit output of the rasterised modes: the writer stage's answer at
    /// job start, given here while the writers do not tell it themselves.
    void setOneBitOutput(int oneBit) { fOneBitOutput = oneBit; }

protected:
    GPdevRecord* fPdevRecord = nullptr;

private:
    struct PageGeometry {
        SIZEL printableSize{};
        SIZEL printableMillimetres{};
        SIZEL paperSize{};
        POINTL printableOrigin{};
    };

    /// Loads the DEVMODE and rebuilds the document settings when they are
    /// missing or the DEVMODE changed.
    void loadJobSettings(const DEVMODEW* devmode);
    void readColourMode();
    /// The front end's first-page-source flag, when the job printed one page
    /// and the paper source changes with the next PDEV's DEVMODE.
    void keepFirstPageSource(const GRenderDeviceNT& next);
    /// The geometry of the document's paper at its resolution and
    /// orientation; false (outputs untouched) without such a medium.
    bool pageGeometry(PageGeometry& geometry);
    WORD xResolution() const;
    WORD yResolution() const;
    bool fillGdiInfo(ULONG capsSize, ULONG* caps);
    bool fillDevInfo(ULONG devInfoSize, DEVINFO* devInfo);
    FLONG textCapabilities() const;
    bool isJournalingAllowed();
    /// The default palette of the rasterised modes, its table kept for
    /// `paletteColour`; null when the engine refuses it.
    HPALETTE createRasterPalette(DEVINFO& info);
    /// Closes a page the application left open before a document ends.
    BOOL closeOpenPage(FLONG flags);
    /// Puts the device in the failed state and reports the failure's cause:
    /// `status` for the first failure, the first failure's for later ones.
    void failWith(WORD status);
    /// Stores a job string escape's text as setting `id` of group 362.
    ULONG storeJobString(DWORD id, const void* in, ULONG inSize);
    /// Sends a pending document start ahead of output that must follow
    /// the job's header; 0 when none was pending.
    WORD startPendingDocument();
    /// Sends PostScript text to the writer; 0 on success.
    WORD sendFormText(const std::string& text);
    /// Ends the open form's capture on the printer and deletes what it
    /// stored; the form leaves the table. Nothing without an open form.
    void abandonForm();

    struct BlitRequest;
    BOOL sendRasterBlit(const BlitRequest& request);
    BOOL fillBlit(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, const RECTL& target, ROP4 rop4);
    /// The drawing bundle with the fill brush, without pen or mix.
    std::unique_ptr<GGraphicBundle> blitBundle(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin);
    /// Sends a drawing; a refusal fails the device and answers FALSE.
    BOOL sendGraphic(std::unique_ptr<GGraphic> graphic);
    /// The image of a surface without the kept one: over its bits, or owning
    /// the expansion of encoded bits, or grey when the job asks for it.
    GBitmap convertSurface(SURFOBJ* source, XLATEOBJ* translate, const GRect& bounds, int bottomUp);
    /// Whether the job's settings ask for colour source images in grey.
    int isGreyReductionAsked() const;

    // Text output's helpers.
    static void lastGlyphRange(FONTOBJ* font, GFontDescriptionRecord& description);
    static void placeGlyphs(const STROBJ& string, const GLYPHPOS* glyphs, GPoint* positions);
    std::unique_ptr<GFont> textFont(FONTOBJ* font, int codeIndex, int bitmapWanted);
    int substitutionMode() const;
    int sizeThresholdMode() const;
    int isTrueTypeSentAsBitmaps() const;

    LONG fState = kDisabled;
    /// The status that put the device in the failed state: what the calls
    /// a failed job still makes report, rather than the state itself.
    WORD fFailure = 0;
    int fSubState = kNotCompleted;
    int fAwaitingPage = 0;
    int fPageOpen = 0;
    int fDocumentStartPending = 0;
    int fBanding = 0;
    WORD fColourMode = 0;
    int fOneBitOutput = 0;
    HDEV fCompletionEngine = nullptr;
    HSURF fSurface = nullptr;
    DWORD fJobId = 0;
    // The surface of the open page, borrowed from the engine.
    SURFOBJ* fPageSurface = nullptr;
    std::vector<ULONG> fPaletteTable;
    int fBandingSurface = 0;
    int fWholePage = 0;
    int fColourForced = 0;
    DWORD fForcedColour = 0;
    // The chain's feature word; kFeaturesUnread until asked in a document.
    DWORD fFeatureFlags = 0x8000;
    GCountedRef fEpsSetting;
    int fIgnoreFlag = 0;
    int fOutputMode = 0;
    GFormTable fForms;
    // The form being defined: its name in the table and the name the
    // application asked for, which its end must give again.
    int fFormOpen = 0;
    std::string fPendingForm;
    std::string fRequestedForm;
    // Per job: whether forms may be used, and the printer's form
    // capabilities (-1 until computed).
    WORD fFormsAvailable = 0;
    LONG fFormMask = -1;
    // The last drawing bundles' parts, which the next call shares when made
    // from the same inputs.
    GDrawingPartCache fDrawingParts;
    // The last paths' bundles, which the next path of the same inputs
    // carries again.
    GLastDrawingBundle fLastPathBundle;
    // Where each path's pixels are worked out before its segments copy them.
    std::vector<GPoint> fPathPoints;
    // Dropped at every page boundary: the application may free its DIBs.
    GSourceBitmapCache fSourceCache;
    GBandSurfaceNT fBand;
    LONG fClipBandTop = 0;
    LONG fClipBandRows = 0;

    // Refreshed by every `portName`, which the spooler may answer anew.
    mutable std::u16string fPortName;
    HANDLE fPrinter;
    HDEV fEngineDevice;
};
