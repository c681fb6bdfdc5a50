// The device behind one print job on one printer. The platform's device
// object derives from it and turns the graphics engine's calls into the
// operations below; this class turns them into commands and sends each into
// the printer's stage chain (the printer stage, id 76, of the instance's
// settings root). It reads the job settings when the job is set up, builds
// the document and page states from the settings groups 362 to 366 of the
// instance's document settings, splits the copies between printer and
// driver, builds media descriptions, keeps the line and clip state that the
// path escapes save and restore, and stops the job at the first error that
// comes back from the chain.
//
// Job order, as the platform device calls it: `setupJob`; at start of
// document the names are stored and the document is pending
// (`setPendingDocument`); at the first page `startDocument`, then each page
// `createPageStart` and `sendCommand`; drawings through
// `sendDrawingCommand`; `createPageEnd`; at the end `createDocumentEnd`, or a
// `GJobAbort` when the job was aborted, through `sendCommand`.
//
// Device state 0 is normal; 3 is the error state: no further output, and
// every later `sendCommand` answers the first error without sending.
//
// Ownership: every command handed to `sendCommand` or `sendDrawingCommand`
// belongs to the device from then on (the chain keeps it or it is deleted);
// the `create…` operations answer objects the caller owns. The device owns
// its download table, hook, saved clip records and job settings references.
// The device finds its handle's owner through the driver server
// (`renderDeviceForHandle`). A device is driven by the engine thread of its
// job.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/page_arena.h"
#include "framework/core/real.h"
#include "framework/core/writer_classes.h"
#include "framework/device/printer_instance.h"
#include "framework/services/grey_conversion.h"
#include "pipeline/send_hook.h"
#include "platform/toolsh/collectable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GAttributeComposite;
class GClip;
class GCommand;
class GDocumentEnd;
class GDocumentStart;
class GDownloadTable;
class GResourceDictionary;
class GMedia;
class GPageEnd;
class GPageStart;
class GPathGraphic;
class GPeripheral;
class GRGBColor;
class GState;
struct LOGFONTW;

/// Turns red, green and blue into one grey byte.
using GGreyFunction = BYTE (*)(BYTE red, BYTE green, BYTE blue);

class GRenderDevice : public virtual GPrinterInstance {
public:
    /// Rendering modes: every drawing call a command; graphics rasterised
    /// while text stays commands; everything rasterised.
    enum : WORD { kVectorMode = 1, kGraphicsRasterMode = 2, kFullRasterMode = 3 };
    enum : LONG { kNormalState = 0, kErrorState = 3 };
    /// Start of page without a pending document.
    static constexpr WORD kNoPendingDocument = 403;

    /// The line state that path escapes save and restore.
    struct LineState {
        LONG cap = 0;
        LONG joint = 0;
        real miterLimit = 10.0F;
        LONG deviceValue = 0;
        DWORD colour = 0xFFFFFF;
    };

    GRenderDevice();
    ~GRenderDevice() override;

