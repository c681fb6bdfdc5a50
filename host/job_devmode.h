// The DEVMODE a job hands the driver, built with the driver's own DEVMODE
// class as the user-interface library builds it for an application: the
// printer's settings (its stored DEVMODE, else the defaults of its driver's
// data file), the script's public values merged in, and the application
// flags of the printing process in the private header (byte 256), and the
// script's driver settings in the settings image.
#pragma once

#include "host/job_script.h"
#include "framework/core/persistent.h"
#include "platform/win32/windows_types.h"

#include <string>

#include <vector>

/// The application flags of each rendering mode a script or `--render`
/// asks for: vector 0, graphics in bands 0x400000, everything in bands
/// 0x200000, everything in one band 0x2200000.
DWORD applicationFlagsFor(JobRender render);

/// True when the script sets a public value (paper, orientation, copies,
/// duplex) or a driver setting of the DEVMODE.
bool setsDevmodeValues(const JobScript& script);

/// The job's whole DEVMODE (the public part and the private one), or empty
/// when the printer's driver or its data file cannot be read, or when a
/// driver setting of the script is not one of the printer's (then
/// `settingFault`, when given, says "LINE: reason"). `render` gives the
/// application flags; without it they are 0. The script's driver settings
/// go into the settings image of the private part, as the user-interface
/// library puts the settings its pages change.
std::vector<BYTE> buildJobDevmode(HANDLE printer, const std::u16string& printerName, const JobScript& script,
                                  std::optional<JobRender> render, std::string* settingFault = nullptr);

/// Gives each setting its value in `tree`, found by id below it; the first
/// that names no value or text setting of the tree, or gives a text to a
/// value or a value to a text, stops it: "LINE: reason". Empty when all
/// were set.
std::string applyJobSettings(MPersistent& tree, const std::vector<JobSetting>& settings);
