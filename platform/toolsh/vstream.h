// The kit's virtual streams: typed values written to and read from a byte
// sink or source, in one of three encodings:
//   0  portable text (RWpostream / RWpistream): each value as decimal text on
//      its own line, byte arrays as their length and hex digits;
//   1  raw little-endian bytes (RWbostream / RWbistream): fixed widths;
//   2  raw bytes behind a byte-order mark (RWeostream / RWeistream): the
//      writer marks little-endian; the reader accepts either order.
// A stream that fails (sink full, source short, malformed text) goes bad and
// stays bad: later operations do nothing and reads leave their targets as
// they were. The sink or source is borrowed and must outlive the stream.
#pragma once

#include "platform/toolsh/byte_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class RWCollectable;

/// Objects already written in the store in progress, numbered in the order
/// first met. Most stores write a handful of objects, found by a look along
/// them kept in place; only a store of more (a page file's index, one
/// record an entry) keeps the rest in a hash table, probed in turn, whose
/// slots a new store reuses rather than allocating an entry at a time.
class RWObjectWriteTable {
public:
    /// The number of `object`, and whether it was new (numbered now).
    std::pair<std::uint32_t, bool> number(const RWCollectable* object);
    /// The number of an object met before, or `kNone`.
    std::uint32_t find(const RWCollectable* object) const;
    void clear();

    static constexpr std::uint32_t kNone = UINT32_MAX;

private:
    struct Slot {
        const RWCollectable* object = nullptr;
        std::uint32_t number = 0;
    };
    /// Where `object` is in `fMore`, or the empty slot where it would go.
    std::size_t slotOf(const RWCollectable* object) const;
    /// Adds an object not held yet, keeping at least half the slots empty.
    void addToMore(const RWCollectable* object, std::uint32_t number);

    static constexpr std::uint32_t kInPlace = 16;
    static constexpr std::size_t kFirstSlots = 64;
    std::array<const RWCollectable*, kInPlace> fFirst{};
    std::uint32_t fCount = 0;
    std::vector<Slot> fMore;  // empty, or a power of two of slots
};

/// Objects read so far in the restore in progress; a reference may name only
/// an object whose restore has completed.
struct RWObjectReadTable {
    struct Entry {
        RWCollectable* object;
        bool complete;
    };
    std::vector<Entry> fEntries;
    /// Objects the restore read but will not keep, with what disposes of each
    /// once the restore is over.
    std::vector<std::pair<RWCollectable*, void (*)(RWCollectable*)>> fDiscarded;
};

class RWvios {
public:
    bool good() const { return fGood; }
    bool bad() const { return !fGood; }
    /// Marks the stream bad, as a reader does on corrupt input.
    void setBad() { fGood = false; }

protected:
    bool fGood = true;
};

class RWvostream : public RWvios {
public:
    virtual ~RWvostream();

    RWvostream& operator<<(char v) { putValue(static_cast<std::uint8_t>(v), 1, false); return *this; }
    RWvostream& operator<<(std::int8_t v) { putValue(static_cast<std::uint8_t>(v), 1, true); return *this; }
    RWvostream& operator<<(std::uint8_t v) { putValue(v, 1, false); return *this; }
    RWvostream& operator<<(std::int16_t v) { putValue(static_cast<std::uint16_t>(v), 2, true); return *this; }
    RWvostream& operator<<(std::uint16_t v) { putValue(v, 2, false); return *this; }
    RWvostream& operator<<(std::int32_t v) { putValue(static_cast<std::uint32_t>(v), 4, true); return *this; }
    RWvostream& operator<<(std::uint32_t v) { putValue(v, 4, false); return *this; }
    RWvostream& operator<<(std::int64_t v) { putValue(static_cast<std::uint64_t>(v), 8, true); return *this; }
    RWvostream& operator<<(std::uint64_t v) { putValue(v, 8, false); return *this; }
    // Out of line: the text encoding widens a float to write it, which the
    // kernel-mode library must not do where it stores one.
    RWvostream& operator<<(float v);
    RWvostream& operator<<(double v);

