// The text-producing half of the PostScript writer: the document frame
// (structuring comments, prolog resources, setup, page header and trailer,
// document trailer), the page-device settings the writer collects and the
// setpagedevice block built from them, the encodings of numbers and data,
// and the short operator names of the standard procedure set. Every line
// ends with CR LF unless a call says otherwise.
//
// Output: all text goes into one 8192-byte buffer, which is handed to the
// sink when full and on `flush`; text longer than the buffer is passed on in
// buffer-sized pieces, so the buffer never overflows.
//
// Statuses: every writing call answers 0, the flush status (kNoSink without
// a sink), or kFormatError when a number cannot be written (the text then
// carries an error comment in its place).
//
// Ownership: the sink is borrowed from the writer that owns the emitter.
#pragma once

#include "framework/core/real.h"
#include "graphics/geometry.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GPSOutputSink;

class GPSEmitter {
public:
    static constexpr int kBufferSize = 8192;
    static constexpr WORD kUnknownProcSet = 4;
    static constexpr WORD kNoSink = 5;
    static constexpr WORD kFormatError = 6;
    /// Data-block encodings, as the image procedures number them.
    enum class DataKind { kBinary = 0, kHex = 1, kAscii85 = 2 };

    explicit GPSEmitter(GPSOutputSink* sink);
    GPSEmitter(const GPSEmitter&) = delete;
    GPSEmitter& operator=(const GPSEmitter&) = delete;

    /// A new job state: the buffer is emptied without flushing, the options,
    /// procedure-set bookkeeping, changed flags and title go; the stored
    /// page-device values, the error-handler flag, the page count and the
    /// setup fragments stay.
    void reset();
    /// Hands the filled part of the buffer to the sink.
    WORD flush();
    WORD writeText(std::string_view text);
    /// Text kept with LF line ends, sent with CR LF.
    WORD writeBody(std::string_view body);
    WORD writeBytes(const BYTE* data, size_t length);

    // ---- the document frame ----
    WORD writeDocumentHeader(int ctrlD);
    WORD writePageHeader();
    WORD writePageTrailer();
    /// Forgets the page whose header came last: its bytes never went out.
    void forgetPage() { --fPageCount; }
    WORD writeDocumentTrailer(int ctrlD);
    /// Index 0 or 1 once per job; 2 writes set 0 again.
    WORD writeProcSetResource(int index);
    WORD openProcSet(int index);
    WORD closeProcSet(int index);
    /// The name of procedure set `index` (2 names set 0); kUnknownProcSet
    /// and an empty name above 2.
    WORD procSetName(int index, std::string& name) const;
    WORD gsave();
    WORD grestore();
    /// The procedures of the bracket around application data, joined to
    /// the standard set once a job; then the bracket's opening and its
    /// closing, which takes back what the data left saved.
    WORD defineDataBracket();
    WORD openDataBracket();
    WORD closeDataBracket();

    // ---- settings collected from the writer ----
    void setTitle(std::string title);
    void setDeferredMediaSelection(int value);
    void setResolution(SHORT x, SHORT y);
    void setPreRenderingEnhance(int value);
    void setOrientation(BYTE code);
    void setPageSize(SHORT a, SHORT b);
    void setCustomSizeOrientation(int value) { fCustomSizeOrientation = value; }
    void setMediaType(std::string name);
    void setManualFeed(int value);
    void setMediaPosition(SHORT position);
    void setOutputBin(SHORT bin, SHORT kind);
    void setNumCopies(SHORT copies);
    void setCollate(int value);
    void setDuplex(SHORT mode);
    void setTumbleOverride() { fTumbleOverride = 1; }
    void setPostRenderingEnhance(SHORT value);
    void setSaverix(SHORT value);
    void setExtendedPrintArea(int value);
    void setErrorHandler(int value);
    void setRenderingSetup(int request);
    void setScreenFrequency(WORD tenths) { fScreenFrequency = tenths; }
    void setScreenAngle(WORD tenths) { fScreenAngle = tenths; }
    void setMirror(int value) { fMirror = value; }
    void setNegativePrint(int value) { fNegativePrint = value; }
    void setBinaryProtocol(int value) { fBinaryProtocol = value; }
    void setAscii85(int value) { fAscii85 = value; }
    void setProcessColorModel(int value) { fProcessColorModel = value; }
    void setColorControlFragments(const std::array<std::string, 6>& fragments);
    void setSetupFragment1(std::string text);
    void setSetupFragment2(std::string text);

