/*
 * Registers a printer device under the given name and opens a DC on it, so that escapes and text
 * calls made on the DC reach the handlers kept in the registration. The device has to be
 * registered before CreateDCW can find it by name, and it is forgotten only after its DC is
 * deleted.
 */
#include "host/job_dc.h"

#include "platform/gdi/device_context.h"

HDC createJobDc(const std::u16string& device, const JobPageInfo& page, JobEscapeHandler escape,
                JobTextHandler text) {
    PrinterDeviceDescription description;
    // One pixel: the DC's drawing is not what the driver prints.
    description.width = 1;
    description.height = 1;
    description.caps = {{HORZRES, page.width},
                        {VERTRES, page.height},
                        {LOGPIXELSX, page.dotsPerInchX},
                        {LOGPIXELSY, page.dotsPerInchY}};
    description.escape = [escape = std::move(escape)](HDC, int code, int inSize, const char* in, int outSize,
                                                      char* out) { return escape(code, inSize, in, outSize, out); };
    if (text)
        description.text = [text = std::move(text)](HDC, POINT at, const std::u16string& line, const LOGFONTW& font) {
            text(at, line, font);
        };
    registerPrinterDevice(device, description);
    HDC dc = CreateDCW(nullptr, device.c_str(), nullptr, nullptr);
    // Without a DC the caller gets null and has nothing to delete, so the registration is undone
    // here.
    if (!dc)
        unregisterPrinterDevice(device);
    return dc;
}

void deleteJobDc(HDC dc, const std::u16string& device) {
    DeleteDC(dc);
    unregisterPrinterDevice(device);
}

int jobDcEscape(HDC dc, int code, int inSize, const char* in, int outSize, char* out) {
    return ExtEscape(dc, code, inSize, in, outSize, out);
}
