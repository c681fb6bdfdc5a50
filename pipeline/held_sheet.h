// An open sheet's bytes, kept back until the sheet ends (pipeline/pdl.h
// says why). A sheet of drawings fits in memory; past a bound its bytes go
// to a spool file in the printer's temporary directory, made as the page
// spool makes its files (filters/spool_files.h: its user's alone, made
// exclusively under a lock of the job's, reclaimed by a later job start
// when the job was killed), so that memory stays flat whatever the sheet
// holds: a sheet of full-page images runs to hundreds of megabytes.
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
    /// Hands every kept byte, in order, to `send` and forgets them; false
    /// when the spool file lost some (none are sent then).
    bool release(const std::function<void(const BYTE*, DWORD)>& send);
    /// Forgets every kept byte.
    void drop();

private:
    /// Moves the bytes in memory into a new spool file; false when none
    /// could be made (the bytes stay in memory).
    bool spill();
    bool writeToFile(const BYTE* data, DWORD length);
    /// Removes the spool file and lets go of its lock.
    void closeFile();

    GRenderDevice* fDevice = nullptr;
    std::vector<BYTE> fMemory;
    std::unique_ptr<GSpoolFiles> fFiles;
    std::unique_ptr<RWFileHandle> fFile;
    std::string fPath;  // host form, of the open spool file
    DWORD fSheets = 0;
    bool fSpillRefused = false;
    bool fLost = false;
};
