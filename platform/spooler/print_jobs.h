// The spooler's jobs: a document started on an open printer collects the
// bytes written to it in a job file, which the spooler takes over whole
// when the document ends (until then the bytes sit in a temporary file, so
// a reader never sees half a job). Job ids are unique among the processes
// that share the store.
#pragma once

#include "platform/win32/windows_types.h"

#include <filesystem>

struct DOC_INFO_1W {
    WCHAR* pDocName;
    WCHAR* pOutputFile;
    WCHAR* pDatatype;
};

/// Starts a document (level 1) and answers its job id, or 0.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* docInfo);
/// Appends the bytes to the job; `*written` receives how many it took.
BOOL WritePrinter(HANDLE printer, const void* bytes, DWORD count, DWORD* written);
BOOL EndPagePrinter(HANDLE printer);
/// Ends the document and hands the job file over; a job the disk filled
/// under is removed instead (FALSE, ERROR_DISK_FULL).
BOOL EndDocPrinter(HANDLE printer);

/// Where the bytes of an ended job are.
std::filesystem::path jobFilePath(DWORD jobId);

/// Makes WritePrinter fail, or take at most `acceptsAtMost` bytes a call
/// (answering success with fewer bytes written), as a spooler under strain
/// may, or take the bytes and drop them (`discards`), as a spooler whose
/// port prints to nowhere does, or fill the disk at `diskSpace` bytes of
/// job file (the call that reaches it writes what fits and fails with
/// ERROR_DISK_FULL); `limitWritePrinter({})` lifts them all.
struct WritePrinterLimit {
    bool fails = false;
    DWORD acceptsAtMost = 0xFFFFFFFF;
    bool discards = false;
    DWORD diskSpace = 0xFFFFFFFF;
};
void limitWritePrinter(const WritePrinterLimit& limit);
