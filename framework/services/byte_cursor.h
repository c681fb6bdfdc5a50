// One bounds-checked cursor over borrowed bytes, through which outside data
// (font files above all) is read. Every read checks the bytes left: a read
// past the end answers 0, reads nothing and leaves the cursor failed, and a
// failed cursor answers 0 to every later read, so a caller may read a whole
// record and test `ok()` once. A table or record is read through a `slice`
// of its own so that no read runs into the next one.
//
// The cursor borrows the bytes; they must outlive it and its slices.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>
#include <span>

class GByteCursor {
public:
    GByteCursor() = default;
    explicit GByteCursor(std::span<const BYTE> bytes) : fBytes(bytes) {}
    GByteCursor(const BYTE* data, size_t size) : fBytes(data, data ? size : 0) {}

    /// False once a read or move went past the end.
    bool ok() const { return fOk; }
    size_t size() const { return fBytes.size(); }
    size_t position() const { return fPosition; }
    size_t remaining() const { return fBytes.size() - fPosition; }
    std::span<const BYTE> bytes() const { return fBytes; }

    /// Moves to `offset` from the start; past the end fails the cursor.
    GByteCursor& seek(size_t offset);
    /// Moves on by `count` bytes; past the end fails the cursor.
    GByteCursor& skip(size_t count);

    BYTE u8();
    WORD be16();
    SHORT sbe16() { return static_cast<SHORT>(be16()); }
    DWORD be32();
    WORD le16();
    DWORD le32();
    /// The next `count` bytes, the cursor moving past them; empty on failure.
    std::span<const BYTE> take(size_t count);

    /// A new cursor over `length` bytes from `offset` (from the start), or a
    /// failed empty one when they do not lie within this cursor's bytes.
    GByteCursor slice(size_t offset, size_t length) const;
    /// The bytes from `offset` to the end, or a failed empty cursor.
    GByteCursor sliceFrom(size_t offset) const;

    /// Whether `length` bytes from `offset` lie within `size` bytes, in a
    /// form that cannot wrap.
    static bool fits(size_t offset, size_t length, size_t size) {
        return offset <= size && length <= size - offset;
    }

private:
    /// The next `count` bytes, or null (and the cursor failed).
    const BYTE* advance(size_t count);
    static GByteCursor failed();

    std::span<const BYTE> fBytes;
    size_t fPosition = 0;
    bool fOk = true;
};
