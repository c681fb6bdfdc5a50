// The engine's side of a PDEV: the engine handle (HDEV) it gives the driver
// at enable time, the driver's PDEV handle once enabled, and the abort flag
// of the job printing through it. The engine (the host, or a test acting as
// it) makes one before enabling a PDEV and deletes it after disabling.
#pragma once

#include "platform/gdi/device_info.h"
#include "platform/gdi/surface_object.h"

/// A new engine device for printing on `printer` (borrowed).
HDEV createEngineDevice(HANDLE printer);
/// The printer the engine device prints on, or null for an unknown one.
HANDLE engineDevicePrinter(HDEV hdev);
/// Records the PDEV the driver answered for the engine device.
void bindEngineDevice(HDEV hdev, DHPDEV dhpdev);
/// The PDEV of the engine device, or null for an unknown or unbound one.
DHPDEV enginePdev(HDEV hdev);
/// Keeps what the engine draws by of the driver's GDIINFO for the engine
/// device: its resolution and the style steps of cosmetic lines.
void setEngineDeviceInfo(HDEV hdev, const GDIINFO& info);
/// The device pixels one pixel of a hatch or pattern brush covers on the
/// surface: the brush keeps the size it has at 150 dpi (in whole pixels of
/// the device) on a surface of an engine device whose resolution is known;
/// 1 on any other.
LONG enginePatternCell(const SURFOBJ* pso);
/// The device pixels one style unit of a cosmetic line covers on the
/// surface, from its engine device's style steps (the device's x and y
/// steps are taken as one); 1 when they are unknown.
double engineStyleUnit(const SURFOBJ* pso);
/// Sets the abort flag of the job on the engine device, as the spooler does
/// when the job is cancelled.
void setEngineDeviceAborted(HDEV hdev, BOOL aborted);
void deleteEngineDevice(HDEV hdev);

/// TRUE when the job printing through the surface's engine device was
/// cancelled; FALSE for a surface without one.
BOOL EngCheckAbort(SURFOBJ* pso);
