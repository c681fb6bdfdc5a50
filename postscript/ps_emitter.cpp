// The emitter's buffer and the settings it collects from the writer.
#include "postscript/ps_emitter.h"

#include "postscript/ps_output_sink.h"

#include <algorithm>
#include <cstring>

// The buffer gets its full size once; fFill alone tells how much of it is in use.
GPSEmitter::GPSEmitter(GPSOutputSink* sink) : fSink(sink), fBuffer(kBufferSize) {}

void GPSEmitter::reset() {
    fFill = 0;
    fProcSetsWritten = 0;
    fProcSetsOpen = 0;
    fOpenDepth = 0;
    fPageDeviceChanged = 0;
    // Lowering just the flags leaves the stored values in place, but they count as unchanged until
    // a setter marks them again.
    for (int* changed : {&fDeferredMediaSelection.changed, &fResolution.changed, &fPreRenderingEnhance.changed,
                         &fPageSizeChanged, &fMediaType.changed, &fManualFeed.changed, &fMediaPosition.changed,
                         &fOutputBin.changed, &fNumCopies.changed, &fCollate.changed, &fDuplex.changed,
                         &fPostRenderingEnhance.changed, &fSaverix.changed, &fExtendedPrintArea.changed})
        *changed = 0;
    fMirror = fNegativePrint = fBinaryProtocol = fAscii85 = 0;
    fRenderingRequested = fRenderingRequest = 0;
    // Both screen values are in tenths: 106.0 and 45.0, the same as the member initializers.
    fScreenFrequency = 1060;
    fScreenAngle = 450;
    fColorControlSet = 0;
    fProcessColorModel = 0;
    fOrientation = 0;
    // With the size zeroed, the new job's first nonzero page size differs from the stored one and
    // is marked as changed, even if it equals the last job's.
    fPageSize = {};
    fLargestPage = {};
    fLevelCheckPending = 0;
    fHexColumn = 0;
    fInDataBlock = fAscii85Pending = fAscii85Line = 0;
    fAscii85Carry = 0;
    fTitle.clear();
}

// ---- the buffer ----

WORD GPSEmitter::flush() {
    if (!fSink)
        return kNoSink;
    if (fFill > 0) {
        const DWORD length = static_cast<DWORD>(fFill);
        // From here on the next write starts at the front of the buffer, so the sink must have
        // finished with the bytes, or copied them, when its call returns.
        fFill = 0;
        fSink->flushToChannel(fBuffer.data(), length);
    }
    return 0;
}

// Without a sink a full buffer cannot empty: what does not fit is dropped
// and the caller learns it from the status.
WORD GPSEmitter::put(std::string_view text) {
    // Flushing early keeps a text that fits the buffer in one piece: with 8000 bytes filled, a
    // text of 300 exceeds the 192 left, so the 8000 go out first. A text of 10000 is split by the
    // loop into 8192 and 1808.
    if (text.size() > fBuffer.size() - fFill)
        if (const WORD status = flush())
            return status;
    while (!text.empty()) {
        if (fFill == fBuffer.size())
            if (const WORD status = flush())
                return status;
        // At least one byte is copied in each round, because a full buffer was flushed just
        // before; the loop therefore ends.
        const size_t n = std::min(text.size(), fBuffer.size() - fFill);
        std::memcpy(fBuffer.data() + fFill, text.data(), n);
        fFill += n;
        text.remove_prefix(n);
    }
    return 0;
}

WORD GPSEmitter::putByte(BYTE byte) {
    if (fFill == fBuffer.size())
        if (const WORD status = flush())
            return status;
    fBuffer[fFill++] = byte;
    return 0;
}

WORD GPSEmitter::writeText(std::string_view text) {
    return put(text);
}

// The view carries an explicit length, so zero bytes in the data pass through.
WORD GPSEmitter::writeBytes(const BYTE* data, size_t length) {
    return put(std::string_view(reinterpret_cast<const char*>(data), length));
}

// ---- settings ----

template <class T>
void GPSEmitter::mark(Entry<T>& entry, T value) {
    entry.value = std::move(value);
    entry.changed = 1;
    fPageDeviceChanged = 1;
}

