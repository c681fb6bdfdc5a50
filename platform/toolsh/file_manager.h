// The kit's file space manager: blocks of a file handed out and taken back
// by offset, over one file opened for update (or created when missing).
//
// Our own format. The file opens with a header: magic, format version, the
// file's state (open or closed), the offset of the B-tree root and of the
// free-space list written at the last close, the end of the used space and a
// CRC-32C of the header (platform/toolsh/crc32c.h). Each block carries its
// capacity, the length of what was written into it and a CRC-32C of both and
// the bytes.
//
// Crash safety: opening a closed file first marks it open on disk; only
// `commit`, which writes the free-space list and then the header naming the
// root, marks it closed again. Nothing of the last closed state is named by
// a header until that last write, so a file cut off anywhere before it is
// refused on the next open (`Error`) and a complete one holds the last
// closed state. A file found open was left by a crash and is refused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#ifdef PD_KERNEL
#include "platform/toolsh/file_system.h"

/// The store's file: one of the kit's installed file system.
using StoreFile = std::unique_ptr<RWFileHandle>;
inline constexpr std::nullptr_t kNoStoreFile = nullptr;
#else
/// The store's file: a host file descriptor.
using StoreFile = int;
inline constexpr int kNoStoreFile = -1;
#endif

using RWoffset = std::uint32_t;
/// The offset that names no block.
constexpr RWoffset RWNIL = 0xFFFFFFFF;

class RWFileManager {
public:
    /// Opens `name` for update, or creates it when it does not exist and
    /// `create` allows. Only the caller's own regular file opens, never
    /// through a link. Check `Error` afterwards; `isNew` tells whether the
    /// file was empty.
    explicit RWFileManager(const char* name, bool create = true);
    ~RWFileManager();
    RWFileManager(const RWFileManager&) = delete;
    RWFileManager& operator=(const RWFileManager&) = delete;

    /// Sticky: once a read, write or check failed, every later call fails.
    bool Error() const { return fError; }
    bool isNew() const { return fNew; }
    /// Marks the file failed, as a reader does that found its contents
    /// damaged.
    void markBad() { fError = true; }
    const char* GetName() const { return fName.c_str(); }
    /// The bytes the file holds.
    std::uint64_t size() const { return fFileSize; }

    /// A block that holds at least `size` bytes; RWNIL when none could be had.
    RWoffset allocate(std::uint32_t size);
    /// Takes a block back; a block that is not one marks the file failed.
    void deallocate(RWoffset offset);
    /// Writes `bytes` into the block at `offset`, which they must fit.
    bool writeBlock(RWoffset offset, std::span<const std::uint8_t> bytes);
    /// A new block holding `bytes` (`allocate` and `writeBlock` in one
    /// write); RWNIL when it could not be had or written.
    RWoffset storeBlock(std::span<const std::uint8_t> bytes);
    /// Reads what the block at `offset` holds into `bytes`, checking its
    /// bounds and crc; `bytes` is left empty when it fails.
    bool readBlock(RWoffset offset, std::vector<std::uint8_t>& bytes);

    /// The B-tree root that the last close recorded (RWNIL when none).
    RWoffset start() const { return fRoot; }
    /// Writes the free-space list, then the header naming `root`, and marks
    /// the file closed: the last write of a session.
    bool commit(RWoffset root);
    /// Marks the file closed again on the state it opened with, when the
    /// session wrote no block (a session that only read): false, writing
    /// nothing, when it did, or for a file it started.
    bool closeUnchanged();
    /// Truncates the file and starts it afresh, open and empty.
    bool erase();

    /// Test hook: every manager stops writing after this many more bytes
    /// (the write that crosses it writes only its first part and fails), as
    /// a process that dies in mid-write would. `std::nullopt` lifts it.
    static void setWriteBudgetForTesting(std::optional<std::uint64_t> bytes);
    /// Test hook: the bytes every manager of the process has written.
    static std::uint64_t bytesWrittenForTesting();

private:
    struct Header;

    bool openExisting();
    bool startNew();
    bool readHeader(Header& header);
    bool writeHeader(std::uint32_t state, RWoffset freeList);
    bool readFreeList(RWoffset offset);
    bool blockCapacity(RWoffset offset, std::uint32_t& capacity);
    /// Reads the head of the block at `offset` (its 12 bytes) after
    /// checking that a block can stand there, and its capacity.
    bool blockHead(RWoffset offset, std::uint8_t* head, std::uint32_t& capacity);
    bool isFree(std::uint64_t offset) const;
    bool addFree(std::uint64_t offset, std::uint64_t extent);
    RWoffset takeSpace(std::uint64_t extent);
    /// Space for a block of `extent` bytes, which grows by a rest too small
    /// to keep; nothing is written.
    RWoffset reserve(std::uint64_t& extent);
    RWoffset reserveAtEnd(std::uint64_t extent);
    RWoffset append(std::uint64_t extent);
    /// Writes the head of a block of `extent` bytes reserved at `offset`
    /// (RWNIL passes through).
    RWoffset headBlock(RWoffset offset, std::uint64_t extent);
    bool putBlock(RWoffset offset, std::uint32_t capacity, std::span<const std::uint8_t> bytes);
    bool put(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
    bool get(std::uint64_t offset, std::uint8_t* bytes, std::size_t count);
    bool readAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count);
    bool fail();

    static constexpr std::size_t kReadAhead = 64 * 1024;

    std::string fName;
    StoreFile fFile{kNoStoreFile};
    bool fError = false;
    bool fNew = false;
    RWoffset fRoot = RWNIL;
    // The free-space list the file opened with; still whole on disk while
    // no block was written.
    RWoffset fOpenedFreeList = RWNIL;
    bool fBlocksWritten = false;
    std::uint64_t fEnd = 0;
    std::uint64_t fFileSize = 0;
    // Free extents by offset, adjacent ones merged.
    std::map<std::uint64_t, std::uint64_t> fFree;
    // The first fReadAheadSize bytes of fReadAhead are those from
    // fReadAheadStart, as last read; emptied by every write. The room is
    // never filled before a read fills it: a page file is read after each
    // write, and clearing the whole room every time cost more than the
    // reads it serves.
    std::unique_ptr<std::uint8_t[]> fReadAhead;
    std::size_t fReadAheadSize = 0;
    std::uint64_t fReadAheadStart = 0;
    // Room to put a block's head before its bytes, kept from one to the next.
    std::vector<std::uint8_t> fBlock;
};
