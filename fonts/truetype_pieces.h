// The pieces of a TrueType font that every writer's font download sends,
// whatever the printer language around them: the global data (offset
// table, directory and padded tables), a glyph's advance, and the
// components of composite glyphs. Pure functions over bytes the caller read
// from the font; every read is bounded by the bytes given.
#pragma once

#include "platform/win32/windows_types.h"

#include <functional>
#include <span>
#include <vector>

namespace truetype {

/// How deep composite glyphs may nest: deeper components are not sent.
constexpr int kMaxComponentDepth = 16;

/// One table of the global TrueType data, in directory order.
struct GlobalTable {
    DWORD tag = 0;
    std::vector<BYTE> data;  // empty for "gdir"
};

/// The big-endian 16-bit value at `at`; 0 past the end.
WORD wordAt(std::span<const BYTE> data, size_t at);
/// The global TrueType data: offset table, directory and padded tables.
std::vector<BYTE> globalTrueTypeData(const std::vector<GlobalTable>& tables);
/// Its size without building it.
DWORD globalTrueTypeDataSize(const std::vector<GlobalTable>& tables);
/// The advance of `glyph` from "hhea" and "hmtx"; 0 when they do not
/// hold it.
WORD advanceWidth(std::span<const BYTE> hhea, std::span<const BYTE> hmtx, WORD glyph);
/// The glyph indices of a composite glyph's components, in order; empty
/// for a simple glyph. The walk stops at the first component that would
/// run past the data.
std::vector<WORD> componentGlyphs(std::span<const BYTE> data);
/// Clears in a composite glyph's data every component's flag that lends
/// the composite that component's metrics (USE_MY_METRICS), so that a
/// reading takes the metrics sent beside the glyph, as every reading does
/// for a simple glyph; a simple glyph is left as it is.
void clearComponentMetrics(std::span<BYTE> data);

/// Sends a glyph and then the components it needs, depth first: `send`
/// (glyph, depth) sends one glyph and answers its glyf data, valid until
/// its next call; `wanted` answers whether a component still has to go,
/// and must answer false for a glyph `send` was given, so that composites
/// naming themselves or each other end the walk. Components nested deeper
/// than kMaxComponentDepth are not followed.
void sendWithComponents(WORD glyph, const std::function<bool(WORD)>& wanted,
                        const std::function<std::span<const BYTE>(WORD, int)>& send);

}  // namespace truetype
