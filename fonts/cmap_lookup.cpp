// The two `cmap` subtable formats the reader maps through. Both read every
// value through a cursor bounded by the end of `cmap`, so a subtable whose
// counts or offsets point outside the table answers 0 instead of reading
// beyond it.
#include "fonts/tt_font_file_reader.h"

#include "framework/services/byte_cursor.h"

namespace {

// Format 4: segCountX2 at byte 6, endCode from byte 14.
constexpr size_t kSegCountX2At = 6;
constexpr size_t kEndCodesAt = 14;
// Format 2: the 256 sub-header keys from byte 6, the sub-headers after them.
constexpr size_t kSubHeaderKeysAt = 6;
constexpr size_t kSubHeadersAt = kSubHeaderKeysAt + 512;
// Segments from which the format 4 search bisects before it scans.
constexpr WORD kBisectFrom = 8;

WORD be16At(const GByteCursor& table, size_t offset, bool& ok) {
    GByteCursor at = table.slice(offset, 2);
    const WORD value = at.be16();
    ok = ok && at.ok();
    return value;
}

/// The first segment from `start` whose endCode is at least `code`, or
/// `segCount` when none is (or an endCode cannot be read).
WORD scanSegments(const GByteCursor& subtable, WORD start, WORD segCount, WORD code) {
    GByteCursor ends = subtable.slice(kEndCodesAt + 2 * size_t{start}, 2 * (size_t{segCount} - start));
    for (WORD i = start; i < segCount; ++i) {
        const WORD end = ends.be16();
        if (!ends.ok())
            return segCount;
        if (end >= code)
            return i;
    }
    return segCount;
}

/// Narrows the start of the scan by halving steps from the largest power
/// of two not above `segCount`, passing over segments that end below the
/// code.
WORD bisectSegments(const GByteCursor& subtable, WORD segCount, WORD code) {
    WORD step = 1;
    while (step * 2u <= segCount)
        step = static_cast<WORD>(step * 2);
    WORD start = 0;
    bool ok = true;
    if (be16At(subtable, kEndCodesAt + 2 * (size_t{step} - 1), ok) < code)
        start = static_cast<WORD>(segCount - step);
    for (step /= 2; step > 0 && ok; step /= 2)
        if (be16At(subtable, kEndCodesAt + 2 * (size_t{start} + step - 1), ok) < code)
            start = static_cast<WORD>(start + step);
    return ok ? start : 0;
}

}  // namespace

WORD GTTFontFileReader::lookupFormat4(const GByteCursor& subtable, WORD code) {
    bool ok = true;
    const WORD segCountX2 = be16At(subtable, kSegCountX2At, ok);
    const WORD segCount = segCountX2 / 2;
    if (!ok || segCount == 0)
        return 0;
    const WORD start = segCount >= kBisectFrom ? bisectSegments(subtable, segCount, code) : WORD{0};
    const WORD i = scanSegments(subtable, start, segCount, code);
    if (i >= segCount)
        return 0;
    const size_t startCodes = kEndCodesAt + size_t{segCountX2} + 2;
    const size_t idDeltas = startCodes + segCountX2;
    const size_t idRangeOffsets = idDeltas + segCountX2;
    const WORD startCode = be16At(subtable, startCodes + 2 * size_t{i}, ok);
    const WORD idDelta = be16At(subtable, idDeltas + 2 * size_t{i}, ok);
    const size_t rangeOffsetAt = idRangeOffsets + 2 * size_t{i};
    const WORD idRangeOffset = be16At(subtable, rangeOffsetAt, ok);
    if (!ok || startCode > code)
        return 0;
    if (idRangeOffset == 0)
        return static_cast<WORD>(code + idDelta);
    const WORD value = be16At(subtable, rangeOffsetAt + idRangeOffset + 2 * size_t(code - startCode), ok);
    return ok && value != 0 ? static_cast<WORD>(value + idDelta) : WORD{0};
}

WORD GTTFontFileReader::lookupFormat2(const GByteCursor& subtable, WORD code) {
    bool ok = true;
    const WORD key = be16At(subtable, kSubHeaderKeysAt + 2 * size_t(code >> 8), ok);
    const WORD byte = (key != 0 || code < 0x100) ? (code & 0xFF) : (code >> 8);
    const size_t subHeader = kSubHeadersAt + key;
    const WORD firstCode = be16At(subtable, subHeader, ok);
    const WORD entryCount = be16At(subtable, subHeader + 2, ok);
    const WORD idDelta = be16At(subtable, subHeader + 4, ok);
    const WORD idRangeOffset = be16At(subtable, subHeader + 6, ok);
    const WORD index = static_cast<WORD>(byte - firstCode);
    if (!ok || index >= entryCount)
        return 0;
    const WORD value = be16At(subtable, subHeader + 6 + size_t{idRangeOffset} + 2 * size_t{index}, ok);
    return ok && value != 0 ? static_cast<WORD>(value + idDelta) : WORD{0};
}