void GPSEmitter::setTitle(std::string title) {
    fTitle = std::move(title);
}

void GPSEmitter::setDeferredMediaSelection(int value) {
    mark(fDeferredMediaSelection, value);
}

void GPSEmitter::setResolution(SHORT x, SHORT y) {
    mark(fResolution, std::array<SHORT, 2>{x, y});
}

void GPSEmitter::setPreRenderingEnhance(int value) {
    mark(fPreRenderingEnhance, value);
}

// The stored page size is not turned here. Since setPageSize orders the sides by the orientation
// in force when it is called, the orientation has to be set first.
void GPSEmitter::setOrientation(BYTE code) {
    if (code == fOrientation)
        return;
    fOrientation = code;
    fPageSizeChanged = 1;
    fPageDeviceChanged = 1;
}

// Portrait pages (and sizes whose orientation is their own) go smaller side
// first; landscape pages larger side first.
void GPSEmitter::setPageSize(SHORT a, SHORT b) {
    // With orientation 1 and no custom-size flag, 612 by 792 is stored as 792, 612; with
    // orientation 0, or with the flag set, as 612, 792.
    const bool largerFirst = !fCustomSizeOrientation && landscape();
    const std::array<SHORT, 2> pair =
        largerFirst ? std::array<SHORT, 2>{std::max(a, b), std::min(a, b)}
                    : std::array<SHORT, 2>{std::min(a, b), std::max(a, b)};
    if (pair == fPageSize)
        return;
    fPageSize = pair;
    fPageSizeChanged = 1;
    fPageDeviceChanged = 1;
}

void GPSEmitter::setMediaType(std::string name) {
    mark(fMediaType, std::move(name));
}

void GPSEmitter::setManualFeed(int value) {
    mark(fManualFeed, value);
}

// 254 and 255 mean "no particular position": kept, never sent.
void GPSEmitter::setMediaPosition(SHORT position) {
    fMediaPosition.value = position;
    if (position != 254 && position != 255) {
        fMediaPosition.changed = 1;
        fPageDeviceChanged = 1;
    }
}

void GPSEmitter::setOutputBin(SHORT bin, SHORT kind) {
    mark(fOutputBin, std::array<SHORT, 2>{bin, kind});
}

void GPSEmitter::setNumCopies(SHORT copies) {
    // A count of zero or less is ignored, and the earlier count stays.
    if (copies > 0)
        mark(fNumCopies, copies);
}

void GPSEmitter::setCollate(int value) {
    mark(fCollate, value);
}

void GPSEmitter::setDuplex(SHORT mode) {
    mark(fDuplex, mode);
}

void GPSEmitter::setPostRenderingEnhance(SHORT value) {
    mark(fPostRenderingEnhance, value);
}

void GPSEmitter::setSaverix(SHORT value) {
    mark(fSaverix, value);
}

void GPSEmitter::setExtendedPrintArea(int value) {
    mark(fExtendedPrintArea, value);
}

// Raises the pending level check for a value of 0 as well. A reset withdraws the pending check but
// keeps the value.
void GPSEmitter::setErrorHandler(int value) {
    fErrorHandler = value;
    fLevelCheckPending = 1;
    fPageDeviceChanged = 1;
}

// Kept apart from the page-device settings: the shared changed flag is not raised. A reset
// withdraws the request, so it has to be made again for each job.
void GPSEmitter::setRenderingSetup(int request) {
    fRenderingRequested = 1;
    fRenderingRequest = request;
}

// A reset lowers the flag though the strings remain, so the fragments must be given again for the
// next job.
void GPSEmitter::setColorControlFragments(const std::array<std::string, 6>& fragments) {
    fColorControl = fragments;
    fColorControlSet = 1;
}

// Unlike the colour control fragments, this one and the second setup fragment keep their flags
// through a reset and so carry over to later jobs.
void GPSEmitter::setSetupFragment1(std::string text) {
    fSetup1 = std::move(text);
    fSetup1Set = 1;
}

void GPSEmitter::setSetupFragment2(std::string text) {
    fSetup2 = std::move(text);
    fSetup2Set = 1;
}
