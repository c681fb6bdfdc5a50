#include "platform/gdi/run_length_bits.h"

namespace {

class RunLengthReader {
public:
    RunLengthReader(std::span<const BYTE> bits, bool fourBit, LONG width, LONG height)
        : fBits(bits), fFourBit(fourBit), fWidth(static_cast<size_t>(width)), fHeight(static_cast<size_t>(height)),
          fPixels(fWidth * fHeight) {}

    bool run() {
        while (fAt + 2 <= fBits.size()) {
            const BYTE count = fBits[fAt];
            const BYTE value = fBits[fAt + 1];
            fAt += 2;
            if (count > 0) {
                if (!repeat(count, value))
                    return false;
                continue;
            }
            switch (value) {
            case 0: newRow(); break;
            case 1: return true;
            case 2:
                if (!move())
                    return false;
                break;
            default:
                if (!literal(value))
                    return false;
            }
        }
        return false;
    }

    std::vector<BYTE> take() { return std::move(fPixels); }

private:
    /// Room for `count` more pixels in the current row.
    bool fits(size_t count) const { return fRow < fHeight && fColumn + count <= fWidth; }

    BYTE pixel(BYTE packed, size_t index) const {
        if (!fFourBit)
            return packed;
        return static_cast<BYTE>(index % 2 ? packed & 0x0F : packed >> 4);
    }

    bool repeat(size_t count, BYTE value) {
        if (!fits(count))
            return false;
        for (size_t i = 0; i < count; ++i)
            fPixels[fRow * fWidth + fColumn++] = pixel(value, i);
        return true;
    }

    void newRow() {
        ++fRow;
        fColumn = 0;
    }

    bool move() {
        if (fAt + 2 > fBits.size())
            return false;
        fColumn += fBits[fAt];
        fRow += fBits[fAt + 1];
        fAt += 2;
        return fColumn <= fWidth && fRow <= fHeight;
    }

    bool literal(size_t count) {
        const size_t bytes = fFourBit ? (count + 1) / 2 : count;
        if (bytes > fBits.size() - fAt || !fits(count))
            return false;
        for (size_t i = 0; i < count; ++i)
            fPixels[fRow * fWidth + fColumn++] = pixel(fBits[fAt + (fFourBit ? i / 2 : i)], i);
        fAt += bytes + bytes % 2;
        return true;
    }

    std::span<const BYTE> fBits;
    bool fFourBit;
    size_t fWidth;
    size_t fHeight;
    std::vector<BYTE> fPixels;
    size_t fAt = 0;
    size_t fRow = 0;
    size_t fColumn = 0;
};

}  // namespace

std::vector<BYTE> expandRunLengthBits(std::span<const BYTE> bits, bool fourBit, LONG width, LONG height) {
    if (width <= 0 || height <= 0)
        return {};
    RunLengthReader reader(bits, fourBit, width, height);
    return reader.run() ? reader.take() : std::vector<BYTE>{};
}
