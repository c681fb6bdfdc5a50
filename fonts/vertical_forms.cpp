// Vertical forms of glyphs from the `mort` table (one exact layout) or from
// the `vert` feature of `GSUB`. Anything the reader does not recognise, or
// that does not lie inside the table, leaves the glyph as it is.
#include "fonts/tt_font_file_reader.h"

#include "framework/services/byte_cursor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t kMortMinimum = 77;
constexpr size_t kMortPairsAt = 76;

struct FixedBytes {
    size_t at;
    std::array<BYTE, 12> bytes;
    size_t length;
};

// The one chain layout accepted: a single chain with three feature entries
// and one vertical noncontextual substitution through a format 6 lookup
// table of 4-byte units.
constexpr FixedBytes kMortLayout[] = {
    {0, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01}, 12},
    {16, {0x00, 0x03, 0x00, 0x01}, 4},
    {20, {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, 12},
    {32, {0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE}, 12},
    {44, {0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12},
    {58, {0x80, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x04}, 10},
};

constexpr DWORD kGsubVersion = 0x10000;
// Some fonts carry this version; they are read the same.
constexpr DWORD kGsubOddVersion = 0x1000;
constexpr DWORD kVertTag = 0x76657274;  // "vert"
constexpr WORD kSingleSubstitution = 1;

WORD verticalFormsBe16At(const GByteCursor& table, size_t offset, bool& ok) {
    GByteCursor at = table.slice(offset, 2);
    const WORD value = at.be16();
    ok = ok && at.ok();
    return value;
}

/// The lookup list indexes of the first `vert` feature, as a cursor over
/// them, with their count; a failed cursor when there is none.
GByteCursor vertLookupIndexes(const GByteCursor& gsub, WORD& count) {
    bool ok = true;
    const size_t featureList = verticalFormsBe16At(gsub, 6, ok);
    GByteCursor features = gsub.sliceFrom(featureList);
    const WORD featureCount = features.be16();
    for (WORD i = 0; i < featureCount && ok && features.ok(); ++i) {
        const DWORD tag = features.be32();
        const WORD offset = features.be16();
        if (!features.ok() || tag != kVertTag)
            continue;
        GByteCursor feature = gsub.sliceFrom(featureList + offset);
        feature.skip(2);  // featureParams
        count = feature.be16();
        return feature.slice(4, 2 * size_t{count});
    }
    return GByteCursor().sliceFrom(1);
}

/// The coverage index of `glyph`, or -1 when it is not covered or the
/// coverage format is unknown.
LONG coverageIndex(const GByteCursor& coverage, WORD glyph) {
    GByteCursor at = coverage;
    const WORD format = at.be16();
    const WORD count = at.be16();
    for (WORD k = 0; k < count && at.ok(); ++k) {
        if (format == 1) {
            if (at.be16() == glyph && at.ok())
                return k;
        } else if (format == 2) {
            const WORD start = at.be16();
            const WORD end = at.be16();
            const WORD startIndex = at.be16();
            if (at.ok() && start <= glyph && glyph <= end)
                return LONG{startIndex} + (glyph - start);
        } else {
            return -1;
        }
    }
    return -1;
}

enum class Substitution { kNone, kFound, kStop };

/// Looks `glyph` up in one single-substitution subtable.
Substitution substitute(const GByteCursor& subtable, WORD& glyph) {
    bool ok = true;
    const WORD format = verticalFormsBe16At(subtable, 0, ok);
    const WORD coverageOffset = verticalFormsBe16At(subtable, 2, ok);
    if (!ok || (format != 1 && format != 2))
        return Substitution::kStop;
    const LONG k = coverageIndex(subtable.sliceFrom(coverageOffset), glyph);
    if (k < 0)
        return Substitution::kNone;
    if (format == 1) {
        const WORD delta = verticalFormsBe16At(subtable, 4, ok);
        if (!ok)
            return Substitution::kStop;
        glyph = static_cast<WORD>(glyph + delta);
        return Substitution::kFound;
    }
    const WORD glyphCount = verticalFormsBe16At(subtable, 4, ok);
    const WORD replacement = verticalFormsBe16At(subtable, 6 + 2 * size_t(k), ok);
    if (!ok || DWORD(k) >= glyphCount)
        return Substitution::kStop;
    glyph = replacement;
    return Substitution::kFound;
}

/// Runs one lookup of the `vert` feature over `glyph`.
Substitution runLookup(const GByteCursor& lookup, WORD& glyph) {
    GByteCursor at = lookup;
    const WORD type = at.be16();
    at.skip(2);  // lookupFlag
    const WORD subtableCount = at.be16();
    if (!at.ok() || type != kSingleSubstitution)
        return Substitution::kStop;
    for (WORD s = 0; s < subtableCount; ++s) {
        const WORD offset = at.be16();
        if (!at.ok())
            return Substitution::kStop;
        const Substitution result = substitute(lookup.sliceFrom(offset), glyph);
        if (result != Substitution::kNone)
            return result;
    }
    return Substitution::kNone;
}

}  // namespace

WORD GTTFontFileReader::verticalFormFromMort(std::span<const BYTE> mort, WORD glyph) {
    if (mort.size() < kMortMinimum)
        return glyph;
    for (const FixedBytes& fixed : kMortLayout)
        if (!std::equal(fixed.bytes.begin(), fixed.bytes.begin() + fixed.length, mort.begin() + fixed.at))
            return glyph;
    GByteCursor table(mort);
    table.seek(68);
    const WORD count = table.be16();
    GByteCursor pairs = table.slice(kMortPairsAt, 4 * size_t{count});
    for (WORD i = 0; i < count && pairs.ok(); ++i) {
        const WORD from = pairs.be16();
        const WORD to = pairs.be16();
        if (from == glyph)
            return to;
    }
    return glyph;
}

WORD GTTFontFileReader::verticalFormFromGsub(std::span<const BYTE> gsub, WORD glyph) {
    GByteCursor table(gsub);
    const DWORD version = table.be32();
    if (gsub.size() < 10 || (version != kGsubVersion && version != kGsubOddVersion))
        return glyph;
    WORD indexCount = 0;
    GByteCursor indexes = vertLookupIndexes(table, indexCount);
    bool ok = true;
    const size_t lookupList = verticalFormsBe16At(table, 8, ok);
    GByteCursor lookups = table.sliceFrom(lookupList);
    const WORD lookupCount = lookups.be16();
    for (WORD i = 0; i < indexCount && indexes.ok() && lookups.ok(); ++i) {
        const WORD index = indexes.be16();
        if (!indexes.ok() || index >= lookupCount)
            return glyph;
        const WORD offset = verticalFormsBe16At(lookups, 2 + 2 * size_t{index}, ok);
        if (!ok)
            return glyph;
        WORD substituted = glyph;
        const Substitution result = runLookup(lookups.sliceFrom(offset), substituted);
        if (result == Substitution::kFound)
            return substituted;
        if (result == Substitution::kStop)
            return glyph;
    }
    return glyph;
}
