#include "platform/toolsh/file_manager.h"

#include "platform/toolsh/crc32c.h"
#include "platform/toolsh/file_system.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#ifdef PD_KERNEL
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::uint32_t kMagic = 0x53524450;  // "PDRS"
// 2: the checksums are CRC-32C (1 had zlib's crc32); a file of the other
// version is refused.
constexpr std::uint32_t kFileManagerVersion = 2;
constexpr std::uint32_t kStateOpen = 1;
constexpr std::uint32_t kStateClosed = 2;
constexpr std::uint64_t kFileManagerHeaderSize = 32;
// Capacity, length and crc before every block's bytes.
constexpr std::uint64_t kBlockHead = 12;
// Offsets are 32-bit; the last few values are reserved for RWNIL.
constexpr std::uint64_t kMaxEnd = 0xFFFFFFF0;
// A remainder smaller than this stays with the block it was cut from.
constexpr std::uint64_t kMinSplit = kBlockHead + 16;

// Negative: no budget.
std::atomic<std::int64_t> gWriteBudget{-1};
std::atomic<std::uint64_t> gBytesWritten{0};

// The store's file: a descriptor of the host's in the user-mode libraries;
// in the kernel flavour, which has no C library files, a file of the kit's
// installed file system (the kernel layer's streams).
#ifdef PD_KERNEL
bool fileManagerIsOpen(const StoreFile& file) {
    return file != nullptr;
}

StoreFile openStore(const std::string& name, bool create) {
    return RWCurrentFileSystem().openOwn(name.c_str(), create ? RWOwnOpen::kCreate : RWOwnOpen::kExisting);
}

std::optional<std::uint64_t> storeSize(StoreFile& file) {
    if (!file->seek(0, SEEK_END))
        return std::nullopt;
    const std::int64_t end = file->tell();
    return end < 0 ? std::nullopt : std::optional<std::uint64_t>(end);
}

bool emptyStore(StoreFile& file) {
    return file->truncate(0);
}

long writeStoreAt(StoreFile& file, const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
    if (!file->seek(static_cast<std::int64_t>(offset), SEEK_SET))
        return -1;
    return static_cast<long>(file->write(bytes, count));
}

long readStoreAt(StoreFile& file, std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
    if (!file->seek(static_cast<std::int64_t>(offset), SEEK_SET))
        return -1;
    return static_cast<long>(file->read(bytes, count));
}

// The file holds writes back: a store is whole only once they are sent.
bool flushStore(StoreFile& file) {
    return file->flush();
}

void closeStore(StoreFile&) {}
#else
bool fileManagerIsOpen(const StoreFile& file) {
    return file >= 0;
}

StoreFile openStore(const std::string& name, bool create) {
    return RWOpenOwnFile(name.c_str(), create ? RWOwnOpen::kCreate : RWOwnOpen::kExisting);
}

