// The engine's side of a PDEV: the engine handle (HDEV) it gives the driver
// at enable time, the driver's PDEV handle once enabled, and the abort flag
// of the job printing through it. The engine (the host, or a test acting as
// it) makes one before enabling a PDEV and deletes it after disabling.
#pragma once

#include "platform/gdi/surface_object.h"

/// A new engine device for printing on `printer` (borrowed).
HDEV createEngineDevice(HANDLE printer);
/// The printer the engine device prints on, or null for an unknown one.
HANDLE engineDevicePrinter(HDEV hdev);
/// Records the PDEV the driver answered for the engine device.
void bindEngineDevice(HDEV hdev, DHPDEV dhpdev);
/// The PDEV of the engine device, or null for an unknown or unbound one.
DHPDEV enginePdev(HDEV hdev);
/// Sets the abort flag of the job on the engine device, as the spooler does
/// when the job is cancelled.
void setEngineDeviceAborted(HDEV hdev, BOOL aborted);
void deleteEngineDevice(HDEV hdev);

/// TRUE when the job printing through the surface's engine device was
/// cancelled; FALSE for a surface without one.
BOOL EngCheckAbort(SURFOBJ* pso);
