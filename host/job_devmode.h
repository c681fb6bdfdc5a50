// The DEVMODE a job hands the driver, built with the driver's own DEVMODE
// class as the user-interface library builds it for an application: the
// printer's settings (its stored DEVMODE, else the defaults of its driver's
// data file), the script's public values merged in, and the application
// flags of the printing process in the private header (byte 256).
#pragma once

#include "host/job_script.h"
#include "platform/win32/windows_types.h"

#include <vector>

/// The application flags of each rendering mode a script or `--render`
/// asks for: vector 0, graphics in bands 0x400000, everything in bands
/// 0x200000, everything in one band 0x2200000.
DWORD applicationFlagsFor(JobRender render);

/// The job's whole DEVMODE (the public part and the private one), or empty
/// when the printer's driver or its data file cannot be read. `render`
/// gives the application flags; without it they are 0.
std::vector<BYTE> buildJobDevmode(HANDLE printer, const std::u16string& printerName, const JobScript& script,
                                  std::optional<JobRender> render);