std::optional<std::uint64_t> storeSize(StoreFile& file) {
    struct stat info {};
    if (::fstat(file, &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool emptyStore(StoreFile& file) {
    return ::ftruncate(file, 0) == 0;
}

long writeStoreAt(StoreFile& file, const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
    return ::pwrite(file, bytes, count, static_cast<off_t>(offset));
}

long readStoreAt(StoreFile& file, std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
    return ::pread(file, bytes, count, static_cast<off_t>(offset));
}

bool flushStore(StoreFile&) {
    return true;
}

void closeStore(StoreFile& file) {
    if (file >= 0)
        ::close(file);
}
#endif

void fileManagerPutDword(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t fileManagerGetDword(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0) {
    return rwCrc32c(bytes, count, crc);
}

}  // namespace

struct RWFileManager::Header {
    std::uint32_t state = 0;
    RWoffset root = RWNIL;
    RWoffset freeList = RWNIL;
    std::uint32_t end = 0;
};

std::uint64_t RWFileManager::bytesWrittenForTesting() {
    return gBytesWritten.load();
}

void RWFileManager::setWriteBudgetForTesting(std::optional<std::uint64_t> bytes) {
    gWriteBudget.store(bytes ? static_cast<std::int64_t>(*bytes) : -1);
}

RWFileManager::RWFileManager(const char* name, bool create) : fName(name ? name : "") {
    fFile = openStore(fName, create);
    if (!fileManagerIsOpen(fFile)) {
        fail();
        return;
    }
    const std::optional<std::uint64_t> size = storeSize(fFile);
    if (!size) {
        fail();
        return;
    }
    fFileSize = *size;
    // An empty file is one just created, here or by a caller that reserved
    // the name.
    if (fFileSize == 0)
        startNew();
    else
        openExisting();
}

RWFileManager::~RWFileManager() {
    closeStore(fFile);
}

bool RWFileManager::fail() {
    fError = true;
    return false;
}

bool RWFileManager::startNew() {
    fNew = true;
    fRoot = RWNIL;
    fEnd = kFileManagerHeaderSize;
    fFileSize = 0;
    fFree.clear();
    return writeHeader(kStateOpen, RWNIL);
}

bool RWFileManager::openExisting() {
    Header header;
    if (!readHeader(header))
        return fail();
    fRoot = header.root;
    fEnd = header.end;
    fOpenedFreeList = header.freeList;
    if (header.freeList != RWNIL && !readFreeList(header.freeList))
        return fail();
    return writeHeader(kStateOpen, RWNIL);
}

bool RWFileManager::readHeader(Header& header) {
    std::uint8_t bytes[kFileManagerHeaderSize];
    if (!get(0, bytes, sizeof bytes))
        return false;
    if (fileManagerGetDword(bytes) != kMagic || fileManagerGetDword(bytes + 4) != kFileManagerVersion ||
        fileManagerGetDword(bytes + 28) != crcOf(bytes, 28))
        return false;
    header.state = fileManagerGetDword(bytes + 8);
    header.root = fileManagerGetDword(bytes + 12);
    header.freeList = fileManagerGetDword(bytes + 16);
    header.end = fileManagerGetDword(bytes + 20);
    // A file still marked open was cut off in mid-session.
    return header.state == kStateClosed && header.end >= kFileManagerHeaderSize && header.end <= fFileSize;
}

bool RWFileManager::writeHeader(std::uint32_t state, RWoffset freeList) {
    std::uint8_t bytes[kFileManagerHeaderSize] = {};
    fileManagerPutDword(bytes, kMagic);
    fileManagerPutDword(bytes + 4, kFileManagerVersion);
    fileManagerPutDword(bytes + 8, state);
    fileManagerPutDword(bytes + 12, fRoot);
    fileManagerPutDword(bytes + 16, freeList);
    fileManagerPutDword(bytes + 20, static_cast<std::uint32_t>(fEnd));
    fileManagerPutDword(bytes + 28, crcOf(bytes, 28));
    return put(0, bytes, sizeof bytes);
}

// The list is a count and (offset, extent) pairs; its own block is free
// again once it has been read.
bool RWFileManager::readFreeList(RWoffset offset) {
    std::vector<std::uint8_t> bytes;
    if (!readBlock(offset, bytes) || bytes.size() < 4)
        return false;
    const std::uint32_t count = fileManagerGetDword(bytes.data());
    if (count > (bytes.size() - 4) / 8 || bytes.size() != 4 + std::uint64_t{count} * 8)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t start = fileManagerGetDword(bytes.data() + 4 + 8 * i);
        const std::uint64_t extent = fileManagerGetDword(bytes.data() + 8 + 8 * i);
        if (start < kFileManagerHeaderSize || start >= fEnd || extent < kBlockHead || extent > fEnd - start || !addFree(start, extent))
            return false;
    }
    deallocate(offset);
    return !fError;
}

bool RWFileManager::isFree(std::uint64_t offset) const {
    auto after = fFree.upper_bound(offset);
    if (after == fFree.begin())
        return false;
    --after;
    return offset - after->first < after->second;
}

bool RWFileManager::addFree(std::uint64_t offset, std::uint64_t extent) {
    auto next = fFree.lower_bound(offset);
    if (next != fFree.end() && extent > next->first - offset)
        return false;
    if (next != fFree.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second > offset)
            return false;
        if (previous->first + previous->second == offset) {
            offset = previous->first;
            extent += previous->second;
            fFree.erase(previous);
        }
    }
    if (next != fFree.end() && offset + extent == next->first) {
        extent += next->second;
        fFree.erase(next);
    }
    fFree[offset] = extent;
    return true;
}

RWoffset RWFileManager::takeSpace(std::uint64_t extent) {
    // `reserve` may widen the extent: the head names the widened one.
    const RWoffset offset = reserve(extent);
    return headBlock(offset, extent);
}

RWoffset RWFileManager::headBlock(RWoffset offset, std::uint64_t extent) {
    if (offset == RWNIL)
        return RWNIL;
    std::uint8_t head[kBlockHead] = {};
    fileManagerPutDword(head, static_cast<std::uint32_t>(extent - kBlockHead));
    return put(offset, head, sizeof head) ? offset : RWNIL;
}

// First fit in the free list, else at the end; a rest too small to hold a
// block goes with it.
RWoffset RWFileManager::reserve(std::uint64_t& extent) {
    for (auto it = fFree.begin(); it != fFree.end(); ++it) {
        if (it->second < extent)
            continue;
        const std::uint64_t offset = it->first;
        const std::uint64_t left = it->second - extent;
        fFree.erase(it);
        if (left >= kMinSplit)
            fFree[offset + extent] = left;
        else
            extent += left;
        return static_cast<RWoffset>(offset);
    }
    return reserveAtEnd(extent);
}

RWoffset RWFileManager::reserveAtEnd(std::uint64_t extent) {
    if (extent > kMaxEnd - fEnd) {
        fail();
        return RWNIL;
    }
    const std::uint64_t offset = fEnd;
    fEnd += extent;
    return static_cast<RWoffset>(offset);
}

RWoffset RWFileManager::append(std::uint64_t extent) {
    return headBlock(reserveAtEnd(extent), extent);
}

RWoffset RWFileManager::allocate(std::uint32_t size) {
    if (fError)
        return RWNIL;
    return takeSpace(kBlockHead + size);
}

bool RWFileManager::blockCapacity(RWoffset offset, std::uint32_t& capacity) {
    std::uint8_t head[kBlockHead];
    return blockHead(offset, head, capacity);
}

bool RWFileManager::blockHead(RWoffset offset, std::uint8_t* head, std::uint32_t& capacity) {
    if (offset < kFileManagerHeaderSize || offset >= fEnd || fEnd - offset < kBlockHead || isFree(offset) ||
        !get(offset, head, kBlockHead))
        return fail();
    capacity = fileManagerGetDword(head);
    if (capacity > fEnd - offset - kBlockHead)
        return fail();
    return true;
}

void RWFileManager::deallocate(RWoffset offset) {
    std::uint32_t capacity = 0;
    if (fError || !blockCapacity(offset, capacity))
        return;
    if (!addFree(offset, kBlockHead + capacity))
        fail();
}

bool RWFileManager::writeBlock(RWoffset offset, std::span<const std::uint8_t> bytes) {
    std::uint32_t capacity = 0;
    if (fError || !blockCapacity(offset, capacity))
        return false;
    if (bytes.size() > capacity)
        return fail();
    return putBlock(offset, capacity, bytes);
}

// The block is written whole, head and bytes at once, where `allocate` and
// `writeBlock` write its head twice and read it back in between.
RWoffset RWFileManager::storeBlock(std::span<const std::uint8_t> bytes) {
    if (fError || bytes.size() > kMaxEnd)
        return RWNIL;
    std::uint64_t extent = kBlockHead + bytes.size();
    const RWoffset offset = reserve(extent);
    if (offset == RWNIL || !putBlock(offset, static_cast<std::uint32_t>(extent - kBlockHead), bytes))
        return RWNIL;
    return offset;
}

bool RWFileManager::putBlock(RWoffset offset, std::uint32_t capacity, std::span<const std::uint8_t> bytes) {
    fBlock.resize(kBlockHead + bytes.size());
    fileManagerPutDword(fBlock.data(), capacity);
    fileManagerPutDword(fBlock.data() + 4, static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), fBlock.begin() + kBlockHead);
    std::uint32_t crc = crcOf(fBlock.data(), 8);
    crc = crcOf(bytes.data(), bytes.size(), crc);
    fileManagerPutDword(fBlock.data() + 8, crc);
    return put(offset, fBlock.data(), fBlock.size());
}

