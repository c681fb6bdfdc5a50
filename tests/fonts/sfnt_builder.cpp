/*
 * Assembles small TrueType files in memory, for tests that need exact control of the bytes. A
 * big-endian byte writer whose calls chain underlies the table functions, each of which returns
 * one table or a piece of one, and buildFont places finished tables behind a directory.
 * basicTables derives a matching set from one glyph list, so that the glyph count, loca format,
 * metrics and character map agree. Checksums and the directory's search fields are written as 0.
 */
#include "tests/fonts/sfnt_builder.h"

#include <algorithm>

namespace sfnt {

Bytes& Bytes::u8(unsigned v) {
    data.push_back(BYTE(v));
    return *this;
}

Bytes& Bytes::u16(unsigned v) {
    // Bits above the low 16 are lost without notice: 0x12345 is written as 23 45.
    return u8(v >> 8).u8(v & 0xFF);
}

Bytes& Bytes::u32(DWORD v) {
    return u16(v >> 16).u16(v & 0xFFFF);
}

Bytes& Bytes::append(const std::vector<BYTE>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
}

Bytes& Bytes::zeros(size_t count) {
    data.insert(data.end(), count, 0);
    return *this;
}

// Each tag must have exactly four characters, or the records after it shift. The map iterates in
// tag order, which gives the sorted directory the format asks for, and both loops rely on that
// same order to keep offsets and data in step.
std::vector<BYTE> buildFont(const std::map<std::string, std::vector<BYTE>>& tables) {
    Bytes file;
    const unsigned count = unsigned(tables.size());
    file.u32(0x00010000).u16(count).u16(0).u16(0).u16(0);
    // Data starts after the 12-byte header and one 16-byte record per table, so with two tables
    // the first lies at 44.
    DWORD offset = 12 + 16 * count;
    for (const auto& [tag, bytes] : tables) {
        for (char c : tag)
            file.u8(BYTE(c));
        file.u32(0).u32(offset).u32(DWORD(bytes.size()));
        // Rounds up to a multiple of 4, so a 5-byte table takes 8 bytes; the record above keeps
        // the true length of 5, and the loop below must pad by the same rule.
        offset += DWORD((bytes.size() + 3) & ~size_t{3});
    }
    for (const auto& [tag, bytes] : tables)
        file.append(bytes).zeros(((bytes.size() + 3) & ~size_t{3}) - bytes.size());
    return file.data;
}

std::vector<BYTE> head(unsigned locaFormat) {
    Bytes t;
    // The 16 zeros fill the two 8-byte dates, which puts the bounding box at byte 36 and the loca
    // format at byte 50.
    t.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(2048).zeros(16);
    t.u16(0xFF9C).u16(0xFF38).u16(1000).u16(1800);  // bounding box -100, -200, 1000, 1800
    t.u16(0).u16(8).u16(2).u16(locaFormat).u16(0);
    return t.data;
}

std::vector<BYTE> maxp(unsigned numGlyphs) {
    Bytes t;
    t.u32(0x00010000).u16(numGlyphs).zeros(26);
    return t.data;
}

std::vector<BYTE> hhea(unsigned numberOfHMetrics) {
    Bytes t;
    t.u32(0x00010000).u16(1800).u16(0xFF38).u16(0).zeros(24).u16(numberOfHMetrics);
    return t.data;
}

// Glyphs past the long metrics have only a bearing and share the last advance. Negative bearings
// are stored in two's complement, so -3 becomes 0xFFFD.
std::vector<BYTE> hmtx(const std::vector<std::pair<unsigned, int>>& longMetrics, const std::vector<int>& bearings) {
    Bytes t;
    for (auto [advance, bearing] : longMetrics)
        t.u16(advance).u16(unsigned(bearing) & 0xFFFF);
    for (int bearing : bearings)
        t.u16(unsigned(bearing) & 0xFFFF);
    return t.data;
}

std::vector<BYTE> os2(unsigned firstChar, unsigned lastChar, size_t length) {
    Bytes t;
    t.u16(0).zeros(62).u16(firstChar).u16(lastChar).u16(1800).u16(0xFF38).zeros(6);
    // The fields above make 78 bytes; a longer length pads with zeros and a shorter one cuts the
    // table off, even in the middle of a field.
    t.data.resize(length, 0);
    return t.data;
}

std::vector<BYTE> format4(std::vector<Segment> segments) {
    // Format 4 must end with a segment for 0xFFFF; its delta of 1 wraps 0xFFFF to glyph 0. The
    // segments given have to be in ascending order already, as nothing sorts them.
    if (segments.empty() || segments.back().end != 0xFFFF)
        segments.push_back({0xFFFF, 0xFFFF, 1, {}});
    const unsigned segCount = unsigned(segments.size());
    unsigned searchRange = 1;
    unsigned entrySelector = 0;
    // Finds the largest power of two not above the segment count: 5 segments give 4 with selector
    // 2, and the header then carries 10, 8, 2 and 2.
    while (searchRange * 2 <= segCount) {
        searchRange *= 2;
        ++entrySelector;
    }
    Bytes glyphArray;
    std::vector<unsigned> rangeOffsets;
    for (unsigned i = 0; i < segCount; ++i) {
        if (segments[i].glyphs.empty()) {
            rangeOffsets.push_back(0);
            continue;
        }
        // A range offset counts bytes from its own word: over the remaining offset words, then
        // into the glyph array. With 3 segments, segment 1 and an empty array give 4. A 0 instead
        // means that the delta alone maps the code.
        rangeOffsets.push_back(2 * (segCount - i) + unsigned(glyphArray.size()));
        for (unsigned glyph : segments[i].glyphs)
            glyphArray.u16(glyph);
    }
    Bytes t;
    // The 16 covers the 14-byte header and the padding word between the end and start arrays; each
    // segment adds one word to four arrays, so 3 segments without glyphs make 40 bytes.
    t.u16(4).u16(unsigned(16 + 8 * segCount + glyphArray.size())).u16(0);
    t.u16(2 * segCount).u16(2 * searchRange).u16(entrySelector).u16(2 * (segCount - searchRange));
    for (const Segment& s : segments)
        t.u16(s.end);
    t.u16(0);
    for (const Segment& s : segments)
        t.u16(s.start);
    for (const Segment& s : segments)
        t.u16(unsigned(s.delta) & 0xFFFF);
    for (unsigned offset : rangeOffsets)
        t.u16(offset);
    t.append(glyphArray.data);
    return t.data;
}

std::vector<BYTE> format2(unsigned first, const std::vector<unsigned>& singles, unsigned lead, unsigned trailFirst,
                          const std::vector<unsigned>& doubles) {
    // The 6-byte header and 256 two-byte keys come to 518; two 8-byte subheaders then put the
    // glyph array at 534.
    constexpr unsigned kSubHeaders = 518;
    constexpr unsigned kGlyphArray = kSubHeaders + 16;
    Bytes t;
    t.u16(2).u16(unsigned(kGlyphArray + 2 * (singles.size() + doubles.size()))).u16(0);
    // A key is the subheader's index times 8, so the lead byte selects the second subheader and
    // other bytes the first, which serves single-byte codes.
    for (unsigned byte = 0; byte < 256; ++byte)
        t.u16(byte == lead ? 8 : 0);
    t.u16(first).u16(unsigned(singles.size())).u16(0).u16(kGlyphArray - (kSubHeaders + 6));
    t.u16(trailFirst).u16(unsigned(doubles.size())).u16(0);
    // Counted from this word, at byte 532, to the first double-byte glyph: with 3 singles that is
    // 534 + 6 - 532 = 8.
    t.u16(unsigned(kGlyphArray + 2 * singles.size() - (kSubHeaders + 8 + 6)));
    for (unsigned glyph : singles)
        t.u16(glyph);
    for (unsigned glyph : doubles)
        t.u16(glyph);
    return t.data;
}

std::vector<BYTE> cmap(const std::vector<Subtable>& subtables) {
    Bytes t;
    t.u16(0).u16(unsigned(subtables.size()));
    // Offsets count from the start of the cmap table: with two subtables the first begins at 20.
    DWORD offset = 4 + 8 * DWORD(subtables.size());
    for (const Subtable& s : subtables) {
        t.u16(s.platform).u16(s.encoding).u32(offset);
        offset += DWORD(s.bytes.size());
    }
    for (const Subtable& s : subtables)
        t.append(s.bytes);
    return t.data;
}

// Builds one contour and needs at least one point, because the index of the last point is the size
// less one.
std::vector<BYTE> simpleGlyph(const std::vector<std::pair<int, int>>& points) {
    // Starting from 0 keeps the origin inside the box, so points that all lie right of x = 100
    // still give an xMin of 0.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (auto [x, y] : points) {
        xMin = std::min(xMin, x), yMin = std::min(yMin, y);
        xMax = std::max(xMax, x), yMax = std::max(yMax, y);
    }
    Bytes t;
    t.u16(1).u16(unsigned(xMin) & 0xFFFF).u16(unsigned(yMin) & 0xFFFF).u16(unsigned(xMax)).u16(unsigned(yMax));
    t.u16(unsigned(points.size() - 1)).u16(0);
    // Flag 0x01 marks an on-curve point and leaves the short and repeat bits clear, so each
    // coordinate must follow as a full 16-bit difference.
    for (size_t i = 0; i < points.size(); ++i)
        t.u8(0x01);
    // Coordinates are stored as differences from the previous point: x values 100, 300, 200 become
    // 100, 200 and -100.
    int last = 0;
    for (auto [x, y] : points)
        t.u16(unsigned(x - last) & 0xFFFF), last = x;
    last = 0;
    for (auto [x, y] : points)
        t.u16(unsigned(y - last) & 0xFFFF), last = y;
    return t.data;
}

