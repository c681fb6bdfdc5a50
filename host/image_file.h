// Images a job script places on the page, read from PNG files (through
// libpng) or binary netpbm files (PBM, PGM, PPM) into the bottom-up DIB an
// application would hand the engine: 1-bit with a two-colour table,
// indexed 8-bit with its table, 8-bit grey, or 24-bit blue-green-red; rows
// padded to 4 bytes. Alpha is laid over white and 16-bit samples are
// reduced to 8.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct HostImage {
    LONG width = 0;
    LONG height = 0;
    /// 1, 8 or 24.
    BYTE bitsPerPixel = 0;
    /// The colours of the pixel values as 0x00RRGGBB words (none for 24
    /// bits).
    std::vector<ULONG> colours;
    /// Bottom row first.
    std::vector<BYTE> bits;

    LONG stride() const { return (width * bitsPerPixel + 31) / 32 * 4; }
};

/// The image, or the reason it cannot be read.
struct HostImageReading {
    std::optional<HostImage> image;
    std::string error;
};

/// No side may be longer than this.
constexpr LONG kMaxImageSide = 32767;

HostImageReading readNetpbm(std::span<const BYTE> bytes);
HostImageReading readPng(std::span<const BYTE> bytes);
/// A PNG or netpbm file by its signature.
HostImageReading readImageFile(const std::string& path);
