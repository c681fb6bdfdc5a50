#include "winnt/services/printer_data_block.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "winnt/services/printer_data_lock.h"
#include "winnt/services/spooler_calls.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace printerdatablock {

namespace {

std::u16string chunkName(const std::u16string& name, DWORD index) {
    const std::string number = std::to_string(index);
    return name + u":" + std::u16string(number.begin(), number.end());
}

std::optional<DWORD> storedCount(HANDLE printer, const std::u16string& name) {
    DWORD type = 0, count = 0, needed = 0;
    if (spoolerGetPrinterData(printer, name.c_str(), &type, reinterpret_cast<BYTE*>(&count), sizeof count, &needed) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || needed != sizeof count)
        return std::nullopt;
    return count;
}

bool writeCount(HANDLE printer, const std::u16string& name, DWORD count) {
    return spoolerSetPrinterData(printer, name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) ==
           ERROR_SUCCESS;
}

bool writeChunks(HANDLE printer, const std::u16string& name, const BYTE* data, DWORD length, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        const DWORD offset = i * kChunkSize;
        const DWORD size = std::min(length - offset, kChunkSize);
        if (spoolerSetPrinterData(printer, chunkName(name, i).c_str(), REG_BINARY, data ? data + offset : nullptr, size) !=
            ERROR_SUCCESS)
            return false;
    }
    return true;
}

// Chunks are numbered from 0 without gaps, so the first one missing ends
// what an older or interrupted write left behind.
void removeChunksFrom(HANDLE printer, const std::u16string& name, DWORD first) {
    for (DWORD i = first; i < kMaxBlockSize / kChunkSize + 1; ++i) {
        if (spoolerDeletePrinterData(printer, chunkName(name, i).c_str()) != ERROR_SUCCESS)
            return;
    }
}

bool readChunks(HANDLE printer, const std::u16string& name, DWORD count, BYTE* buffer, DWORD capacity,
                DWORD* length) {
    DWORD total = 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = 0, got = 0;
        if (spoolerGetPrinterData(printer, chunkName(name, i).c_str(), &type, buffer + total, capacity - total, &got) !=
                ERROR_SUCCESS ||
            type != REG_BINARY)
            return false;
        total += got;
    }
    *length = total;
    return true;
}

std::u16string stagingName(const std::u16string& name) {
    return name + u":next";
}

bool validCount(DWORD count) {
    return count > 0 && count <= kMaxBlockSize / kChunkSize + 1;
}

/// Copies the staged block, whose count stands, over the block, then
/// removes it: its count first, so a copy cut short is simply done again.
bool switchToStaged(HANDLE printer, const std::u16string& name, DWORD count) {
    const std::u16string staged = stagingName(name);
    std::vector<BYTE> bytes(count * kChunkSize);
    DWORD length = 0;
    if (!readChunks(printer, staged, count, bytes.data(), static_cast<DWORD>(bytes.size()), &length) ||
        !writeChunks(printer, name, bytes.data(), length, count) || !writeCount(printer, name, count))
        return false;
    removeChunksFrom(printer, name, count);
    if (spoolerDeletePrinterData(printer, staged.c_str()) != ERROR_SUCCESS)
        return false;
    removeChunksFrom(printer, staged, 0);
    return true;
}

/// Finishes what a writer that stopped left: a staged block whose count
/// stands goes in, chunks staged without a count go.
bool finishEarlierWrite(HANDLE printer, const std::u16string& name) {
    const std::u16string staged = stagingName(name);
    const std::optional<DWORD> count = storedCount(printer, staged);
    if (count && validCount(*count))
        return switchToStaged(printer, name, *count);
    if (count && spoolerDeletePrinterData(printer, staged.c_str()) != ERROR_SUCCESS)
        return false;
    removeChunksFrom(printer, staged, 0);
    return true;
}

/// Where the stored block lies, under the printer's lock: its value name
/// (the staged block's once its count stands) and its chunk count.
struct StoredBlock {
    std::u16string source;
    DWORD count = 0;
};

std::optional<StoredBlock> findStored(HANDLE printer, const std::u16string& name) {
    const std::u16string staged = stagingName(name);
    const std::optional<DWORD> stagedCount = storedCount(printer, staged);
    StoredBlock block{stagedCount ? staged : name, stagedCount ? *stagedCount : storedCount(printer, name).value_or(0)};
    if (!validCount(block.count))
        return std::nullopt;
    return block;
}

/// True when the block was never stored, found without the lock: a
/// block's count, once written, is only ever replaced, so a staged count
/// missing and then the block's own count missing mean that at the first
/// look there was neither. Most blocks a job asks for are of this kind.
bool neverStored(HANDLE printer, const std::u16string& name) {
    return !storedCount(printer, stagingName(name)) && !storedCount(printer, name);
}

}  // namespace

int write(HANDLE printer, const std::u16string& name, const BYTE* data, DWORD length) {
    if (length > kMaxBlockSize || (length > 0 && !data))
        return 0;
    const GPrinterDataLock lock(printer);
    if (!lock || !finishEarlierWrite(printer, name))
        return 0;
    const DWORD count = length / kChunkSize + 1;
    const std::u16string staged = stagingName(name);
    if (!writeChunks(printer, staged, data, length, count) || !writeCount(printer, staged, count))
        return 0;
    // The new block is stored now; what is left is tidying that the next
    // write repeats when it fails here.
    switchToStaged(printer, name, count);
    return 1;
}

int read(HANDLE printer, const std::u16string& name, BYTE* buffer, DWORD capacity, DWORD* length) {
    if (neverStored(printer, name))
        return 0;
    const GPrinterDataLock lock(printer);
    const std::optional<StoredBlock> block = lock ? findStored(printer, name) : std::nullopt;
    if (!block)
        return 0;
    const DWORD needed = block->count * kChunkSize;
    if (!buffer || capacity == 0 || capacity < needed) {
        if (length)
            *length = needed;
        return !buffer || capacity == 0 ? 1 : 0;
    }
    DWORD total = 0;
    if (!readChunks(printer, block->source, block->count, buffer, capacity, &total))
        return 0;
    if (length)
        *length = total;
    return 1;
}

int readWhole(HANDLE printer, const std::u16string& name, std::vector<BYTE>& bytes) {
    if (neverStored(printer, name))
        return 0;
    const GPrinterDataLock lock(printer);
    const std::optional<StoredBlock> block = lock ? findStored(printer, name) : std::nullopt;
    if (!block)
        return 0;
    std::vector<BYTE> room(block->count * kChunkSize);
    DWORD total = 0;
    if (!readChunks(printer, block->source, block->count, room.data(), static_cast<DWORD>(room.size()), &total))
        return 0;
    room.resize(total);
    bytes = std::move(room);
    return 1;
}

}  // namespace printerdatablock