    /// A counted array of bytes: its 32-bit length, then the bytes.
    void putBytes(const std::uint8_t* bytes, std::size_t count);
    /// `count` bytes stored as that many single bytes would be, without a
    /// length: a reader takes them back one by one or with `get`.
    void put(const std::uint8_t* bytes, std::size_t count);

protected:
    explicit RWvostream(RWByteSink& sink) : fSink(sink) {}

    /// `bits` holds the value's two's-complement pattern in `width` bytes.
    virtual void putInt(std::uint64_t bits, int width, bool isSigned) = 0;
    virtual void putFloat(double v, std::uint64_t bits, int width) = 0;
    virtual void putByteArray(const std::uint8_t* bytes, std::size_t count) = 0;
    /// Single bytes in a row; an encoding that writes a byte as itself
    /// writes the run at once.
    virtual void putByteRun(const std::uint8_t* bytes, std::size_t count);
    void emit(const void* bytes, std::size_t count);

    /// Room in memory that a raw little-endian stream lends (`fPut` up to
    /// `fEnd`): a value that fits is stored there without a call, the
    /// commonest write by far. Null in every other stream.
    std::uint8_t* fPut = nullptr;
    std::uint8_t* fEnd = nullptr;

private:
    friend class RWObjectWriter;

    bool putInPlace(std::uint64_t bits, int width) {
        if (!fGood || static_cast<std::size_t>(fEnd - fPut) < static_cast<std::size_t>(width))
            return false;
        storeLittleEndian(fPut, bits, width);
        fPut += width;
        return true;
    }
    void putValue(std::uint64_t bits, int width, bool isSigned) {
        if (!putInPlace(bits, width))
            putInt(bits, width, isSigned);
    }

    RWByteSink& fSink;
    // The identity table of the store in progress, and how deep it is.
    RWObjectWriteTable fWriteTable;
    int fStoreDepth = 0;
};

class RWvistream : public RWvios {
public:
    virtual ~RWvistream();

    RWvistream& operator>>(char& v) { v = static_cast<char>(getInt(1, false, v)); return *this; }
    RWvistream& operator>>(std::int8_t& v) { v = static_cast<std::int8_t>(getInt(1, true, v)); return *this; }
    RWvistream& operator>>(std::uint8_t& v) { v = static_cast<std::uint8_t>(getInt(1, false, v)); return *this; }
    RWvistream& operator>>(std::int16_t& v) { v = static_cast<std::int16_t>(getInt(2, true, v)); return *this; }
    RWvistream& operator>>(std::uint16_t& v) { v = static_cast<std::uint16_t>(getInt(2, false, v)); return *this; }
    RWvistream& operator>>(std::int32_t& v) { v = static_cast<std::int32_t>(getInt(4, true, v)); return *this; }
    RWvistream& operator>>(std::uint32_t& v) { v = static_cast<std::uint32_t>(getInt(4, false, v)); return *this; }
    RWvistream& operator>>(std::int64_t& v) { v = static_cast<std::int64_t>(getInt(8, true, v)); return *this; }
    RWvistream& operator>>(std::uint64_t& v) { v = getInt(8, false, v); return *this; }
    RWvistream& operator>>(float& v);
    RWvistream& operator>>(double& v);

    /// Reads an array written by `putBytes`, refusing a length larger than the
    /// bytes left (the stream goes bad and `bytes` is unchanged).
    void getBytes(std::vector<std::uint8_t>& bytes);
    /// Reads `count` single bytes (as `put` or one `<<` a byte wrote them);
    /// on a short or malformed source the stream goes bad.
    void get(std::uint8_t* bytes, std::size_t count);

    /// Upper bound on the values still to be read: each takes at least a byte.
    std::uint64_t bytesLeft() const { return fSource.bytesLeft(); }

protected:
    explicit RWvistream(RWByteSource& source) : fSource(source) {}