    // ---- virtual operations, in the device's slot order ----
    /// Reads the job settings; begins every job.
    virtual void setupJob();
    /// Type 2: the weighted conversion (weights in setting 971 of group
    /// 970); type 1: the table conversion (tables in setting 972); anything
    /// else, or missing data: the fixed formula.
    virtual void selectGrayConversion(int type);
    /// Sends `length` bytes for the writer of class `targetClass`. The bytes
    /// stay the caller's (the command copies them when it is kept). With
    /// `withState` the command carries attribute 601 = 1; with `record` the
    /// hook lets it pass once.
    virtual WORD sendPassThrough(const BYTE* data, WORD length, RWClassID targetClass, int withState, int record,
                                 int direct);
    /// The handle under which the driver server keeps this device.
    virtual LONG deviceId() const = 0;
    virtual int reservedDeviceOperation1(int, int, int) { return 0; }
    virtual void reservedDeviceOperation2() {}
    virtual int reservedDeviceOperation3(std::u16string) { return 0; }
    virtual int isAborted() { return fAborted; }
    virtual void setAborted(int aborted) { fAborted = aborted; }
    /// The port the printer prints to.
    virtual std::u16string portName() const { return GPrinterInstance::portName(); }
    /// A new document state (246) from the settings groups; caller owns.
    virtual std::unique_ptr<GState> collectDocumentAttributes();
    virtual std::unique_ptr<GDocumentStart> createDocumentStart(const std::u16string& documentName,
                                                                const std::u16string& outputName);
    virtual std::unique_ptr<GDocumentEnd> createDocumentEnd();
    virtual std::unique_ptr<GPageStart> createPageStart();
    virtual std::unique_ptr<GPageEnd> createPageEnd();
    /// The medium of `mediaId` at the job's resolution and orientation, or
    /// null; ids 16384 to 17383 are the custom sizes of list 276.
    virtual std::unique_ptr<GMedia> mediaForId(SHORT mediaId);
    virtual std::unique_ptr<GMedia> mediaForIdAt(SHORT mediaId, WORD xResolution, WORD yResolution,
                                                 LONG orientation);
    /// The edge-to-edge adjustment of a medium; the base device prints
    /// within the printable area the medium describes and changes nothing.
    virtual void adjustMediaForOrientation(GMedia&) {}
    /// Replaces `media` by the same medium at `orientation` when it has
    /// another and the device has it.
    void reorientMedia(GMedia& media, LONG orientation);
    /// Sends a pending page start; 0 when nothing was pending.
    virtual WORD ensurePageStarted();
    /// Non-zero makes `sendDrawingCommand` drop the command.
    virtual WORD pendingError() = 0;
    virtual WORD sendDrawingCommand(std::unique_ptr<GCommand> command);
    virtual WORD sendCommand(std::unique_ptr<GCommand> command);
    /// Grants `requested` copies within 1 and the maximum of range setting
    /// 199; answers the previous copy setting (291).
    virtual SHORT setCopies(SHORT requested, SHORT& granted);
    virtual void distributeCopies(MPersistent* group364, MPersistent* group362, MPersistent* group363,
                                  MPersistent* group365);
    /// Sends the pending document's start; 403 without one.
    virtual WORD startDocument();
    virtual void releaseDownloads();
    virtual WORD sendNoCommandIfNeeded();
    /// A new named-item group (379); caller owns.
    virtual std::unique_ptr<GAttributeComposite> namedItemGroup();
    /// A copy of the selected named item with settings 382 and 383, or null.
    virtual std::unique_ptr<GAttributeComposite> selectedNamedItem();
    virtual WORD beginPath();
    virtual WORD endPath(int record);
    /// Mode 0 saves the clip state, 1 restores it, 2 clips to the inside of
    /// the collected path, 3 to its outside.
    virtual WORD clipToPath(int mode);
    /// The platform device's path-bracket state; the argument is its own.
    virtual LONG currentStateValue(LONG argument) = 0;
    /// Whether the front end's END_PATH argument asks to close the group.
    virtual int isStateTwo(const SHORT* value) = 0;
    virtual void saveClipState();
    virtual void restoreClipState();
    virtual int isNamedItemOn();
    /// A font for the job's watermark, made from `description` for a sheet
    /// of `paperSize` (width, height in dots); its data goes to `fontData`.
    /// Answers the font's handle, 0 when there is none: this device makes
    /// none, so marks stay with the user interface's own drawing.
    virtual DWORD createMarkFont(const LOGFONTW& description, const SHORT paperSize[2], DWORD& fontData);
    /// Releases a font from `createMarkFont` and clears the handle.
    virtual void releaseMarkFont(DWORD& font);
    /// The command that draws `text` as the watermark of a page on `media`
    /// (caller owns), or null; this device draws none.
    virtual std::unique_ptr<GCommand> createMarkGraphic(std::u16string text, DWORD font, DWORD fontData,
                                                        const GRGBColor& colour, const GMedia* media, int charSet);

    // ---- as the holder of the printer instance ----
    GRenderDevice* owner() override { return this; }
    GUISession* sessionOwner() override { return nullptr; }
    void releaseDeviceObjects() override;

    // ---- accessors ----
    GDownloadTable* downloadTable() const { return fDownloadTable.get(); }
    /// The device's font objects and reusable resources, held from its
    /// construction to its end.
    GResourceDictionary* resourceDictionary() const { return fResources.get(); }
    /// The engine destroyed a font realization: drops the font object of
    /// the realization and code index from the dictionary without telling
    /// the font monitor, which is calling; answers the dictionary's result.
    virtual int fontRealizationGone(std::uint64_t fontId, int codeIndex);
    int isTextForcedBlack() const { return fTextForcedBlack; }
    /// Setting 293: TrueType text goes out as bitmaps.
    int isTrueTypeAsBitmaps() const { return fTrueTypeAsBitmaps; }
    /// With `alternative` 1: whether everything is rasterised; with 0:
    /// whether graphics are.
    int isRasterMode(int alternative) const {
        return fRenderingMode == kFullRasterMode || (fRenderingMode == kGraphicsRasterMode && alternative == 0);
    }
    int isDriverLayoutOff() const { return fDriverLayoutOff; }
    GGreyFunction grayConversion() const { return fGreyConversion; }
    real pageScaleX() const { return fPageScaleX; }
    real pageScaleY() const { return fPageScaleY; }
    /// 1 while the chain scales the page (its scale is not 1 : 1).
    int isPageScaled() const { return fPageScaled; }
    WORD renderingMode() const { return fRenderingMode; }
    LONG deviceState() const { return fDeviceState; }
    int isPassThroughMode() const { return fPassThroughMode; }
    int isPostScriptWriter() const { return fPostScriptWriter; }
    GSendHook& hook() { return fHook; }
    /// Where the objects of the device's drawing calls come from while a
    /// call holds a scope on it.
    GPageArena& pageArena() { return fPageArena; }
    const LineState& lineState() const { return fCurrentLine; }
    /// The clip of the path escapes (borrowed), or null.
    GClip* currentClip() const;
    /// The innermost open path group (borrowed), or null.
    GPathGraphic* openPathGroup() const;
    /// Open path brackets.
    LONG pathBracketDepth() const { return static_cast<LONG>(fPathGroups.size()); }
    /// 1 when the printer's writer takes complex clips; 0 without a writer.
    int writerTakesComplexClips() const;
    /// The writer's code for a binary raster operation; without a writer,
    /// pattern copy (0xF0).
    BYTE writerRasterOperation(WORD binaryRop) const;

