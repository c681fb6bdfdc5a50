/*
 * Keeps made glyphs in a cache created on first use, and simulates bold by smearing a glyph's
 * bitmap along two vectors. To embolden, the amount is worked out from the em, turned into vectors
 * at the glyph angle, and used to size a larger bitmap; the glyph is placed there, smeared along
 * the first vector, and that result smeared along the second. Smearing only ORs bits in, so each
 * destination must be zeroed beforehand. The cache is copied, stored and compared along with the
 * manager.
 */
#include "fonts/bitmap_font_manager.h"

#include "fonts/bitmap_glyph_cache_node.h"
#include "fonts/glyph_cache.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr DWORD kBitmapFontManagerVersion = 1;
// 0.029909 em of smear, as the platform's own simulated bold.
const real kBoldPerEm = 0.029909f;
// The widest and tallest bitmap whose metrics 16 bits still hold.
constexpr LONG kMaxExtent = 32767 - 31;

LONG floorDiv(LONG value, LONG divisor) {
    // C++ division truncates toward zero, so a negative inexact quotient needs one less: -5 / 32
    // gives 0 here and the answer is -1.
    const LONG quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

/// The bitmap's words hold their leftmost pixel in the first byte's top
/// bit: big-endian, whatever the host.
DWORD bigEndian(DWORD word) {
    // Swapping is its own inverse, so the same function serves for loading and for storing.
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap32(word);
    return word;
}

DWORD loadWord(const BYTE* bytes) {
    // Copying through memcpy lets the bytes have any alignment.
    DWORD word;
    std::memcpy(&word, bytes, 4);
    return bigEndian(word);
}

void orWord(BYTE* bytes, DWORD word) {
    DWORD present;
    std::memcpy(&present, bytes, 4);
    present |= bigEndian(word);
    std::memcpy(bytes, &present, 4);
}

size_t rowBytesFor(LONG pixels) {
    // Rounds up to whole words: 32 pixels take 4 bytes, 33 take 8.
    return static_cast<size_t>((pixels + 31) / 32) * 4;
}

/// i·d/g rounded half away from zero, as (2·i·d ± g) / 2g.
LONG stepOf(LONG i, LONG d, LONG g) {
    // The added g takes the sign of d because the division truncates toward zero: i = 2, d = -3, g
    // = 4 is -1.5 and gives (-12 - 4) / 8 = -2. It needs i not negative and g above 0.
    return (2 * i * d + (d >= 0 ? g : -g)) / (2 * g);
}

/// Truncated toward zero, but a value a rounding error short of a whole
/// number (2 × sin 30°) counts as that number.
LONG truncated(wideReal value) {
    constexpr float kTolerance = 1e-6f;
    // Looks at the next whole number away from zero: 1.9999999 is within the tolerance of 2 and
    // becomes 2, while 1.5 stays 1.
    const auto whole = static_cast<LONG>(value);
    const LONG away = value < 0 ? whole - 1 : whole + 1;
    const wideReal gap = value < 0 ? value - wideReal(away) : wideReal(away) - value;
    return gap < kTolerance ? away : whole;
}

/// Clears the bits right of `width` pixels in every row.
void clearPadding(BYTE* bitmap, size_t bytesPerRow, LONG rows, LONG width) {
    const size_t whole = static_cast<size_t>(width / 8);
    const int partial = width % 8;
    for (LONG r = 0; r < rows; ++r) {
        BYTE* row = bitmap + static_cast<size_t>(r) * bytesPerRow;
        size_t from = whole;
        // For width 37 the mask 0xF8 keeps the top five bits of byte 4 and the rest of the row is
        // zeroed. With no partial byte the mask is skipped, since at width 64 `row[whole]` would
        // lie beyond an 8-byte row.
        if (partial) {
            row[whole] &= static_cast<BYTE>(0xFF << (8 - partial));
            ++from;
        }
        if (from < bytesPerRow)
            std::memset(row + from, 0, bytesPerRow - from);
    }
}

}  // namespace