    /// Answers the value's bits in `width` bytes (sign-extended when signed),
    /// or `fallback` when the stream is or goes bad.
    /// A raw little-endian stream takes the value from the source's bytes
    /// in memory without a call; the encoding's own reader takes the rest.
    template <class T>
    std::uint64_t getInt(int width, bool isSigned, T fallback) {
        std::uint64_t bits = 0;
        if (fLittleEndianBytes && fGood && fSource.takeLittleEndian(bits, width))
            return isSigned ? signExtended(bits, width) : bits;
        if (fGood && takeInt(bits, width, isSigned))
            return bits;
        fGood = false;
        return static_cast<std::uint64_t>(fallback);
    }
    virtual bool takeInt(std::uint64_t& bits, int width, bool isSigned) = 0;
    virtual bool takeFloat(double& v, int width) = 0;
    virtual bool takeByteArray(std::vector<std::uint8_t>& bytes) = 0;
    virtual bool takeByteRun(std::uint8_t* bytes, std::size_t count);
    bool take(void* bytes, std::size_t count) { return fSource.take(static_cast<std::uint8_t*>(bytes), count); }
    static std::uint64_t signExtended(std::uint64_t bits, int width) {
        const int shift = 64 - 8 * width;
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(bits << shift) >> shift);
    }

    /// Values are the source's bytes, least significant first (raw bytes in
    /// little-endian order).
    bool fLittleEndianBytes = false;

private:
    friend class RWObjectReader;
    friend void rwDiscardObject(RWvistream&, RWCollectable*, void (*)(RWCollectable*));
    RWByteSource& fSource;
    // The identity table of the restore in progress, and how deep it is.
    RWObjectReadTable fReadTable;
    int fRestoreDepth = 0;
};

class RWpostream : public RWvostream {
public:
    explicit RWpostream(RWByteSink& sink) : RWvostream(sink) {}

protected:
    void putInt(std::uint64_t bits, int width, bool isSigned) override;
    void putFloat(double v, std::uint64_t bits, int width) override;
    void putByteArray(const std::uint8_t* bytes, std::size_t count) override;

private:
    void putLine(const char* text, std::size_t length);
};

class RWpistream : public RWvistream {
public:
    explicit RWpistream(RWByteSource& source) : RWvistream(source) {}

protected:
    bool takeInt(std::uint64_t& bits, int width, bool isSigned) override;
    bool takeFloat(double& v, int width) override;
    bool takeByteArray(std::vector<std::uint8_t>& bytes) override;

private:
    bool takeLine(char* text, std::size_t capacity, std::size_t& length);
};

class RWbostream : public RWvostream {
public:
    explicit RWbostream(RWByteSink& sink) : RWvostream(sink) {}

protected:
    void putInt(std::uint64_t bits, int width, bool isSigned) override;
    void putFloat(double v, std::uint64_t bits, int width) override;
    void putByteArray(const std::uint8_t* bytes, std::size_t count) override;
    void putByteRun(const std::uint8_t* bytes, std::size_t count) override;
};

class RWbistream : public RWvistream {
public:
    explicit RWbistream(RWByteSource& source) : RWvistream(source) { fLittleEndianBytes = true; }

protected:
    bool takeInt(std::uint64_t& bits, int width, bool isSigned) override;
    bool takeFloat(double& v, int width) override;
    bool takeByteArray(std::vector<std::uint8_t>& bytes) override;
    bool takeByteRun(std::uint8_t* bytes, std::size_t count) override;

    bool fBigEndian = false;
};

class RWeostream : public RWbostream {
public:
    /// Writes the byte-order mark at once.
    explicit RWeostream(RWByteSink& sink);
};

class RWeistream : public RWbistream {
public:
    /// Reads the byte-order mark at once; a missing or unknown mark makes the
    /// stream bad.
    explicit RWeistream(RWByteSource& source);
};