std::vector<BYTE> compositeGlyph(const std::vector<unsigned>& components) {
    Bytes t;
    t.u16(0xFFFF).u16(0).u16(0).u16(0).u16(0);
    for (size_t i = 0; i < components.size(); ++i) {
        // 0x0020 announces another component and must be missing on the last. 0x0003 makes the two
        // arguments 16-bit x and y offsets, so the third component sits 20 units to the right.
        const unsigned more = i + 1 < components.size() ? 0x0020 : 0;
        t.u16(0x0003 | more).u16(components[i]).u16(unsigned(10 * i)).u16(0);
    }
    return t.data;
}

std::pair<std::vector<BYTE>, std::vector<BYTE>> glyfAndLoca(const std::vector<std::vector<BYTE>>& glyphs,
                                                            unsigned locaFormat) {
    Bytes glyf;
    Bytes loca;
    // The short format stores half the offset, which is why glyphs are padded to even lengths: a
    // 5-byte glyph takes 6 bytes and the next entry is 3, or 6 in the long format. Short entries
    // reach only 131070 bytes.
    auto entry = [&] { locaFormat == 1 ? loca.u32(DWORD(glyf.size())) : loca.u16(unsigned(glyf.size() / 2)); };
    for (const std::vector<BYTE>& glyph : glyphs) {
        entry();
        glyf.append(glyph).zeros(glyph.size() % 2);
    }
    // One entry more than there are glyphs, since a glyph's length is the distance to the next
    // entry.
    entry();
    return {glyf.data, loca.data};
}

