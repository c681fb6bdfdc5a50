/*
 * Stores a binary block of printer data as numbered chunks, with the number of chunks as a DWORD
 * under the plain name. That count is the commit mark: write deletes it first and sets it again
 * only after the last chunk is stored, and read looks at no chunk without it.
 */
#include "winnt/printer_data_block.h"

#include "platform/spooler/printer_data.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"

#include <algorithm>
#include <optional>

namespace printerdatablock {

namespace {

// Name "Block" with index 2 gives "Block:2"; the digits are ASCII, so widening them one by one is
// enough.
std::u16string chunkName(const std::u16string& name, DWORD index) {
    const std::string number = std::to_string(index);
    return name + u":" + std::u16string(number.begin(), number.end());
}

// A value of another type or size under the same name counts as no block at all.
std::optional<DWORD> storedCount(HANDLE printer, const std::u16string& name) {
    DWORD type = 0, count = 0, needed = 0;
    if (GetPrinterDataW(printer, name.c_str(), &type, reinterpret_cast<BYTE*>(&count), sizeof count, &needed) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || needed != sizeof count)
        return std::nullopt;
    return count;
}

bool writeCount(HANDLE printer, const std::u16string& name, DWORD count) {
    return SetPrinterDataW(printer, name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) ==
           ERROR_SUCCESS;
}

bool writeChunks(HANDLE printer, const std::u16string& name, const BYTE* data, DWORD length, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        const DWORD offset = i * kChunkSize;
        // The last chunk takes what is left, which is nothing when the length is a multiple of
        // kChunkSize: for 2 * kChunkSize bytes, chunk 2 starts at the end and is stored empty.
        const DWORD size = std::min(length - offset, kChunkSize);
        if (SetPrinterDataW(printer, chunkName(name, i).c_str(), REG_BINARY, data ? data + offset : nullptr, size) !=
            ERROR_SUCCESS)
            return false;
    }
    return true;
}

/// Chunks are numbered from 0 without gaps, so the first one missing ends
/// what an older or interrupted write left behind.
void removeChunksFrom(HANDLE printer, const std::u16string& name, DWORD first) {
    for (DWORD i = first; i < kMaxBlockSize / kChunkSize + 1; ++i) {
        if (DeletePrinterDataW(printer, chunkName(name, i).c_str()) != ERROR_SUCCESS)
            return;
    }
}

bool readChunks(HANDLE printer, const std::u16string& name, DWORD count, BYTE* buffer, DWORD capacity,
                DWORD* length) {
    DWORD total = 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = 0, got = 0;
        // Each chunk is read straight behind the previous one and offered only the room that
        // remains. A failure can leave earlier chunks in the buffer, but the length is then not
        // set.
        if (GetPrinterDataW(printer, chunkName(name, i).c_str(), &type, buffer + total, capacity - total, &got) !=
                ERROR_SUCCESS ||
            type != REG_BINARY)
            return false;
        total += got;
    }
    *length = total;
    return true;
}

}  // namespace

int write(HANDLE printer, const std::u16string& name, const BYTE* data, DWORD length) {
    if (length > kMaxBlockSize || (length > 0 && !data))
        return 0;
    // Always one more than the full chunks, so an empty block still has one chunk and a count of 0
    // never describes a valid block.
    const DWORD count = length / kChunkSize + 1;
    // With the count gone first, a write that fails later leaves a block that read refuses, not a
    // mix of old and new chunks. A count that did not exist is no error.
    const DWORD status = DeletePrinterDataW(printer, name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return 0;
    if (!writeChunks(printer, name, data, length, count) || !writeCount(printer, name, count))
        return 0;
    // A shorter block leaves the higher chunks of its longer predecessor behind; they go once the
    // new count no longer covers them.
    removeChunksFrom(printer, name, count);
    return 1;
}

int read(HANDLE printer, const std::u16string& name, BYTE* buffer, DWORD capacity, DWORD* length) {
    const DWORD count = storedCount(printer, name).value_or(0);
    // The limit also bounds the multiplication below against a damaged count.
    if (count == 0 || count > kMaxBlockSize / kChunkSize + 1)
        return 0;
    // This is an upper bound, since the last chunk is never full: kChunkSize + 10 bytes need a
    // buffer of 2 * kChunkSize, and the true length is known only after reading.
    const DWORD needed = count * kChunkSize;
    if (!buffer || capacity == 0 || capacity < needed) {
        if (length)
            *length = needed;
        // Without a buffer the call is a size query and succeeds; a buffer that is too small gets
        // the same size but fails.
        return !buffer || capacity == 0 ? 1 : 0;
    }
    DWORD total = 0;
    if (!readChunks(printer, name, count, buffer, capacity, &total))
        return 0;
    if (length)
        *length = total;
    return 1;
}

}  // namespace printerdatablock