GBitmapFontManager::GBitmapFontManager(const GBitmapFontManager& other) : MPersistent(other) {
    // The cache is duplicated, so each manager adds glyphs to its own.
    if (other.fGlyphCache)
        fGlyphCache.reset(other.fGlyphCache->copy());
}

GBitmapFontManager::~GBitmapFontManager() = default;

GGlyphCache* GBitmapFontManager::cache() const {
    // The unchecked cast holds because the member is only ever set from a glyph cache: a new one,
    // a copy of one, or one read from a stream as that class.
    return static_cast<GGlyphCache*>(fGlyphCache.get());
}

// ---- the glyph cache ----

DWORD GBitmapFontManager::cachedGlyphCount() const {
    return cache() ? cache()->count() : 0;
}

int GBitmapFontManager::cacheGlyph(void* platformFont, WORD code, GAngle glyphAngle, SHORT emHeight,
                                   real widthScale, real heightScale, int bold) {
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bitmap;
    // The returned size is ignored because 0 can mean an empty glyph or none at all; looking the
    // code up in the cache tells them apart.
    glyphBitmap(platformFont, code, 1, glyphAngle, emHeight, widthScale, heightScale, metrics, bitmap, bold);
    return cache() && cache()->get(code) ? 1 : 0;
}

void GBitmapFontManager::storeInCache(WORD code, const BYTE* bitmap, DWORD size, const GGlyphBitmapMetrics& metrics) {
    if (!fGlyphCache)
        fGlyphCache.reset(new GGlyphCache);
    // This buffer only borrows the caller's bytes and does not free them; a null bitmap counts as
    // length 0 whatever `size` says.
    GBuffer borrowed(const_cast<BYTE*>(bitmap), bitmap ? size : 0, false);
    cache()->put(code, new GBitmapGlyphCacheNode(&borrowed, metrics));
}

bool GBitmapFontManager::findInCache(WORD code, GGlyphBitmapMetrics& metrics, std::unique_ptr<GBuffer>* bitmap) const {
    const auto* node = cache() ? dynamic_cast<const GBitmapGlyphCacheNode*>(cache()->get(code)) : nullptr;
    if (!node)
        return false;
    metrics = node->metrics();
    if (bitmap) {
        *bitmap = node->glyphData();
        // An empty glyph still hands back a buffer, of length 0, so a found glyph never leaves the
        // pointer null.
        if (!*bitmap)
            *bitmap = std::make_unique<GBuffer>(nullptr, 0, false);
    }
    return true;
}

// ---- simulated bold ----

// A word at a time: the rows are whole 32-bit words, read most significant
// byte first, so a shift by s pixels moves each word right by s bits and
// carries its low bits into the next word.
void GBitmapFontManager::shiftOrRows(const BYTE* source, BYTE* destination, size_t bytesPerRow, LONG rows,
                                     LONG rowShift, LONG bitShift) {
    const auto words = static_cast<LONG>(bytesPerRow / 4);
    // Rounding down keeps `bits` within 0 to 31 for left shifts too: a shift of -5 gives a word
    // shift of -1 and 27 bits, so each word's top five bits land at the end of the word before and
    // the rest moves left by 5.
    const LONG wordShift = floorDiv(bitShift, 32);
    const int bits = static_cast<int>(bitShift - wordShift * 32);
    // The bounds skip rows that would land above the first or below the last one.
    for (LONG r = std::max<LONG>(0, -rowShift); r < rows && r + rowShift < rows; ++r) {
        const BYTE* from = source + static_cast<size_t>(r) * bytesPerRow;
        BYTE* to = destination + static_cast<size_t>(r + rowShift) * bytesPerRow;
        // Starts one word before the first that lands whole, because that word can still carry
        // bits into word 0. For a shift of -40 (word shift -2, 24 bits) the loop begins at word 1,
        // whose low bits go to word 0.
        for (LONG i = std::max<LONG>(0, -wordShift - 1); i < words && i + wordShift < words; ++i) {
            const DWORD word = loadWord(from + 4 * i);
            if (!word)
                continue;
            const LONG k = i + wordShift;
            if (k >= 0)
                orWord(to + 4 * k, word >> bits);
            // Without the test on `bits`, a shift by whole words would shift a 32-bit value by 32,
            // which C++ leaves undefined.
            if (bits && k + 1 < words)
                orWord(to + 4 * (k + 1), word << (32 - bits));
        }
    }
}

