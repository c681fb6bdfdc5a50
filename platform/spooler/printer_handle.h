// What an open printer handle holds, shared by the spooler stand-in's calls:
// the printer's registry key, the rights it was opened with and the job in
// progress on it.
#pragma once

#include "platform/win32/kernel_object.h"
#include "platform/win32/windows_types.h"

#include <filesystem>
#include <string>

struct PrinterHandle : KernelObject {
    ~PrinterHandle() override;

    std::u16string printerName;
    std::u16string keyPath;
    std::u16string dataKeyPath;  // the key of its printer data, below keyPath
    DWORD access = 0;
    // The job's id and the descriptor of its file while a document is open.
    DWORD jobId = 0;
    int jobFile = -1;
    // Set when the disk filled under the job: its file is not kept.
    bool jobDiskFull = false;
};

/// The open printer of `handle`, or null (ERROR_INVALID_HANDLE).
PrinterHandle* printerOf(HANDLE handle);

/// Closes the job in progress and hands its file to the spooler; a job
/// the disk had no room for is removed instead (false).
bool finishJob(PrinterHandle& handle);

/// The registry key of a printer below HKEY_LOCAL_MACHINE.
std::u16string printerKeyPath(std::u16string_view printerName);
