// The base of the page-description writers (PCL 5e, PCL XL, PostScript): a
// stage composite whose child stages see page and document ends before the
// writer and every other command after it. The base binds the writer to its
// output channel at document start, keeps the printer-memory budget for
// downloaded fonts and the state flags the writers' handlers share, and
// delivers a writer's buffered output to the channel.
//
// Delivery: the first failed channel write stops all later output of the
// job and is kept as the writer's write error.
#pragma once

#include "framework/core/writer_classes.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/download_budget.h"
#include "framework/settings/setting_ids.h"
#include "pipeline/held_sheet.h"
#include "pipeline/peripheral_composite.h"
#include "platform/toolsh/cstring.h"

#include <memory>
#include <vector>
#include <string>

class GCharCodeAllocator;
class GColorPaint;
class GDeviceFontDescription;
class GDownloadedFontRef;
class GDownloadedFontList;
class GFont;
struct GFontDescriptionRecord;
class GRasterPaint;
class GRenderDevice;

class GPdl : public GPeripheralComposite {
    PD_ABSTRACT_CLASS(GPdl, GPeripheralComposite, writerclass::kPdl)

public:
    GPdl();
    GPdl(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
         const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode);
    /// Keeps the flags; starts with no render device, a fresh budget and an
    /// empty device-font list.
    GPdl(const GPdl& other);
    GPdl& operator=(const GPdl& other);
    ~GPdl() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    WORD handleDocumentStart(GDocumentStart* start) override;
    /// Leaves the job state alone; each writer's page start calls it first.
    WORD handlePageStart(GPageStart*) override { return 0; }
    WORD handleStringAttribute(GStringAttribute*) override { return 0; }

    virtual DWORD releaseBudget(DWORD n) { return fBudget.release(n); }
    virtual DWORD consumeBudget(DWORD n) { return fBudget.consume(n); }
    /// Removes the font downloaded under `name` from the printer.
    virtual void removeDownloadedFont(const RWCString& name) = 0;
    /// What a pen's or brush's paint calls when the writer hands itself to
    /// it: a raster pattern or a colour to draw with. Each answers the
    /// writer's status.
    virtual WORD setPenRasterPaint(GRasterPaint* paint) = 0;
    virtual WORD setPenColor(GColorPaint* paint) = 0;
    virtual WORD setBrushRasterPaint(GRasterPaint* paint) = 0;
    virtual WORD setBrushColor(GColorPaint* paint) = 0;
    /// The grey byte of a shade index.
    virtual BYTE greyLevel(LONG shade) const;
    /// The writer's raster-operation code for a binary raster operation
    /// (R2 code 1 to 16): the ternary code that gives its result with the
    /// pattern as the pen; 0xF0 (pattern copy) for any other value.
    virtual BYTE rasterOperationCode(WORD binaryRop) const;
    /// 1 when the writer clips to regions of many rectangles and to paths.
    virtual int takesComplexClips() const { return 0; }
    /// Whether `text` holds the writer's special character.
    virtual int containsMarkerCharacter(const std::string&) const { return 0; }
    /// Bit flags telling text output how to send the text of `font`.
    virtual DWORD fontTreatment(const GFont& font);
    /// The same decision from a font's description: `mode` 0, 1 or 2, and a
    /// printer font's name by its mapping key (`keyKind` 0) or by the
    /// record's character set (1). `codeTable` is the code ranges of the
    /// printer font that stands in: its font list's text for the font's own
    /// character set, 16-bit words in little-endian order, the first word the
    /// table's length in words; null when the list has none. The base finds
    /// no name, no table and no printer font, and answers 1.
    virtual DWORD fontRecordTreatment(const GFontDescriptionRecord& record, int mode, int keyKind,
                                      const RWCString*& name, const RWCString*& codeTable, LONG italicWanted,
                                      WORD weightWanted, const GDeviceFontDescription*& deviceFont);