void GBitmapFontManager::walkLine(BYTE* source, BYTE* destination, size_t bytesPerRow, LONG rows, LONG dx, LONG dy,
                                  bool& diagonalSeen) {
    // The unmoved copy is step 0 of the line; a zero vector makes `g` 0, so the loop and its
    // divisions by `g` never run.
    shiftOrRows(source, destination, bytesPerRow, rows, 0, 0);
    // Taking the longer side as the step count moves that axis one pixel per step. For (4, 1) the
    // points are (1, 0), (2, 1), (3, 1) and (4, 1), and none of them is a one-pixel diagonal; (3,
    // 2) starts with (1, 1), which is.
    const LONG g = std::max(std::labs(dx), std::labs(dy));
    for (LONG i = 1; i <= g; ++i) {
        const LONG x = stepOf(i, dx, g);
        const LONG y = stepOf(i, dy, g);
        if (!diagonalSeen && std::labs(x) == 1 && std::labs(y) == 1) {
            diagonalSeen = true;
            // Widening reads from a copy because in place a bit carried into the next word would
            // be read again there and moved a second time. The widened source then serves this
            // step and the later ones.
            const std::vector<BYTE> copy(source, source + bytesPerRow * static_cast<size_t>(rows));
            shiftOrRows(copy.data(), source, bytesPerRow, rows, 0, x);
        }
        // The vector's y grows upward, the rows downward.
        shiftOrRows(source, destination, bytesPerRow, rows, -y, x);
    }
}

void GBitmapFontManager::boldAmount(LONG& x, LONG& y, SHORT emHeight) {
    const auto amount = realToLong(real(emHeight) * kBoldPerEm);
    // A small em whose share converts to 0 still gets one pixel, so simulated bold is never
    // invisible.
    x = y = amount == 0 ? 1 : amount;
}

void GBitmapFontManager::boldVectors(LONG vectors[4], GAngle angle, real widthScale, real heightScale, LONG x,
                                     LONG y) {
    const real degrees = angle.degrees();
    // Quarter turns are written out as whole numbers, so no rounding from sine or cosine can
    // shorten a vector or tilt it.
    if (degrees == 0) {
        vectors[0] = x, vectors[1] = 0, vectors[2] = 0, vectors[3] = y;
    } else if (degrees == 90) {
        vectors[0] = 0, vectors[1] = x, vectors[2] = -y, vectors[3] = 0;
    } else if (degrees == 180) {
        vectors[0] = -x, vectors[1] = 0, vectors[2] = 0, vectors[3] = -y;
    } else if (degrees == 270) {
        vectors[0] = 0, vectors[1] = -x, vectors[2] = y, vectors[3] = 0;
    } else {
        const wideReal cosine = angle.cos();
        const wideReal sine = angle.sin();
        // The first pair is the horizontal amount turned by the angle, the second the vertical
        // one. At 30 degrees with both amounts 4 and scales of 1 they are (3, 2) and (-2, 3): 3.46
        // is cut to 3, while 4 × sin 30° counts as 2 even if it falls slightly short.
        vectors[0] = truncated(cosine * x * widthScale);
        vectors[1] = truncated(sine * x * widthScale);
        vectors[2] = truncated(sine * -y * heightScale);
        vectors[3] = truncated(cosine * y * heightScale);
    }
}

