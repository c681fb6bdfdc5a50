/*
 * Answers width queries from a table the test fills, and builds a creation record of fixed values.
 * The range query reports a missing code as width 0, while the single-code query fails on it.
 */
#include "tests/fonts/test_fonts.h"

#include <algorithm>

BOOL TestMetrics::widthsOfRange(void*, WORD firstCode, WORD lastCode, std::span<SHORT> widths) {
    // The span must fit the inclusive range exactly: codes 32 to 126 need 95 entries.
    if (!fRangeWorks || widths.size() != static_cast<size_t>(lastCode - firstCode + 1))
        return 0;
    // The DWORD counter can pass a lastCode of 0xFFFF, where a WORD would wrap to 0 and never end
    // the loop.
    for (DWORD c = firstCode; c <= lastCode; ++c)
        widths[c - firstCode] = fWidths.count(static_cast<WORD>(c)) ? fWidths[static_cast<WORD>(c)] : 0;
    return 1;
}

BOOL TestMetrics::widthOf(void*, WORD code, SHORT& width) {
    // Recorded before the lookup, so failed queries are listed too.
    fAsked.push_back(code);
    const auto entry = fWidths.find(code);
    if (entry == fWidths.end())
        return 0;
    width = entry->second;
    return 1;
}

BOOL TestMetrics::underlineMetrics(void*, SHORT cellHeight, SHORT& position, SHORT& thickness) {
    fLastCellHeight = cellHeight;
    position = -5;
    thickness = 3;
    return 1;
}

GFontCreationRecord sampleCreationRecord() {
    GFontCreationRecord record;
    record.platformFont = reinterpret_cast<void*>(0x1234);
    GFontDescriptionRecord& d = record.description;
    d.yResolution = 600;
    d.xResolution = 600;
    d.ascent = 80;
    d.internalLeading = 15;
    d.externalLeading = 3;
    d.weight = 400;
    d.charSet = 4;
    d.widthScale = 1.0f;
    d.heightScale = 1.0f;
    // 100 dots at 600 per inch make 12 points (100 / 600 * 72).
    d.emHeight = 100;
    d.family = 32;
    d.averageCharWidth = 45;
    d.maxCharWidth = 120;
    d.firstChar = 32;
    d.lastChar = 126;
    d.defaultChar = 63;
    d.breakChar = 32;
    d.faceName = "Arial";
    d.unitsPerEm = 2048;
    GFontRenderingRecord& r = record.rendering;
    r.angle = GAngle(12.7f);
    r.glyphAngle = GAngle(12.7f);
    r.baselineAngle = GAngle(12.7f);
    r.renderedWeight = 700;
    r.kindFlags = GFontRenderingRecord::kSendOwnData;
    r.sourceCodeType = 16;
    r.renderMode = 4;
    return record;
}