// The bytes go straight into the caller's vector, whose room a reader of
// one block after another keeps; they are dropped when the check fails.
bool RWFileManager::readBlock(RWoffset offset, std::vector<std::uint8_t>& bytes) {
    std::uint32_t capacity = 0;
    std::uint8_t head[kBlockHead];
    if (fError || !blockHead(offset, head, capacity))
        return false;
    const std::uint32_t length = fileManagerGetDword(head + 4);
    if (length > capacity)
        return fail();
    bytes.resize(length);
    if (get(offset + kBlockHead, bytes.data(), length) &&
        crcOf(bytes.data(), length, crcOf(head, 8)) == fileManagerGetDword(head + 8))
        return true;
    bytes.clear();
    return fail();
}

bool RWFileManager::commit(RWoffset root) {
    if (fError)
        return false;
    fRoot = root;
    const std::uint64_t size = 4 + 8 * fFree.size();
    std::vector<std::uint8_t> list(size);
    fileManagerPutDword(list.data(), static_cast<std::uint32_t>(fFree.size()));
    std::size_t at = 4;
    for (const auto& [start, extent] : fFree) {
        fileManagerPutDword(list.data() + at, static_cast<std::uint32_t>(start));
        fileManagerPutDword(list.data() + at + 4, static_cast<std::uint32_t>(extent));
        at += 8;
    }
    // Appended, so that the list does not change while it is written.
    const RWoffset offset = append(kBlockHead + size);
    if (offset == RWNIL || !writeBlock(offset, list))
        return false;
    return writeHeader(kStateClosed, offset) && (flushStore(fFile) || fail());
}

