/*
 * Turns a byte stream into variable-width dictionary codes and back. Both directions grow the same
 * numbered entries, but the compressor finds them by hashing prefix and byte, while the expander
 * indexes the table directly by code. Width changes and resets travel in the stream as codes, so
 * the expander follows them without tracking capacity itself. A call allocates first, then moves
 * bits through a local bit stream; next code and width are shared members, so calls on one codec
 * cannot overlap.
 */
#include "raster/lzw_codec.h"

#include "raster/bit_stream.h"

#include <new>

namespace {

constexpr LONG kEndCode = 256;
constexpr LONG kWidenCode = 257;
constexpr LONG kResetCode = 258;
constexpr LONG kFirstFreeCode = 259;
constexpr LONG kLzwCodecLastCode = 0x7FFF;
constexpr int kFirstWidth = 9;
constexpr int kMaxWidth = 15;
constexpr LONG kFirstCapacity = 511;

}  // namespace

GLZWCodec::GLZWCodec() : fDecodeStack(new (std::nothrow) BYTE[kTableSize]()) {}

GLZWCodec::~GLZWCodec() = default;

// The new table is uninitialised: compressing needs reset() before the first look-up, while
// expanding reads only entries below fNextCode. A decode stack the constructor failed to get is
// also reported here.
bool GLZWCodec::allocate() {
    fDictionary.reset(new (std::nothrow) Entry[kTableSize]);
    return fDictionary && fDecodeStack;
}

void GLZWCodec::reset() {
    for (LONG i = 0; i < kTableSize; ++i)
        fDictionary[i].code = -1;
    fNextCode = kFirstFreeCode;
    fCodeWidth = kFirstWidth;
    fCapacity = kFirstCapacity;
}

LONG GLZWCodec::findEntry(LONG prefix, BYTE character) const {
    // Prefix and shifted byte both stay below 32768, so the first place is inside the table.
    // Prefix 65 with byte 66 gives 8448 ^ 65 = 8513, step 26510, and next place 17026. The table
    // size is prime, so a step reaches every place, and resets leave places free, which ends the
    // search. Place 0 needs step 1, as a full-table step would stay put.
    LONG h = prefix ^ (static_cast<LONG>(character) << 7);
    const LONG step = h == 0 ? 1 : kTableSize - h;
    for (;;) {
        const Entry& entry = fDictionary[h];
        if (entry.code == -1 || (entry.prefix == prefix && entry.character == character))
            return h;
        h = step > h ? h - step + kTableSize : h - step;
    }
}

BOOL GLZWCodec::compress(RWByteSource& input, RWByteSink& output) {
    if (!allocate())
        return 0;
    reset();
    GBitStream bits;
    bits.attachOutput(&output);
    BYTE byte = 0;
    LONG prefix = input.read(&byte, 1) ? byte : kEndCode;
    while (prefix != kEndCode && bits.ok() && input.read(&byte, 1)) {
        Entry& entry = fDictionary[findEntry(prefix, byte)];
        if (entry.code != -1) {
            prefix = entry.code;
            continue;
        }
        // The search stopped at a free place, which is filled directly. This must precede reset(),
        // which would otherwise leave a stale entry behind.
        entry = {fNextCode++, prefix, byte};
        bits.writeBits(static_cast<DWORD>(prefix), fCodeWidth);
        // Tested before widening: once code 32767 is assigned the table restarts, so the width
        // stays within 15 bits.
        if (fNextCode > kLzwCodecLastCode) {
            bits.writeBits(kResetCode, fCodeWidth);
            reset();
        } else if (fNextCode > fCapacity) {
            // Goes out at the old width, since the reader widens only after seeing it; the first
            // time is when fNextCode reaches 512.
            bits.writeBits(kWidenCode, fCodeWidth);
            ++fCodeWidth;
            fCapacity = fCapacity * 2 + 1;
        }
        prefix = byte;
    }
    if (bits.ok()) {
        // For empty input the prefix is itself the end code, so the reader stops at the first of
        // the two.
        bits.writeBits(static_cast<DWORD>(prefix), fCodeWidth);
        bits.writeBits(kEndCode, fCodeWidth);
    }
    const BOOL written = bits.ok();
    return bits.flush() && written ? 1 : 0;
}

BOOL GLZWCodec::expand(RWByteSource& input, RWByteSink& output) {
    if (!allocate())
        return 0;
    GBitStream bits;
    bits.attachInput(&input);
    return expandCodes(bits, output);
}

// Every stored entry names a prefix code below its own, so a chain always
// ends at a byte within the decode stack; the bound on the walk guards
// against a table that was never filled that way.
LONG GLZWCodec::decodeString(LONG code) const {
    // Filling from the end leaves the string in forward order, kTableSize - top bytes long.
    LONG top = kTableSize;
    while (code > 255) {
        if (code < kFirstFreeCode || code >= fNextCode || top == 1)
            return -1;
        fDecodeStack[--top] = fDictionary[code].character;
        code = fDictionary[code].prefix;
    }
    fDecodeStack[--top] = static_cast<BYTE>(code);
    return top;
}

BOOL GLZWCodec::expandCodes(GBitStream& bits, RWByteSink& output) {
    DWORD code = 0;
    for (;;) {
        // A reset: the dictionary starts again and the next code is a byte.
        fNextCode = kFirstFreeCode;
        fCodeWidth = kFirstWidth;
        if (!bits.readBits(code, fCodeWidth))
            return 0;
        if (code == kEndCode)
            return 1;
        if (code > 255)
            return 0;
        LONG previous = static_cast<LONG>(code);
        BYTE first = static_cast<BYTE>(code);
        if (!output.write(&first, 1))
            return 0;
        for (;;) {
            if (!bits.readBits(code, fCodeWidth))
                return 0;
            const LONG read = static_cast<LONG>(code);
            if (read == kEndCode)
                return 1;
            if (read == kResetCode)
                break;
            if (read == kWidenCode) {
                if (++fCodeWidth > kMaxWidth)
                    return 0;
                continue;
            }
            if (read > fNextCode || fNextCode > kLzwCodecLastCode)
                return 0;
            // A code not yet in the dictionary (KwKwK) is the previous string
            // followed by its own first byte.
            const bool known = read < fNextCode;
            const LONG start = decodeString(known ? read : previous);
            if (start < 0)
                return 0;
            first = fDecodeStack[start];
            if (!output.write(&fDecodeStack[start], static_cast<size_t>(kTableSize - start)))
                return 0;
            if (!known && !output.write(&first, 1))
                return 0;
            // The new entry is the previous string plus the current one's first byte. For "aaa"
            // the codes are 97, 259, 256: 259 is still unknown when read, yields "aa" from the
            // previous "a", and is stored here as (97, 'a').
            fDictionary[fNextCode] = {fNextCode, previous, first};
            ++fNextCode;
            previous = read;
        }
    }
}