    // ---- numbers and text ----
    WORD writeInt(LONG value);
    WORD writeShort(SHORT value);
    WORD writeUShort(WORD value);
    WORD writeOperand(LONG value);
    /// Each point's x and y, eight points a line, and the line's end after
    /// the last.
    WORD writePointList(const GPoint* points, size_t count);
    /// "-" or a blank, the value with four decimals rounded to nearest (the
    /// decimals left out when zero), a blank.
    WORD writeReal(real value);
    /// The shortest form: no sign for positive values, no whole part when
    /// zero, four rounded decimals when any; magnitudes from 32768 on are
    /// refused.
    WORD writeRealOperand(real value);
    WORD writeHexRun(const BYTE* data, size_t length);
    WORD writeHexString16(const WORD* values, size_t count);
    WORD writeHexString(const BYTE* data, size_t length);
    WORD writePassThrough(const BYTE* data, size_t length);

    // ---- data blocks ----
    void setDataLength(LONG length) { fDataLength = length; }
    WORD beginData(DataKind kind, int withDelimiter);
    WORD writeData(const BYTE* data, size_t length);
    /// `kind` 1 closes a run-length block, whose binary form ends in 0x80.
    WORD endData(int kind, int withDelimiter);
    /// The encoding the next data block uses.
    DataKind dataKind() const;

    // ---- operators ----
    WORD arc(const GRect& box, GPoint start, GPoint end, int direction);
    WORD chord(const GRect& box, GPoint start, GPoint end);
    WORD pie(const GRect& box, GPoint start, GPoint end);
    WORD ellipse(const GRect& box);
    WORD rectangle(LONG left, LONG top, LONG right, LONG bottom, int paint);
    WORD roundRectangle(const GRect& box, LONG cornerWidth, LONG cornerHeight);
    WORD newPath();
    WORD paint();
    WORD closePath();
    WORD moveTo(LONG x, LONG y);
    WORD lines(LONG count);
    /// A new path of one line segment, painted.
    WORD segment(GPoint from, GPoint to);
    WORD curves(LONG count);
    WORD scanline(LONG y, LONG firstX, LONG runCount);
    WORD beginScanlineBlock();
    WORD endScanlineBlock();
    WORD brushGrey(BYTE grey);
    WORD brushRGB(BYTE r, BYTE g, BYTE b);
    WORD brushPattern();
    WORD nullBrush();
    WORD penGrey(BYTE grey);
    WORD penRGB(BYTE r, BYTE g, BYTE b);
    WORD penPattern(LONG kind);
    WORD nullPen();
    WORD lineWidth(LONG width);
    WORD dash(const SHORT* values, size_t count);
    WORD solidDash();
    WORD lineCap(LONG cap);
    WORD lineJoin(LONG join);
    WORD miterLimit(LONG limit);
    WORD fillRule(LONG rule);
    WORD clipRule(LONG rule);
    WORD clipRectangle(LONG left, LONG top, LONG right, LONG bottom, LONG rule);
    WORD clipPath(LONG rule);
    WORD initClip();
    WORD colorSpace(LONG space);
    WORD palette(LONG value, LONG depth, const BYTE* bytes, size_t length);
    WORD beginImage(LONG mapping, LONG depth, LONG width, LONG height, LONG destWidth, LONG destHeight);
    WORD beginPatternImage(LONG mapping, LONG depth, LONG width, LONG height, LONG destWidth, LONG destHeight,
                           LONG transparent);
    WORD imageBlock(LONG firstRow, LONG rowCount, LONG compression);
    WORD imageBand(LONG firstRow, LONG rowCount, LONG compression);
    WORD endImage();
    WORD endBandedImage();
    WORD rop(LONG code);
    WORD transparency(LONG mode);
    WORD translate(SHORT x, SHORT y);
    WORD rotate(real degrees);
    WORD scale(real sx, real sy);
    /// The page's default space, or inside a form's file the space the
    /// file started in, set whole; then turned to the page's orientation
    /// and scaled to device pixels with y growing down the page.
    WORD pageTransform(bool inForm);
    /// The page's default space, set whole.
    WORD defaultSpace();
    /// Keeps the space a form's file starts in, where the form is placed:
    /// written first into the file.
    WORD keepFormSpace();
    /// The space kept by `keepFormSpace`, set whole.
    WORD formSpace();
    WORD endPage();
    /// `codes16` (code mode 2) or `codes8`, one of them non-empty; the
    /// advances, when given, hold one value per character.
    WORD showText(std::span<const BYTE> codes8, std::span<const WORD> codes16, std::span<const SHORT> xAdvances,
                  std::span<const SHORT> yAdvances, DWORD lastOperand);
    WORD defineType3Font(std::string_view name, real p, real q, real r, real s, real t, real u);
    WORD beginGlyph(std::string_view name, LONG glyphNumber, LONG index);
    WORD insertGlyph(std::string_view name, LONG glyphId, DWORD code);

