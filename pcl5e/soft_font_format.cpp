#include "pcl5e/soft_font_format.h"

#include <algorithm>

namespace softfont {

namespace {

constexpr DWORD kGdirTag = 0x67646972;
// The character download command carries at most this many bytes.
constexpr size_t kLongestBlock = 32767;
constexpr BYTE kTrueTypeFormat = 15;

DWORD padded(size_t length) {
    return static_cast<DWORD>((length + 3) & ~size_t{3});
}

DWORD tableChecksum(const std::vector<BYTE>& data) {
    DWORD sum = 0;
    for (size_t at = 0; at < data.size(); at += 4) {
        DWORD word = 0;
        for (size_t i = 0; i < 4; ++i)
            word = word << 8 | (at + i < data.size() ? data[at + i] : 0);
        sum += word;
    }
    return sum;
}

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

}  // namespace

WORD wordAt(std::span<const BYTE> data, size_t at) {
    if (at > data.size() || data.size() - at < 2)
        return 0;
    return static_cast<WORD>(data[at] << 8 | data[at + 1]);
}

void Bytes::word(WORD value) {
    byte(static_cast<BYTE>(value >> 8));
    byte(static_cast<BYTE>(value));
}

void Bytes::dword(DWORD value) {
    word(static_cast<WORD>(value >> 16));
    word(static_cast<WORD>(value));
}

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
    for (size_t i = 64; i < fBytes.size(); ++i)
        sum = static_cast<BYTE>(sum + fBytes[i]);
    byte(static_cast<BYTE>(-sum));
}

void Bytes::putWordAt(size_t at, WORD value) {
    fBytes.at(at) = static_cast<BYTE>(value >> 8);
    fBytes.at(at + 1) = static_cast<BYTE>(value);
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

DWORD globalTrueTypeDataSize(const std::vector<GlobalTable>& tables) {
    DWORD size = 12 + 16 * static_cast<DWORD>(tables.size());
    for (const GlobalTable& table : tables)
        size += padded(table.data.size());
    return size;
}

std::vector<BYTE> globalTrueTypeData(const std::vector<GlobalTable>& tables) {
    const WORD count = static_cast<WORD>(tables.size());
    WORD selector = 0;
    while (count >> (selector + 1))
        ++selector;
    const WORD searchRange = count ? static_cast<WORD>(16u << selector) : 0;
    Bytes out;
    out.dword(0x00010000);
    out.word(count);
    out.word(searchRange);
    out.word(selector);
    out.word(static_cast<WORD>(16 * count - searchRange));
    DWORD offset = 12 + 16 * DWORD{count};
    for (const GlobalTable& table : tables) {
        out.dword(table.tag);
        if (table.tag == kGdirTag) {
            out.dword(0), out.dword(0), out.dword(0);
            continue;
        }
        out.dword(tableChecksum(table.data));
        out.dword(offset);
        out.dword(static_cast<DWORD>(table.data.size()));
        offset += padded(table.data.size());
    }
    for (const GlobalTable& table : tables) {
        out.bytes(table.data);
        out.zeros(padded(table.data.size()) - table.data.size());
    }
    return std::move(out.vector());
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
    Bytes first;
    first.bytes(std::initializer_list<BYTE>{4, 0, 14, 1, 0, 0});
    first.word(static_cast<WORD>(left));
    first.word(static_cast<WORD>(top));
    first.word(static_cast<WORD>(width));
    first.word(static_cast<WORD>(height));
    first.word(static_cast<WORD>(4 * width));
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

std::vector<WORD> componentGlyphs(std::span<const BYTE> data) {
    std::vector<WORD> glyphs;
    if (data.size() < 10 || !(data[0] & 0x80))
        return glyphs;
    constexpr WORD kWordArguments = 1, kScale = 8, kMore = 0x20, kXYScale = 0x40, kTwoByTwo = 0x80;
    size_t at = 10;
    for (;;) {
        if (data.size() - at < 4)
            break;
        const WORD flags = wordAt(data, at);
        glyphs.push_back(wordAt(data, at + 2));
        at += 4 + ((flags & kWordArguments) ? 4 : 2);
        at += (flags & kTwoByTwo) ? 8 : (flags & kXYScale) ? 4 : (flags & kScale) ? 2 : 0;
        if (!(flags & kMore) || at > data.size())
            break;
    }
    return glyphs;
}

WORD spaceGlyph(std::span<const BYTE> cmap) {
    std::span<const BYTE> table = cmapSubtable(cmap, 3, 1);
    if (table.empty())
        table = cmapSubtable(cmap, 1, 0);
    return table.empty() ? 0 : glyphIn(table, 32);
}

WORD advanceWidth(std::span<const BYTE> hhea, std::span<const BYTE> hmtx, WORD glyph) {
    const WORD metrics = wordAt(hhea, 34);
    if (metrics == 0)
        return 0;
    const size_t index = std::min<size_t>(glyph, metrics - 1u);
    return wordAt(hmtx, 4 * index);
}

}  // namespace softfont