    int isInJob() const { return fJobFlag; }
    int isInScanlines() const { return fScanlineBlock; }
    int isInPath() const { return fPathDepth > 0; }
    int isBuildingClipPath() const { return fClipPath; }
    void setBuildingClipPath(int building) { fClipPath = building; }
    /// Keeps the configuration's device-font list (id 414), or an own empty one.
    void bindDeviceFontList();
    /// The merged configuration is rebuilt, so the list is looked up again.
    void configurationChanged(GPeripheral* stage) override;
    GDeviceFontListComposite* deviceFonts() const { return fBoundDeviceFonts; }
    /// The first printer font of the device-font lists that `holds`
    /// accepts, with the list holding it in `list` when given; null when
    /// none does or the writer has no lists.
    const GDeviceFontDescription* findDeviceFont(const GDeviceFontList::FontPredicate& holds,
                                                 const GDeviceFontList** list = nullptr) const;
    GRenderDevice* renderDevice() const { return fRenderDevice; }
    const GDownloadBudget& budget() const { return fBudget; }
    GDownloadBudget& budget() { return fBudget; }
    int periodicFlush() const { return fPeriodicFlush; }
    /// The writer's downloads and its character-code allocator; null until
    /// the writer made them.
    GDownloadedFontList* downloadedFontList() const { return fDownloadedFonts.get(); }
    GCharCodeAllocator* codeAllocator() const { return fCodeAllocator.get(); }
    /// 1 once the font treatment looked for a printer font.
    int deviceFontLookup() const { return fDeviceFontLookup; }
    /// The number of the next downloaded font's name, then one more.
    LONG takeFontNameNumber() { return fFontNameCounter++; }
    /// The use stamp of the next download, then one more: downloads with
    /// smaller stamps were used longer ago.
    DWORD takeFontStamp() { return fFontIdCounter++; }
    DWORD fontIdCounter() const { return fFontIdCounter; }
    WORD writeError() const { return fWriteError; }
    int outputEnabled() const { return fOutputEnabled; }

protected:
    /// The process every writer shares: page and document ends reach the
    /// child stages first, everything else the writer first.
    GCommand* writerProcess(GCommand* command);
    /// Writes `length` bytes to the channel while output is enabled, and
    /// paces the channel's page flushes; while a sheet is held, keeps them.
    void deliver(const BYTE* data, DWORD length);
    /// A job that lays several pages on a sheet keeps an open sheet's
    /// bytes back until the sheet ends: a job that ends before then must
    /// not print the sheet, and a printer prints whatever part of a page
    /// it was sent. The writer holds after sending what came before the
    /// sheet, releases after sending the sheet's end, and an abandoned
    /// sheet is dropped. Without several pages a sheet, nothing is held.
    void holdSheet();
    void releaseSheet();
    void dropSheet();
    bool holdsSheet() const { return fHolding; }
    /// Whether the job's sheets are held: the writer sends what came before
    /// each sheet and then holds.
    bool holdsSheets() const { return fSheetsHeld; }
    /// Ends the job: the job flag and the document's render device go.
    void leaveJob();
    void setWriteError(WORD error) { fWriteError = error; }
    void setOutputEnabled(int enabled) { fOutputEnabled = enabled; }
    /// Takes over the writer's bookkeeping of its downloads, letting go of
    /// the earlier one (null: none).
    void setFontBookkeeping(std::unique_ptr<GDownloadedFontList> list, std::unique_ptr<GCharCodeAllocator> allocator);
    /// Puts `list` in place of the writer's downloads and hands back the
    /// earlier list, whose records stay listed in it.
    std::unique_ptr<GDownloadedFontList> exchangeDownloadedFontList(std::unique_ptr<GDownloadedFontList> list);
    void setDeviceFontLookup() { fDeviceFontLookup = 1; }
    /// Lists `reference`, a printer font standing in for `font`, among the
    /// writer's downloads as the font's download, and charges the budget
    /// the kilobytes the printer sets aside for it: the budget's mode, then
    /// `blocks` (one for each 256 of the font's codes, as the writer counts
    /// them) and one more for a font of more than 255 codes.
    void listStandIn(GFont& font, GDownloadedFontRef* reference, DWORD blocks);
    /// How many blocks of 256 codes `font` spans; 1 for up to 256 codes.
    static DWORD codeBlocks(const GFont& font);
    /// The printer no longer holds what the writer sent of the drawing
    /// state: a page start, a band, a form's start or end, application
    /// data of any kind, a clip restore, an error that leaves the stream
    /// unknown. The writer's record goes, and the chain hands every part of
    /// the drawing state on again with the next drawing, so that the
    /// drawing carries each part it needs. Every such reset calls this and
    /// nothing else.
    void forgetHeldState();
    /// Empties the writer's record of what the printer holds.
    virtual void clearHeldState() = 0;
    /// What the PCL XL and PostScript writers store after the base's
    /// fields, behind their own `version`: a reserved word, the write
    /// error, whether output is enabled, the resolution and the colour
    /// output, in kOutputStateSize bytes.
    static constexpr std::uint32_t kOutputStateSize = 20;
    void saveOutputState(RWvostream& out, DWORD version, SHORT reserved, SHORT xResolution, SHORT yResolution,
                         int colorOutput) const;
    /// Reads them back, keeping the write error and the output flag here;
    /// false, with nothing read kept, for another version or a short read.
    bool restoreOutputState(RWvistream& in, DWORD version, SHORT& reserved, SHORT& xResolution, SHORT& yResolution,
                            int& colorOutput);

    int fJobFlag = 0;
    int fScanlineBlock = 0;
    SHORT fPathDepth = 0;
    int fClipPath = 0;

private:
    GCommand* routeThroughWriter(GCommand* command);
    void send(const BYTE* data, DWORD length);
    void paceFlush();

    GDeviceFontListComposite fDeviceFonts;  // the writer's own list, never handed to a holder
    GDeviceFontListComposite* fBoundDeviceFonts = nullptr;  // borrowed: the configuration's or fDeviceFonts
    GRenderDevice* fRenderDevice = nullptr;                  // borrowed from the document start
    GDownloadBudget fBudget;
    std::unique_ptr<GDownloadedFontList> fDownloadedFonts;
    std::unique_ptr<GCharCodeAllocator> fCodeAllocator;
    int fDeviceFontLookup = 0;
    LONG fFontNameCounter = 0;
    DWORD fFontIdCounter = 0;
    int fPeriodicFlush = 1;
    int fOutputEnabled = 1;
    WORD fWriteError = 0;
    DWORD fLastFlushCount = 0;
    bool fSheetsHeld = false;  // the document lays several pages on a sheet
    bool fHolding = false;
    GHeldSheet fHeldSheet;
};
