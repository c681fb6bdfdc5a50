// What the printer instance asks of one mass-storage device of the printer
// (a disk or a font module, 0 to 9) when it brings the added fonts up to
// date: whether the device holds font data, and the list of its fonts. The
// font services make the readers (`GOSFactory::createFontDataReader`).
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>

class GDeviceFontList;

class GFontDataReader {
public:
    virtual ~GFontDataReader() = default;
    /// Whether the device holds font data.
    virtual bool hasFontData() const = 0;
    /// Whether a font data file is named for the device, found or not.
    virtual bool namesFontFile() const { return hasFontData(); }
    /// The device's font list (the caller owns it), or null when the reader
    /// supplies none.
    virtual std::unique_ptr<GDeviceFontList> takeFontList() = 0;
};