std::map<std::string, std::vector<BYTE>> basicTables(const std::vector<std::vector<BYTE>>& glyphs,
                                                     unsigned locaFormat) {
    const unsigned count = unsigned(glyphs.size());
    std::vector<std::pair<unsigned, int>> metrics;
    // Advance and bearing differ from glyph to glyph, so a lookup of the wrong one shows: glyph 0
    // has 500 and -3, glyph 1 has 501 and -2.
    for (unsigned i = 0; i < count; ++i)
        metrics.emplace_back(500 + i, int(i) - 3);
    auto [glyf, loca] = glyfAndLoca(glyphs, locaFormat);
    // Maps codes from 0x41 on to glyph 1 and up, leaving glyph 0 unmapped: four glyphs give 0x41
    // to 0x43, and 0x43 - 64 is glyph 3. At least two glyphs are needed, or the segment would end
    // before it starts.
    Segment letters{0x41, 0x41 + count - 2, int(1 - 0x41), {}};
    return {
        {"OS/2", os2(0x20, 0x7E)},
        {"cmap", cmap({{3, 1, format4({letters})}})},
        {"glyf", glyf},
        {"head", head(locaFormat)},
        {"hhea", hhea(count)},
        {"hmtx", hmtx(metrics, {})},
        {"loca", loca},
        {"maxp", maxp(count)},
        {"name", Bytes().u16(0).u16(0).u16(6).data},
        {"post", Bytes().u32(0x00030000).zeros(28).data},
    };
}

}  // namespace sfnt
