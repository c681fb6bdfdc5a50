/*
 * Implements the bitmap handle: queries and row fetches go to the shared implementation, and an
 * empty handle answers zero, null or an empty rectangle. Expanding and reducing colours never
 * alter the source; they build a new implementation from a description, or answer a handle on an
 * existing one when there is nothing to do. Changes made through one handle, such as the grey
 * conversion, are seen by all handles that share the implementation.
 */
#include "graphics/bitmap.h"

#include "graphics/rgb_color.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"
#include "raster/lzw_payload.h"
#include "raster/palette_table.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr DWORD kBitmapVersion = 1;
// Reducing reads every pixel; larger images are sent as they are.
constexpr DWORD kMostPixelsToReduce = 32767;
constexpr size_t kMostColours = 256;

// A description of an owned, uncompressed, one-plane bitmap of `w` x `h`
// whose rows are packed without padding.
GBitmapDescription packedDescription(BYTE* bits, DWORD byteCount, DWORD w, DWORD h, BYTE bitsPerPixel,
                                     GPaletteTable* palette) {
    GBitmapDescription d;
    d.owned = 1;
    d.bits = bits;
    d.byteCount = byteCount;
    // With an alignment of 1 the stride equals the row's byte count, which the reducing code
    // relies on when it computes pixel offsets itself.
    d.rowAlignment = 1;
    d.bounds = GRect{0, 0, static_cast<SHORT>(w), static_cast<SHORT>(h)};
    d.bitsPerPixel = bitsPerPixel;
    d.planes = 1;
    d.colorOrder = 1;
    d.palette = palette;
    return d;
}

}  // namespace

// If the allocation fails, the implementation's constructor never runs and nobody has taken over
// the bits. Callers that allocated them must therefore test the handle and free them.
GBitmap::GBitmap(const GBitmapDescription& description)
    : fImp(new (std::nothrow) GBitmapImp(description)) {}

GBitmap::GBitmap(GBitmapImp* imp) : fImp(imp) {}

GBitmap& GBitmap::operator=(const GBitmap& other) {
    if (this != &other) {
        MPersistent::operator=(other);
        fImp = other.fImp;
    }
    return *this;
}

GBitmap::~GBitmap() = default;

void GBitmap::bounds(GRect& out) const {
    out = imp() ? imp()->bounds() : GRect{};
}

DWORD GBitmap::dataSize() const {
    return imp() ? imp()->dataSize() : 0;
}

const BYTE* GBitmap::bits() const {
    return imp() ? imp()->bits() : nullptr;
}

GPaletteTable* GBitmap::palette() const {
    return imp() ? imp()->palette() : nullptr;
}

BOOL GBitmap::isCompressed() const {
    return imp() && imp()->compression() != kPlainRows ? 1 : 0;
}

LONG GBitmap::useCount() const {
    // The reference count leaves out the first handle, hence the added 1.
    return imp() ? imp()->referenceCount() + 1 : 0;
}

BYTE GBitmap::bitsPerPixel() const {
    return imp() ? imp()->bitsPerPixel() : 0;
}

DWORD GBitmap::rowBytes(LONG left, LONG right) const {
    // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes. The depth is that of
    // fetched pixels, so a 16-bit bitmap needs 3 bytes a pixel here. A grey fetch of colour pixels
    // fills only one byte a pixel.
    return right > left ? (DWORD{bitsPerPixel()} * DWORD(right - left) + 7) / 8 : 0;
}

DWORD GBitmap::getScanline(BYTE* buffer, LONG left, LONG right, LONG row, int format) const {
    return imp() ? imp()->getScanline(buffer, left, right, row, format) : 0;
}

void GBitmap::setGrayConversion(GGreyConversion conversion) {
    if (imp())
        imp()->setGrayConversion(conversion);
}

void GBitmap::makeOwned() {
    if (imp())
        imp()->makeOwned();
}

GBitmap GBitmap::expanded() const {
    if (!imp() || imp()->compression() != kLZWPayload)
        return *this;
    const GBitmapImp& source = *imp();
    const GRect& r = source.bounds();
    const size_t rows = r.bottom > r.top ? size_t(r.bottom - r.top) : 0;
    // The payload expands to full strides, padding included, for every plane.
    const size_t size = rows * source.planes() * source.stride();
    std::vector<BYTE> pixels = expandPayload({source.bits(), source.dataSize()}, size);
    // Any other length than the geometry demands counts as damage, because row fetches later
    // compute their offsets from that geometry.
    if (pixels.size() != size || size == 0)
        return GBitmap();
    BYTE* bits = new (std::nothrow) BYTE[size];
    if (!bits)
        return GBitmap();
    // The bitmap frees its bits with delete[], so it needs an array of its own; the vector's
    // storage cannot be handed over.
    std::memcpy(bits, pixels.data(), size);
    GBitmapDescription d;
    d.owned = 1;
    d.bits = bits;
    d.byteCount = static_cast<DWORD>(size);
    d.rowAlignment = source.rowAlignment();
    d.bounds = r;
    d.bitsPerPixel = source.rawBitsPerPixel();
    d.planes = source.planes();
    d.colorOrder = source.colorOrder();
    // An implementation owns its palette, so the new one gets a copy instead of sharing the
    // source's.
    d.palette = source.palette() ? new GPaletteTable(*source.palette()) : nullptr;
    d.bottomUp = source.bottomUp();
    // Passing the masks on makes the new bitmap derive the same channel shifts and widths as the
    // source, even where those came from the defaults.
    d.masksGiven = 1;
    d.redMask = source.channel(0).mask;
    d.greenMask = source.channel(1).mask;
    d.blueMask = source.channel(2).mask;
    GBitmap result(d);
    if (result.imp())
        result.imp()->setGrayConversion(source.grayConversion());
    else
        delete[] bits;
    return result;
}

