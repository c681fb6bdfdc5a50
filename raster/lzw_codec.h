// LZW compression of image data held in memory (not a PCL compression
// method). Codes 0-255 are the byte values, 256 ends the data, 257 widens
// the code by one bit and 258 resets the dictionary; codes start 9 bits wide
// and grow to 15. The dictionary is one open-addressed table reached by a
// single hash and a secondary step, so no code allocates.
//
// Each call allocates the dictionary afresh and keeps it until the codec is
// destroyed. A codec is used by one thread at a time.
#pragma once

#include "platform/toolsh/byte_io.h"
#include "platform/win32/windows_types.h"

#include <memory>

class GBitStream;

class GLZWCodec {
public:
    /// Places in the dictionary: a prime above the 32768 codes.
    static constexpr LONG kTableSize = 35023;

    GLZWCodec();
    GLZWCodec(const GLZWCodec&) = delete;
    GLZWCodec& operator=(const GLZWCodec&) = delete;
    virtual ~GLZWCodec();

    /// Answers 1 when every code reached `output`, else 0 (no memory for the
    /// dictionary, or the sink refused a byte).
    BOOL compress(RWByteSource& input, RWByteSink& output);
    /// Answers 1 when the code stream ended with its end code and all of it
    /// reached `output`; 0 for a stream that ends early, is malformed (a code
    /// beyond the next free one, a full dictionary without a reset, a width
    /// past 15 bits) or does not fit the sink.
    BOOL expand(RWByteSource& input, RWByteSink& output);

private:
    struct Entry {
        LONG code;
        LONG prefix;
        BYTE character;
    };

    bool allocate();
    void reset();
    LONG findEntry(LONG prefix, BYTE character) const;
    BOOL expandCodes(GBitStream& bits, RWByteSink& output);
    /// Builds the string of `code` backwards at the top of the decode stack;
    /// answers its first position, or -1 for a malformed chain.
    LONG decodeString(LONG code) const;

    std::unique_ptr<Entry[]> fDictionary;
    std::unique_ptr<BYTE[]> fDecodeStack;
    LONG fNextCode = 0;
    int fCodeWidth = 0;
    LONG fCapacity = 0;
};