bool GBitmapFontManager::emboldenGlyph(const BYTE* bitmap, LONG pixelWidth, LONG rows, GAngle angle,
                                       real widthScale, real heightScale, SHORT emHeight,
                                       GGlyphBitmapMetrics& metrics, DWORD& size, std::unique_ptr<GBuffer>& out) {
    if (!bitmap || pixelWidth <= 0 || rows <= 0)
        return false;
    LONG x = 0;
    LONG y = 0;
    boldAmount(x, y, emHeight);
    LONG v[4];
    boldVectors(v, angle, widthScale, heightScale, x, y);
    // Room is needed on the left for leftward smears and on top for upward ones. With vectors (3,
    // 2) and (-2, 3) the glyph starts 2 pixels to the right and 5 rows down, and the bitmap grows
    // by 5 each way.
    const LONG right = -(std::min<LONG>(v[0], 0) + std::min<LONG>(v[2], 0));
    const LONG up = std::max<LONG>(v[1], 0) + std::max<LONG>(v[3], 0);
    const LONG width = pixelWidth + std::labs(v[0]) + std::labs(v[2]);
    const LONG height = rows + std::labs(v[1]) + std::labs(v[3]);
    // The limit of 32736 is 1023 whole words; one pixel more would pad the row to 32768, too large
    // for the SHORT row width.
    if (width > kMaxExtent || height > kMaxExtent)
        return false;
    const size_t sourceRow = rowBytesFor(pixelWidth);
    const size_t row = rowBytesFor(width);
    const size_t bytes = row * static_cast<size_t>(height);
    // The placed glyph and the first smear share one block.
    std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[2 * bytes]());
    // Zeroed like the scratch block, since the smear only adds bits; it is allocated only if the
    // scratch block was, so one test covers both failures.
    auto* result = scratch ? new (std::nothrow) BYTE[bytes]() : nullptr;
    if (!result)
        return false;
    BYTE* placed = scratch.get();
    BYTE* first = placed + bytes;
    // Rows are copied one at a time because the new rows may be longer; the width never shrinks,
    // so a source row always fits.
    for (LONG r = 0; r < rows; ++r)
        std::memcpy(placed + static_cast<size_t>(r + up) * row, bitmap + static_cast<size_t>(r) * sourceRow, sourceRow);
    if (right > 0) {
        // Moved right through the second half, which is then cleared again.
        shiftOrRows(placed, first, row, height, 0, right);
        std::memcpy(placed, first, bytes);
        std::memset(first, 0, bytes);
    }
    bool diagonalSeen = false;
    // The second walk smears the result of the first, so the two widenings combine: vectors (3, 0)
    // and (0, 3) turn one pixel into a block of 4 by 4.
    walkLine(placed, first, row, height, v[0], v[1], diagonalSeen);
    walkLine(first, result, row, height, v[2], v[3], diagonalSeen);
    // Only a diagonal widening can push ink past the new width.
    if (diagonalSeen)
        clearPadding(result, row, height, width);
    // The new buffer owns the result and frees it. Outputs change only from here on, which is why
    // each earlier return of false leaves them as they were.
    out = std::make_unique<GBuffer>(result, static_cast<DWORD>(bytes), true);
    // The origin moves opposite to the glyph's placement in the larger bitmap, so the original ink
    // keeps its position on the page. The row width reported is the padded one, and the advance is
    // left alone.
    metrics.xOrigin = static_cast<SHORT>(metrics.xOrigin - right);
    metrics.yOrigin = static_cast<SHORT>(metrics.yOrigin + up);
    metrics.rowWidth = static_cast<SHORT>(row * 8);
    metrics.rows = static_cast<SHORT>(height);
    size = static_cast<DWORD>(bytes);
    return true;
}

// ---- persistence ----

std::uint32_t GBitmapFontManager::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + rwStoreSize(fGlyphCache.get());
}

void GBitmapFontManager::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kBitmapFontManagerVersion;
    rwWriteObject(out, fGlyphCache.get());
}

void GBitmapFontManager::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kBitmapFontManagerVersion))
        return;
    // Read into a local reference first, so a bad stream leaves the present cache untouched.
    GCountedRef glyphs(rwReadObjectAs<GGlyphCache>(in));
    if (in.bad())
        return;
    fGlyphCache = std::move(glyphs);
}

bool GBitmapFontManager::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const GGlyphCache* theirs = static_cast<const GBitmapFontManager&>(*other).cache();
    // When either cache is missing the managers match only if both are; an empty cache and no
    // cache therefore count as different.
    if (!cache() || !theirs)
        return cache() == theirs;
    return cache() == theirs || cache()->equalContents(theirs);
}
