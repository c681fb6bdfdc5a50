// Runs the Windows reader's operations over a font file image shown
// through an engine font object (realised from an intact DejaVu face, so
// that its face name and glyph paths are sound while the image under the
// reader is damaged): the collection search, tables whole and in part,
// glyphs, metrics, mapping, preparation, and a store and restore. The
// image is copied into a block of exactly its size, so that the sanitizers
// see any read past its end. Nothing is checked but that each call returns.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// `face` picks the DejaVu font (of `dejaVuFonts()`) whose names the font
/// object carries.
void exerciseWindowsReader(const std::vector<BYTE>& image, std::size_t face, std::uint32_t seed, int samples);