    /// Start of document: keeps the names; nothing is sent until a page.
    void setPendingDocument(std::u16string documentName, std::u16string outputName);
    int isDocumentPending() const { return fDocumentPending; }
    int isDocumentStarted() const { return fDocumentStarted; }
    /// Start of page: the page start goes out with the first drawing or
    /// the page end.
    void setPageStartPending() { fPageStartPending = 1; }
    /// Later pages take the settings of the first page's source.
    void setFirstPageSource(int flag) { fFirstPageFlag = flag; }
    /// Setting 585 as the job read it; a reset DC hands it to the next PDEV.
    void setTextForcedBlack(int forced) { fTextForcedBlack = forced; }
    /// Pages started since the document start.
    LONG pageCount() const { return fPageCounter; }

    /// Moves the job accounting settings of group 362 from one device's
    /// document settings to the other's.
    static void copyJobAccounting(GRenderDevice& from, GRenderDevice& to);

protected:
    /// For a platform device that decides the mode itself.
    void setRenderingMode(WORD mode) { fRenderingMode = mode; }
    /// The settings group `id` of the document settings, or null.
    MPersistent* settingsGroup(DWORD id) const;
    /// The first item `id` anywhere in the document settings, or null.
    MPersistent* jobSetting(DWORD id) const;
    /// The root stage of the chain (borrowed), or null.
    GPeripheral* rootStage() const;

private:
    struct ClipRecord {
        LineState line;
        GCountedRef clip;
    };

    void readRenderingMode();
    void readPageScaling();
    void readPassThrough();
    void readDriverLayout();
    /// Takes setting 260 out of `state` and puts in its place the medium
    /// (259) with its media type and a transform to its printable origin.
    void addPageMedia(GState& state);
    /// Replaces setting `idId` of `state` by the medium of its value,
    /// numbered `mediaItemId`; answers whether a medium was found.
    bool addMediaFor(GState& state, DWORD idId, DWORD mediaItemId);
    WORD processThroughChain(std::unique_ptr<GCommand> command);
    void computePageScale(GState& pageState);
    /// Enters the error state, keeping the first error.
    void fail(WORD status);

    GPageArena fPageArena;
    std::unique_ptr<GDownloadTable> fDownloadTable;
    // After the table: its fonts' bodies live in the table.
    std::unique_ptr<GResourceDictionary> fResources;
    GSendHook fHook;
    std::u16string fDocumentName;
    std::u16string fOutputName;
    int fDocumentPending = 0;
    int fDocumentStarted = 0;
    int fDocumentSent = 0;
    LONG fDeviceState = kNormalState;
    WORD fFirstError = 0;
    int fPageOpen = 0;
    int fPageStartPending = 0;
    LONG fPageCounter = 0;
    GGreyFunction fGreyConversion;
    LineState fDefaultLine;
    LineState fCurrentLine;
    int fTextForcedBlack = 0;
    int fTrueTypeAsBitmaps = 0;
    WORD fRenderingMode = 0;
    int fFirstPageFlag = 0;
    int fPageScaleEnabled = 0;
    real fPageScaleX = 1.0F;
    real fPageScaleY = 1.0F;
    int fPageScaled = 0;
    GCountedRef fDocumentStateCache;
    LONG fScaledPage = 0;
    RWClassID fWriterClass = writerclass::kPdl;
    int fPassThroughMode = 0;
    int fPostScriptWriter = 0;
    int fDriverLayoutOff = 0;
    int fAborted = 0;
    std::vector<GCountedRef> fPathGroups;
    GCountedRef fCollectedPath;
    GCountedRef fCurrentClip;
    std::vector<ClipRecord> fClipRecords;
};

/// The device the driver server keeps under `handle`, or null.
GRenderDevice* renderDeviceForHandle(LONG handle);
