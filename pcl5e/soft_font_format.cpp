#include "pcl5e/soft_font_format.h"

#include <algorithm>
#include <limits>

namespace softfont {

namespace {

// The character download command carries at most this many bytes.
constexpr size_t kLongestBlock = 32767;
constexpr BYTE kTrueTypeFormat = 15;

DWORD dwordAt(std::span<const BYTE> data, size_t at) {
    return DWORD{wordAt(data, at)} << 16 | wordAt(data, at + 2);
}

/// The subtable of (platform, encoding), or an empty span.
std::span<const BYTE> cmapSubtable(std::span<const BYTE> cmap, WORD platform, WORD encoding) {
    const WORD count = wordAt(cmap, 2);
    for (size_t i = 0; i < count && 4 + 8 * i + 8 <= cmap.size(); ++i) {
        const size_t entry = 4 + 8 * i;
        if (wordAt(cmap, entry) != platform || wordAt(cmap, entry + 2) != encoding)
            continue;
        const DWORD offset = dwordAt(cmap, entry + 4);
        return offset < cmap.size() ? cmap.subspan(offset) : std::span<const BYTE>();
    }
    return {};
}

WORD glyphInFormat4(std::span<const BYTE> table, WORD code) {
    const size_t segments = wordAt(table, 6) / 2;
    const size_t ends = 14;
    const size_t starts = ends + 2 * segments + 2;
    const size_t deltas = starts + 2 * segments;
    const size_t ranges = deltas + 2 * segments;
    if (ranges + 2 * segments > table.size())
        return 0;
    for (size_t i = 0; i < segments; ++i) {
        if (wordAt(table, ends + 2 * i) < code)
            continue;
        const WORD start = wordAt(table, starts + 2 * i);
        if (start > code)
            return 0;
        const WORD delta = wordAt(table, deltas + 2 * i);
        const WORD rangeOffset = wordAt(table, ranges + 2 * i);
        if (rangeOffset == 0)
            return static_cast<WORD>(code + delta);
        const size_t at = ranges + 2 * i + rangeOffset + 2 * size_t{WORD(code - start)};
        if (at + 2 > table.size())
            return 0;
        const WORD glyph = wordAt(table, at);
        return glyph == 0 ? 0 : static_cast<WORD>(glyph + delta);
    }
    return 0;
}

WORD glyphIn(std::span<const BYTE> table, WORD code) {
    switch (wordAt(table, 0)) {
    case 0:
        return 6 + size_t{code} < table.size() && code < 256 ? table[6 + code] : 0;
    case 4:
        return glyphInFormat4(table, code);
    default:
        return 0;
    }
}

std::vector<BYTE> trueTypeCharacter(WORD glyph, std::span<const BYTE> data) {
    Bytes out;
    out.bytes(std::initializer_list<BYTE>{kTrueTypeFormat, 0x00, 0x02, 0x0F});
    out.word(static_cast<WORD>(data.size() + 4));
    out.word(glyph);
    out.bytes(data);
    BYTE sum = 0;
    for (size_t i = 4; i < out.size(); ++i)
        sum = static_cast<BYTE>(sum + out.vector()[i]);
    out.byte(0);
    out.byte(static_cast<BYTE>(-sum));
    return std::move(out.vector());
}

/// The 16-byte descriptor of a bitmap character; `deltaX` in quarter dots.
Bytes bitmapDescriptor(SHORT left, SHORT top, SHORT width, SHORT height, LONG deltaX) {
    Bytes descriptor;
    descriptor.bytes(std::initializer_list<BYTE>{4, 0, 14, 1, 0, 0});
    descriptor.word(static_cast<WORD>(left));
    descriptor.word(static_cast<WORD>(top));
    descriptor.word(static_cast<WORD>(width));
    descriptor.word(static_cast<WORD>(height));
    descriptor.word(static_cast<WORD>(deltaX));
    return descriptor;
}

}  // namespace

void Bytes::name16(std::string_view name) {
    const size_t length = std::min<size_t>(name.size(), 16);
    bytes(std::span(reinterpret_cast<const BYTE*>(name.data()), length));
    zeros(16 - length);
}

void Bytes::segment(const char (&id)[3], std::span<const BYTE> data, bool longSizes) {
    byte(static_cast<BYTE>(id[0]));
    byte(static_cast<BYTE>(id[1]));
    if (longSizes)
        dword(static_cast<DWORD>(data.size()));
    else
        word(static_cast<WORD>(data.size()));
    bytes(data);
}

void Bytes::finishSegments(bool longSizes) {
    word(0xFFFF);
    if (longSizes)
        dword(0);
    else
        word(0);
    byte(0);
    BYTE sum = 0;
    for (size_t i = 64; i < vector().size(); ++i)
        sum = static_cast<BYTE>(sum + vector()[i]);
    byte(static_cast<BYTE>(-sum));
}

BYTE strokeWeight(WORD weight) {
    switch (weight) {
    case 100: return 251;
    case 200: return 252;
    case 300: return 253;
    case 600: return 1;
    case 700: return 3;
    case 800: return 4;
    case 900: return 5;
    default: return 0;
    }
}

std::vector<std::vector<BYTE>> trueTypeCharacterBlocks(WORD glyph, std::span<const BYTE> data) {
    // The printer joins the continuation blocks' bytes to the first block's,
    // so the data size, the checksum and the glyph data keep their meaning
    // across the cuts.
    const std::vector<BYTE> character = trueTypeCharacter(glyph, data);
    const std::span<const BYTE> bytes(character);
    const std::span<const BYTE> first = bytes.first(std::min(bytes.size(), kLongestBlock));
    std::vector<std::vector<BYTE>> blocks{std::vector<BYTE>(first.begin(), first.end())};
    for (size_t at = first.size(); at < bytes.size();) {
        const size_t piece = std::min(bytes.size() - at, kLongestBlock - 2);
        Bytes next;
        next.byte(kTrueTypeFormat);
        next.byte(1);
        next.bytes(bytes.subspan(at, piece));
        blocks.push_back(std::move(next.vector()));
        at += piece;
    }
    return blocks;
}

std::vector<std::vector<BYTE>> bitmapCharacterBlocks(SHORT left, SHORT top, SHORT width, SHORT height,
                                                      std::span<const BYTE> rows) {
    constexpr size_t kDescriptorSize = 16, kFirstPiece = 16384, kPiece = 16400;
    Bytes first = bitmapDescriptor(left, top, width, height, 4 * LONG{width});
    std::vector<std::vector<BYTE>> blocks;
    if (kDescriptorSize + rows.size() <= kLongestBlock) {
        first.bytes(rows);
        blocks.push_back(std::move(first.vector()));
        return blocks;
    }
    first.bytes(rows.first(kFirstPiece));
    blocks.push_back(std::move(first.vector()));
    for (size_t at = kFirstPiece; at < rows.size();) {
        const size_t piece = std::min(rows.size() - at, kPiece);
        Bytes next;
        next.bytes(std::initializer_list<BYTE>{4, 1});
        next.bytes(rows.subspan(at, piece));
        blocks.push_back(std::move(next.vector()));
        at += piece;
    }
    return blocks;
}

std::vector<BYTE> blankBitmapCharacter(SHORT advance) {
    constexpr LONG kLargestDelta = std::numeric_limits<SHORT>::max();
    Bytes blank = bitmapDescriptor(0, 0, 1, 1, std::clamp<LONG>(4 * LONG{advance}, -kLargestDelta - 1, kLargestDelta));
    blank.byte(0);
    return std::move(blank.vector());
}

WORD spaceGlyph(std::span<const BYTE> cmap) {
    std::span<const BYTE> table = cmapSubtable(cmap, 3, 1);
    if (table.empty())
        table = cmapSubtable(cmap, 1, 0);
    return table.empty() ? 0 : glyphIn(table, 32);
}

}  // namespace softfont
