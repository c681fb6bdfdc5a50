// An open sheet's bytes, kept back until the sheet ends (pipeline/pdl.h
// says why). A sheet of drawings fits in memory; past a bound its bytes go
// to a spool file in the printer's temporary directory, made as the page
// spool makes its files (filters/spool_files.h: its user's alone, made
// exclusively under a lock of the job's, reclaimed by a later job start
// when the job was killed), so that memory stays flat whatever the sheet
// holds: a sheet of full-page images runs to hundreds of megabytes. A sheet
// that no file takes (no device, a missing or full directory) stays in
// memory up to a limit; past it the sheet is lost, and its release fails
// with why no file took it.
#pragma once

#include "platform/win32/windows_types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GRenderDevice;
class GSpoolFiles;
class RWFileHandle;

class GHeldSheet {
public:
    GHeldSheet();
    ~GHeldSheet();
    GHeldSheet(const GHeldSheet&) = delete;
    GHeldSheet& operator=(const GHeldSheet&) = delete;

    /// The device (borrowed) whose temporary directory takes the bytes past
    /// the bound; without one they stay in memory.
    void setDevice(GRenderDevice* device) { fDevice = device; }
    /// Keeps `length` bytes after those kept.
    void keep(const BYTE* data, DWORD length);
    /// Hands every kept byte, in order, to `send` and forgets them; answers
    /// 0, or for a lost sheet (none of it is sent then) why no file took it
    /// all: a page spool status (`GPageSpool::kNoDirectory`, ...).
    WORD release(const std::function<void(const BYTE*, DWORD)>& send);
    /// Forgets every kept byte.
    void drop();

private:
    /// Keeps bytes in memory, growing it no further than the limit; false
    /// when the sheet would pass it.
    bool keepInMemory(const BYTE* data, DWORD length);
    /// Moves the bytes in memory into a new spool file; the status of why
    /// none could take them (they stay in memory then), or 0.
    WORD spill();
    bool writeToFile(const BYTE* data, DWORD length);
    /// Forgets the sheet's bytes and keeps no more, `status` saying why.
    void lose(WORD status);
    /// Removes the spool file and lets go of its lock.
    void closeFile();

    GRenderDevice* fDevice = nullptr;
    std::vector<BYTE> fMemory;
    std::unique_ptr<GSpoolFiles> fFiles;
    std::unique_ptr<RWFileHandle> fFile;
    std::string fPath;  // host form, of the open spool file
    DWORD fSheets = 0;
    WORD fSpillRefused = 0;  // why no file took the sheet, or 0
    WORD fLost = 0;  // why the sheet was lost, or 0
};
