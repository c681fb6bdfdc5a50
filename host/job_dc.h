// The printer DC of a played job, as an application holds it: it stands
// for the page without pixels of its own, answering the PDEV's page size
// and resolution, and hands every escape made on it to the host, which
// passes it to the graphics library. Drawing on it goes nowhere.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <functional>
#include <string>

struct JobPageInfo {
    LONG width;
    LONG height;
    LONG dotsPerInchX;
    LONG dotsPerInchY;
};

/// An escape made on the DC: code, input and output as ExtEscape has them.
using JobEscapeHandler = std::function<int(int code, int inSize, const char* in, int outSize, char* out)>;

/// The DC of the device `device`, registered for it; null when it cannot
/// be made.
HDC createJobDc(const std::u16string& device, const JobPageInfo& page, JobEscapeHandler escape);
/// Deletes the DC and forgets its device.
void deleteJobDc(HDC dc, const std::u16string& device);
/// ExtEscape on the DC.
int jobDcEscape(HDC dc, int code, int inSize, const char* in, int outSize, char* out);
