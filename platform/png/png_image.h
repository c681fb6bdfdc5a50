// RGB surfaces as PNG files, through libpng: what the host writes for a
// person to look at (a painted dialog, a page) and what resource bitmaps
// are read from. Writing is deterministic: the same surface gives the same
// bytes.
#pragma once

#include "platform/gdi/rgb_surface.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

/// The PNG (8-bit RGB) of the surface; empty when it has no pixels or
/// libpng refuses.
std::vector<BYTE> encodePng(const RgbSurface& surface);
/// Writes the PNG of the surface to the host path (atomically: a
/// temporary file, then a rename); false on any failure.
bool writePng(const RgbSurface& surface, const std::string& path);
/// The picture of a PNG, alpha laid over white; nothing for bytes that
/// are not a PNG or a side longer than kMaxPngSide.
std::optional<RgbSurface> decodePng(std::span<const BYTE> bytes);
/// Reads and decodes the file at the host path.
std::optional<RgbSurface> readPngFile(const std::string& path);

constexpr LONG kMaxPngSide = 16384;
