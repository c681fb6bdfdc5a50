/*
 * Carries a document from start to end: StartDocPrinterW reserves a numbered directory and opens a
 * temporary file in it, WritePrinter appends to that file, and EndDocPrinter closes it and renames
 * it to its final name. The progress lives in the PrinterHandle, where a jobFile of 0 or more
 * means a document is open, so the calls must come in that order. A separate process-wide limit,
 * guarded by a mutex, can make writes fail, fall short or vanish.
 */
#include "platform/spooler/print_jobs.h"

#include "platform/spooler/printer_handle.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/state_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {

std::mutex gLimitLock;
WritePrinterLimit gLimit;

// Answers a copy, so one WritePrinter call works with one set of limits even if another thread
// changes them meanwhile.
WritePrinterLimit currentLimit() {
    std::lock_guard guard(gLimitLock);
    return gLimit;
}

std::filesystem::path jobsDirectory() {
    return pdstore::root() / "jobs";
}

std::filesystem::path pendingFilePath(DWORD jobId) {
    return jobsDirectory() / std::to_string(jobId) / "data.tmp";
}

/// Reserves the next free job id: each job has its own directory, and
/// creating a directory succeeds for one process only.
DWORD reserveJobId() {
    std::error_code error;
    std::filesystem::create_directories(jobsDirectory(), error);
    // Ids are never given back, so the count of jobs is where free ids begin.
    DWORD id = 1;
    for (std::filesystem::directory_iterator entry(jobsDirectory(), error), end; !error && entry != end;
         entry.increment(error))
        ++id;
    // With 3 entries the search starts at 4; if another process has just made 4, mkdir fails with
    // EEXIST and 5 is tried. Any other error ends the search, and 0 means no id.
    for (int attempt = 0; attempt < 1000; ++attempt, ++id) {
        if (::mkdir((jobsDirectory() / std::to_string(id)).c_str(), 0755) == 0)
            return id;
        if (errno != EEXIST)
            break;
    }
    return 0;
}

PrinterHandle* printerWithJob(HANDLE printer) {
    PrinterHandle* handle = printerOf(printer);
    if (handle && handle->jobFile < 0) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return nullptr;
    }
    return handle;
}

/// Marks the job as one the disk has no room for.
BOOL diskFull(PrinterHandle& handle) {
    handle.jobDiskFull = true;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

}  // namespace

bool finishJob(PrinterHandle& handle) {
    const bool closed = ::close(handle.jobFile) == 0;
    // Copied out because the handle is cleared before the paths are built. Clearing it first
    // leaves it ready for another document whether or not the handover succeeds.
    const DWORD jobId = handle.jobId;
    const bool diskWasFull = handle.jobDiskFull;
    handle.jobFile = -1;
    handle.jobId = 0;
    handle.jobDiskFull = false;
    if (diskWasFull) {
        // Half a job is of no use to anyone, and kept it would leave the
        // disk full for every job after it.
        std::error_code ignored;
        std::filesystem::remove(pendingFilePath(jobId), ignored);
        return false;
    }
    // A failed close may mean lost bytes, so such a file is not renamed. Both names are in one
    // directory, which makes the rename a single step for readers.
    return closed && std::rename(pendingFilePath(jobId).c_str(), jobFilePath(jobId).c_str()) == 0;
}

std::filesystem::path jobFilePath(DWORD jobId) {
    return jobsDirectory() / std::to_string(jobId) / "data";
}

void limitWritePrinter(const WritePrinterLimit& limit) {
    std::lock_guard guard(gLimitLock);
    gLimit = limit;
}

DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* docInfo) {
    PrinterHandle* handle = printerOf(printer);
    if (!handle)
        return 0;
    if (level != 1 || !docInfo || handle->jobFile >= 0) {
        SetLastError(level != 1 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD id = reserveJobId();
    const int file = id ? ::open(pendingFilePath(id).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (file < 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return 0;
    }
    handle->jobId = id;
    handle->jobFile = file;
    return id;
}

BOOL WritePrinter(HANDLE printer, const void* bytes, DWORD count, DWORD* written) {
    if (written)
        *written = 0;
    PrinterHandle* handle = printerWithJob(printer);
    if (!handle || !written || (count > 0 && !bytes))
        return FALSE;
    const WritePrinterLimit limit = currentLimit();
    if (limit.fails) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    DWORD offered = std::min(count, limit.acceptsAtMost);
    if (limit.discards) {
        *written = offered;
        return TRUE;
    }
    const off_t size = ::lseek(handle->jobFile, 0, SEEK_CUR);
    // With diskSpace 100 and 90 bytes in the file, room is 10: an offer of 10 succeeds, while one
    // of 20 writes 10 and then fails as a full disk.
    const DWORD room = size < 0 || DWORD(size) >= limit.diskSpace ? 0 : limit.diskSpace - DWORD(size);
    const bool full = room < offered;
    offered = std::min(offered, room);
    const auto* next = static_cast<const BYTE*>(bytes);
    while (*written < offered) {
        // write may take fewer bytes than offered, so the loop goes on from *written, which stays
        // right for the caller when a later round fails.
        const ssize_t put = ::write(handle->jobFile, next + *written, offered - *written);
        if (put < 0 && (errno == ENOSPC || errno == EDQUOT))
            return diskFull(*handle);
        if (put <= 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        *written += static_cast<DWORD>(put);
    }
    return full ? diskFull(*handle) : TRUE;
}

BOOL EndPagePrinter(HANDLE printer) {
    return printerWithJob(printer) ? TRUE : FALSE;
}

BOOL EndDocPrinter(HANDLE printer) {
    PrinterHandle* handle = printerWithJob(printer);
    if (!handle)
        return FALSE;
    // Read before finishJob, which clears the flag.
    const bool diskWasFull = handle->jobDiskFull;
    if (finishJob(*handle))
        return TRUE;
    SetLastError(diskWasFull ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    return FALSE;
}
