// The printer DC of a played job, as an application holds it: it stands
// for the page without pixels of its own, answering the PDEV's page size
// and resolution, and hands every escape made on it to the host, which
// passes it to the graphics library. Drawing on it goes nowhere, except
// text, which the host hears of when it asks to.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/logfont.h"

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

/// Text drawn on the DC: the point it was drawn at, the text and the font.
using JobTextHandler = std::function<void(POINT at, const std::u16string& text, const LOGFONTW& font)>;

/// The DC of the device `device`, registered for it; null when it cannot
/// be made. `text` (may be empty) hears of the text drawn on it.
HDC createJobDc(const std::u16string& device, const JobPageInfo& page, JobEscapeHandler escape,
                JobTextHandler text = {});
/// Deletes the DC and forgets its device.
void deleteJobDc(HDC dc, const std::u16string& device);
/// ExtEscape on the DC.
int jobDcEscape(HDC dc, int code, int inSize, const char* in, int outSize, char* out);