    // ---- what the writer reads ----
    /// Bit n set once procedure set n went out as a resource in this job.
    int procSetsWritten() const { return static_cast<int>(fProcSetsWritten); }
    /// What a form's file holds is not the job's: the writer puts the mask
    /// back as it was before the form.
    void setProcSetsWritten(int mask) { fProcSetsWritten = static_cast<DWORD>(mask); }

private:
    template <class T>
    struct Entry {
        int changed = 0;
        T value{};
    };
    template <class T>
    void mark(Entry<T>& entry, T value);
    /// The operands and name of one operator, made where they go.
    class Words;

    WORD putByte(BYTE byte);
    WORD put(std::string_view text);
    WORD formatError();
    WORD writeOperator(std::string_view name);
    WORD writeMarker(LONG value, std::string_view marker);
    WORD writeBox(const GRect& box);
    WORD writePoints(GPoint start, GPoint end);
    WORD writeTbcp(const BYTE* data, size_t length);
    WORD writeAscii85(const BYTE* data, size_t length);
    WORD writeAscii85Group(DWORD value, int digits);
    WORD writeImageHeader(LONG firstRow, LONG rowCount, LONG compression, std::string_view name, bool ownLine);
    WORD writeLevelCheck();
    WORD writePageDeviceBlock();
    WORD writeRenderingSetup();
    WORD writeResource(int index, bool again);
    WORD writeGuardedCode(std::string_view code);
    std::string duplexText() const;
    bool landscape() const { return fOrientation == 1 || fOrientation == 3; }

    GPSOutputSink* fSink;  // borrowed: the writer that owns the emitter
    std::vector<BYTE> fBuffer;
    size_t fFill = 0;

    DWORD fProcSetsWritten = 0;
    DWORD fProcSetsOpen = 0;
    std::array<int, 3> fOpenStack{};
    int fOpenDepth = 0;
    LONG fDataLength = 0;
    int fRenderingRequested = 0;
    WORD fScreenFrequency = 1060;
    WORD fScreenAngle = 450;
    int fRenderingRequest = 0;
    int fMirror = 0;
    int fNegativePrint = 0;
    int fBinaryProtocol = 0;
    int fAscii85 = 0;
    int fColorControlSet = 0;
    std::array<std::string, 6> fColorControl;
    int fSetup1Set = 0;
    std::string fSetup1;
    int fSetup2Set = 0;
    std::string fSetup2;
    int fProcessColorModel = 0;
    int fPageCount = 0;
    int fHexColumn = 0;
    std::string fTitle;
    BYTE fOrientation = 0;
    int fPageDeviceChanged = 0;
    Entry<int> fDeferredMediaSelection;
    Entry<std::array<SHORT, 2>> fResolution;
    Entry<int> fPreRenderingEnhance;
    int fPageSizeChanged = 0;
    std::array<SHORT, 2> fPageSize{};
    std::array<SHORT, 2> fLargestPage{};  // the bounding box of the pages so far
    Entry<std::string> fMediaType;
    Entry<int> fManualFeed;
    int fCustomSizeOrientation = 0;
    Entry<SHORT> fMediaPosition;
    Entry<std::array<SHORT, 2>> fOutputBin;
    Entry<SHORT> fNumCopies;
    Entry<int> fCollate;
    Entry<SHORT> fDuplex;
    int fTumbleOverride = 0;
    Entry<SHORT> fPostRenderingEnhance;
    Entry<SHORT> fSaverix;
    int fLevelCheckPending = 0;
    int fErrorHandler = 0;
    Entry<int> fExtendedPrintArea;
    int fInDataBlock = 0;
    int fAscii85Pending = 0;
    DWORD fAscii85Carry = 0;
    int fAscii85Line = 0;
};
