/*
 * Assembles the global part of a TrueType font as big-endian bytes and finds the glyphs that
 * composite glyphs are built from. The directory is written in a first pass with offsets computed
 * ahead, and the table bytes follow in a second pass, so both passes must agree on order and
 * padding. One bounded walk over component records serves both listing the components and clearing
 * their metrics flag, and the recursive sending builds on that list.
 */
#include "fonts/truetype_pieces.h"

#include <algorithm>

namespace truetype {

namespace {

constexpr DWORD kGdirTag = 0x67646972;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
DWORD padded(size_t length) {
    return static_cast<DWORD>((length + 3) & ~size_t{3});
}

// Bytes absent from the last group count as zero, so the sum equals that of the padded table. The
// bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304; overflow wraps at 32 bits.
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

void truetypePiecesPutWord(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value >> 8));
    out.push_back(static_cast<BYTE>(value));
}

void truetypePiecesPutDword(std::vector<BYTE>& out, DWORD value) {
    truetypePiecesPutWord(out, static_cast<WORD>(value >> 16));
    truetypePiecesPutWord(out, static_cast<WORD>(value));
}

constexpr WORD kWordArguments = 1, kScale = 8, kMore = 0x20, kXYScale = 0x40, kTwoByTwo = 0x80;
constexpr WORD kUseMyMetrics = 0x200;

/// Calls `visit` with the offset of each component record of a composite
/// glyph (its flags, then its glyph index), in order; nothing for a simple
/// glyph. The walk stops at the first component that would run past the
/// data.
template <class Visit>
void forEachComponent(std::span<const BYTE> data, Visit&& visit) {
    // A composite glyph has a negative contour count, seen in the top bit of the first byte. Its
    // components start after the ten-byte header.
    if (data.size() < 10 || !(data[0] & 0x80))
        return;
    size_t at = 10;
    // Each turn consumes at least six bytes, and the walk ends at the data's
    // end, so a forged flag word cannot make it loop or read past.
    for (;;) {
        if (at > data.size() || data.size() - at < 4)
            break;
        const WORD flags = wordAt(data, at);
        visit(at);
        // The record's length follows from its flags. For 0x21 it is 4 bytes of flags and index
        // plus 4 of arguments, 8 in all, and the 0x20 bit says another record follows.
        at += 4 + ((flags & kWordArguments) ? 4 : 2);
        at += (flags & kTwoByTwo) ? 8 : (flags & kXYScale) ? 4 : (flags & kScale) ? 2 : 0;
        if (!(flags & kMore))
            break;
    }
}

void walk(WORD glyph, int depth, const std::function<bool(WORD)>& wanted,
          const std::function<std::span<const BYTE>(WORD, int)>& send) {
    // The indices are copied out at once, since the data is valid just until the next `send`. A
    // glyph at the depth limit is still sent, but its components are not.
    const std::vector<WORD> components = componentGlyphs(send(glyph, depth));
    if (depth >= kMaxComponentDepth)
        return;
    for (WORD component : components) {
        // Asked right before each descent, because an earlier sibling may have sent this component
        // meanwhile.
        if (wanted(component))
            walk(component, depth + 1, wanted, send);
    }
}

}  // namespace

WORD wordAt(std::span<const BYTE> data, size_t at) {
    // The first test keeps the unsigned subtraction from wrapping.
    if (at > data.size() || data.size() - at < 2)
        return 0;
    return static_cast<WORD>(data[at] << 8 | data[at + 1]);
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
    // Finds the largest power of two not above the count. Five tables give selector 2, search
    // range 64 and a remainder of 80 - 64 = 16.
    while (count >> (selector + 1))
        ++selector;
    const WORD searchRange = count ? static_cast<WORD>(16u << selector) : 0;
    std::vector<BYTE> out;
    out.reserve(globalTrueTypeDataSize(tables));
    truetypePiecesPutDword(out, 0x00010000);
    truetypePiecesPutWord(out, count);
    truetypePiecesPutWord(out, searchRange);
    truetypePiecesPutWord(out, selector);
    truetypePiecesPutWord(out, static_cast<WORD>(16 * count - searchRange));
    DWORD offset = 12 + 16 * DWORD{count};
    for (const GlobalTable& table : tables) {
        truetypePiecesPutDword(out, table.tag);
        // This entry is all zeros and takes no space. Its data must be empty, since the second
        // pass would append it and shift the tables after it.
        if (table.tag == kGdirTag) {
            truetypePiecesPutDword(out, 0), truetypePiecesPutDword(out, 0), truetypePiecesPutDword(out, 0);
            continue;
        }
        truetypePiecesPutDword(out, tableChecksum(table.data));
        truetypePiecesPutDword(out, offset);
        truetypePiecesPutDword(out, static_cast<DWORD>(table.data.size()));
        // The directory holds the true length while offsets move by the padded one: of two tables,
        // a first one of 5 bytes starts at 44 and the next at 52.
        offset += padded(table.data.size());
    }
    for (const GlobalTable& table : tables) {
        out.insert(out.end(), table.data.begin(), table.data.end());
        out.insert(out.end(), padded(table.data.size()) - table.data.size(), 0);
    }
    return out;
}

WORD advanceWidth(std::span<const BYTE> hhea, std::span<const BYTE> hmtx, WORD glyph) {
    const WORD metrics = wordAt(hhea, 34);
    if (metrics == 0)
        return 0;
    // Glyphs beyond the last full record share its advance: with 3 records, glyph 9 reads record 2
    // at offset 8.
    const size_t index = std::min<size_t>(glyph, metrics - 1u);
    return wordAt(hmtx, 4 * index);
}

std::vector<WORD> componentGlyphs(std::span<const BYTE> data) {
    std::vector<WORD> glyphs;
    forEachComponent(data, [&](size_t at) { glyphs.push_back(wordAt(data, at + 2)); });
    return glyphs;
}

void clearComponentMetrics(std::span<BYTE> data) {
    // The flag lies in the high byte, which comes first. The bits that steer the walk are in the
    // low byte and stay unchanged.
    forEachComponent(data, [&](size_t at) { data[at] = static_cast<BYTE>(data[at] & ~(kUseMyMetrics >> 8)); });
}

void sendWithComponents(WORD glyph, const std::function<bool(WORD)>& wanted,
                        const std::function<std::span<const BYTE>(WORD, int)>& send) {
    // The starting glyph is sent at depth 0 without asking `wanted`.
    walk(glyph, 0, wanted, send);
}

}  // namespace truetype