bool RWFileManager::closeUnchanged() {
    if (fError || fNew || fBlocksWritten)
        return false;
    return writeHeader(kStateClosed, fOpenedFreeList) && (flushStore(fFile) || fail());
}

bool RWFileManager::erase() {
    fReadAheadSize = 0;
    if (!fileManagerIsOpen(fFile) || !emptyStore(fFile))
        return fail();
    fError = false;
    return startNew();
}

bool RWFileManager::put(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
    if (!fileManagerIsOpen(fFile) || fError)
        return false;
    std::size_t allowed = count;
    std::int64_t budget = gWriteBudget.load();
    while (budget >= 0) {
        allowed = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(budget));
        if (gWriteBudget.compare_exchange_weak(budget, budget - static_cast<std::int64_t>(allowed)))
            break;
    }
    // What is read ahead may be overwritten now.
    fReadAheadSize = 0;
    fBlocksWritten = fBlocksWritten || offset >= kFileManagerHeaderSize;
    std::size_t done = 0;
    while (done < allowed) {
        const long written = writeStoreAt(fFile, bytes + done, allowed - done, offset + done);
        if (written <= 0)
            return fail();
        done += static_cast<std::size_t>(written);
    }
    gBytesWritten.fetch_add(done);
    if (allowed < count)
        return fail();
    fFileSize = std::max(fFileSize, offset + count);
    return true;
}

bool RWFileManager::readAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const long got = readStoreAt(fFile, bytes + done, count - done, offset + done);
        if (got <= 0)
            return fail();
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A store is read record by record, each a small head and payload: reading
// a window ahead saves a system call for nearly every one of them.
bool RWFileManager::get(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
    if (!fileManagerIsOpen(fFile) || fError)
        return false;
    if (offset > fFileSize || count > fFileSize - offset)
        return fail();
    if (count > kReadAhead)
        return readAt(offset, bytes, count);
    const bool held = offset >= fReadAheadStart && offset - fReadAheadStart <= fReadAheadSize &&
                      count <= fReadAheadSize - (offset - fReadAheadStart);
    if (!held) {
        if (!fReadAhead)
            fReadAhead.reset(new std::uint8_t[kReadAhead]);
        fReadAheadSize = static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, fFileSize - offset));
        fReadAheadStart = offset;
        if (!readAt(offset, fReadAhead.get(), fReadAheadSize)) {
            fReadAheadSize = 0;
            return false;
        }
    }
    std::memcpy(bytes, fReadAhead.get() + (offset - fReadAheadStart), count);
    return true;
}