// Colour images of few pixels become 8-bit indices into a palette of their
// colours (R, G, B, alpha 255, in order of first appearance); an 8-bit image
// of at most two colours becomes a 1-bit one.
GBitmap GBitmap::reduceColorDepth() const {
    // Reduction runs in two stages: colour to 8-bit indices, then 8-bit to 1-bit. An image that
    // enters with 8 bits skips the first stage, and a colour image of two colours goes through
    // both. Whenever a stage cannot be finished, the result of the one before is answered.
    const BYTE depth = bitsPerPixel();
    if (!imp() || depth < 8)
        return *this;
    GRect r;
    bounds(r);
    const DWORD w = r.right > r.left ? DWORD(r.right - r.left) : 0;
    const DWORD h = r.bottom > r.top ? DWORD(r.bottom - r.top) : 0;
    GBitmap candidate = *this;
    if (depth == 24) {
        if (w * h > kMostPixelsToReduce || w * h == 0)
            return *this;
        std::vector<BYTE> row(size_t(w) * 3);
        std::vector<BYTE> indices(size_t(w) * h);
        std::vector<GRGBColor> colours;
        std::unordered_map<DWORD, BYTE> known;
        for (DWORD y = 0; y < h; ++y) {
            // Sources of 16, 24 and 32 bits all arrive as three bytes a pixel. An image in several
            // planes delivers no row, so it is answered unchanged.
            if (getScanline(row.data(), 0, LONG(w), LONG(y), kBlueGreenRed) != w * 3)
                return *this;
            for (DWORD x = 0; x < w; ++x) {
                const BYTE* p = &row[x * 3];
                const DWORD key = DWORD{p[2]} << 16 | DWORD{p[1]} << 8 | p[0];
                // A new colour gets the next free index: red, white, red gives 0, 1, 0. For a
                // 257th colour the cast would wrap to 0, but the limit check below returns before
                // that index is used.
                auto [entry, added] = known.try_emplace(key, static_cast<BYTE>(colours.size()));
                if (added) {
                    if (colours.size() == kMostColours)
                        return *this;
                    colours.emplace_back(p[2], p[1], p[0], 255);
                }
                indices[size_t(y) * w + x] = entry->second;
            }
        }
        // The pointers are collected only after the last colour was added, since a growing vector
        // may move its elements.
        std::vector<const GColor*> list;
        for (const GRGBColor& colour : colours)
            list.push_back(&colour);
        BYTE* bits = new (std::nothrow) BYTE[indices.size()];
        if (!bits)
            return *this;
        std::memcpy(bits, indices.data(), indices.size());
        candidate = GBitmap(packedDescription(bits, DWORD(indices.size()), w, h, 8, new GPaletteTable(list)));
        // An empty handle has not taken the bits over, so they are freed here.
        if (candidate.isNull()) {
            delete[] bits;
            return *this;
        }
    }
    const GPaletteTable* palette = candidate.palette();
    // The limit concerns palette entries, not the indices in use, so an image that shows two
    // colours out of a larger palette stays at 8 bits.
    if (candidate.bitsPerPixel() != 8 || !palette || palette->entries() > 2)
        return candidate;
    const DWORD rowBytes = (w + 7) / 8;
    // The bits start at zero, so only pixels with index 1 have to be written.
    BYTE* bits = new (std::nothrow) BYTE[size_t(rowBytes) * h]();
    if (!bits)
        return candidate;
    std::vector<BYTE> row(w);
    for (DWORD y = 0; y < h; ++y) {
        if (candidate.getScanline(row.data(), 0, LONG(w), LONG(y), kRedGreenBlue) != w)
            continue;
        for (DWORD x = 0; x < w; ++x) {
            // The leftmost pixel is the top bit: pixel 10 sets mask 20 hex in byte 1 of its row.
            if (row[x] != 0)
                bits[size_t(y) * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    // The candidate keeps its own palette, so the 1-bit image gets a copy. Indices 0 and 1 keep
    // their meaning.
    GBitmap reduced(packedDescription(bits, rowBytes * h, w, h, 1, new GPaletteTable(*palette)));
    if (reduced.isNull()) {
        delete[] bits;
        return candidate;
    }
    return reduced;
}

bool GBitmap::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA())
        return false;
    const GBitmapImp* theirs = static_cast<const GBitmap*>(other)->imp();
    // Handles on the same implementation, or two empty ones, are equal without a comparison of
    // pixels.
    return imp() == theirs || (imp() && theirs && imp()->equalContents(theirs));
}

std::uint32_t GBitmap::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + rwStoreSize(imp());
}

void GBitmap::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kBitmapVersion;
    rwWriteObject(out, imp());
}

void GBitmap::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kBitmapVersion))
        return;
    GBitmapImp* stored = rwReadObjectAs<GBitmapImp>(in);
    // Only a good read replaces the implementation; otherwise the handle keeps the one it had.
    // Other handles on the earlier implementation are not affected.
    if (in.good())
        fImp.reset(stored);
}
