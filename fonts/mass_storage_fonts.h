// The printer's mass-storage font devices and their per-printer settings.
// Ten devices (0 to 9): two ROM add-on slots, two printer disks, two flash
// devices and four font DIMMs; 10 stands for no device. For each the user
// names a font data file, kept as printer data, relative to the driver
// directory when it lies there; "DisabledMSDs" keeps two state bits per
// device and "MassStorageFonts" whether any device is in use.
//
// Every function takes the printer whose data it reads or writes and goes
// through the installed platform services; without them reads answer the
// defaults and writes do nothing.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

class GPrinterInstance;

/// How many devices there are, and the number that stands for none.
constexpr int kMassStorageDevices = 10;
constexpr int kNoMassStorageDevice = 10;
/// The first font DIMM: DIMMs take part only when the user enables them.
constexpr int kFirstFontDimm = 6;

/// The device's path setting ("ROMAddOnFonts1" …), or null for no device.
const char16_t* massStorageFontPathSetting(int device);
/// The object id of the device's font list inside the added fonts; 0 for
/// no device.
DWORD massStorageFontListId(int device);
/// Where the device's fonts live (GDeviceFontDescription's location).
LONG massStorageFontLocation(int device);

/// Stores the device's font data file, without the driver directory and its
/// separator when the path lies there.
void writeMassStorageFontPath(const GPrinterInstance* instance, int device, const std::u16string& path);
/// The device's font data file as a full path; empty when none is stored.
std::u16string readMassStorageFontPath(const GPrinterInstance* instance, int device);

bool isMassStorageFontsEnabled(const GPrinterInstance* instance);
void setMassStorageFontsEnabled(const GPrinterInstance* instance, int flag);

/// The device's two bits of "DisabledMSDs" (0 to 3).
int getMassStorageDeviceState(const GPrinterInstance* instance, int device);
/// Replaces the device's two bits; answers 1.
int setMassStorageDeviceState(GPrinterInstance* instance, int device, int state);

/// The first device of first..last without a stored path; when all have
/// one, the first that is undecided or switched off (state 0 or 2); else
/// kNoMassStorageDevice.
int findFreeMassStorageDevice(const GPrinterInstance* instance, int first, int last);

/// Recomputes "MassStorageFonts"; answers 1 when it changed.
int updateMassStorageFontsSetting(GPrinterInstance* instance);
