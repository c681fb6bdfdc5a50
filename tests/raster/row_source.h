// A first stage for tests: hands out given rows, each with its repeat count
// (numbered as the destination rows they cover), over a rectangle of the
// given width and height.
#pragma once

#include "graphics/geometry.h"
#include "raster/raster_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

class RowSource : public GRasterStage {
public:
    RowSource(std::vector<std::vector<BYTE>> rows, SHORT width, BYTE bitsPerPixel,
              std::vector<BYTE> repeats = {})
        : fRows(std::move(rows)), fRepeats(std::move(repeats)), fWidth(width), fBitsPerPixel(bitsPerPixel) {}

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override {
        repeat = fNext < fRepeats.size() ? fRepeats[fNext] : 1;
        covered = 1;
        rowNumber = fNumber;
        byteCount = 0;
        if (fNext >= fRows.size())
            return 0;
        fNumber = static_cast<WORD>(fNumber + repeat);
        const std::vector<BYTE>& row = fRows[fNext++];
        std::memcpy(buffer, row.data(), row.size());
        byteCount = static_cast<DWORD>(row.size());
        return 0;
    }
    void skipRows(WORD count) override {
        fNext = std::min(fNext + count, fRows.size());
        fNumber = static_cast<WORD>(fNumber + count);
    }
    DWORD rowBytes() const override {
        size_t longest = 0;
        for (const auto& row : fRows)
            longest = std::max(longest, row.size());
        return static_cast<DWORD>(longest);
    }
    void bounds(GRect& out) const override { out = GRect{0, 0, fWidth, static_cast<SHORT>(fRows.size())}; }
    BYTE bitsPerPixel() const override { return fBitsPerPixel; }

private:
    std::vector<std::vector<BYTE>> fRows;
    std::vector<BYTE> fRepeats;
    size_t fNext = 0;
    WORD fNumber = 0;  // rows so far counted with their repeats
    SHORT fWidth;
    BYTE fBitsPerPixel;
};

struct EncodedRow {
    std::vector<BYTE> bytes;
    BYTE repeat;
    WORD covered;
};

/// Binds `encoder` to `source`, initialises it and reads as many rows as
/// the source holds (a delta row of 0 bytes is an unchanged row, not the end).
inline std::vector<EncodedRow> encodeAll(GRasterStage& encoder, GRasterStage& source) {
    encoder.setSource(&source);
    std::vector<EncodedRow> out;
    if (!encoder.init())
        return out;
    GRect rect;
    source.bounds(rect);
    std::vector<BYTE> buffer(encoder.rowBytes() + 1);
    for (SHORT row = 0; row < rect.bottom; ++row) {
        WORD rowNumber = 0;
        DWORD count = 0;
        BYTE repeat = 1;
        WORD covered = 1;
        encoder.readRow(buffer.data(), rowNumber, count, repeat, covered);
        EXPECT_LE(count, encoder.rowBytes()) << "row " << row;
        out.push_back({std::vector<BYTE>(buffer.begin(), buffer.begin() + count), repeat, covered});
    }
    return out;
}
