// PFM and PCM files for the font DIMM tests, laid out from the public
// description of the printer font metrics format: a 117-byte header, the
// width table of a variable-pitch font, the 30-byte extension, the PCL
// driver information and the strings; a cartridge file holds a 16-byte
// header, its title and its PFMs one after another.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <vector>

struct PfmFixture {
    std::string face = "Office Sans";
    std::string device = "PCL / LaserJet";
    std::string selection = "\x1b(19U\x1b(s1p12v0s0b4148T";
    /// When set: "~XL~" and this string follow the selection's NUL.
    std::string otherSelection;
    WORD weight = 400;
    BYTE italic = 0;
    BYTE charSet = 0;
    WORD pixelHeight = 50;
    /// Bit 0 set: variable pitch, with a width table.
    BYTE pitchAndFamily = 0x21;
    BYTE firstChar = 32;
    BYTE lastChar = 255;
};

/// Where the image's parts lie, for tests that damage them.
struct PfmLayout {
    size_t extension = 0;
    size_t driverInfo = 0;
    size_t selection = 0;
    size_t face = 0;
};

std::vector<BYTE> pfmImage(const PfmFixture& font, PfmLayout* layout = nullptr);
/// A cartridge titled `title` holding the PFM images.
std::vector<BYTE> pcmImage(const std::string& title, const std::vector<std::vector<BYTE>>& fonts);

/// Writes a little-endian field into an image.
void putLe16(std::vector<BYTE>& image, size_t at, WORD value);
void putLe32(std::vector<BYTE>& image, size_t at, DWORD value);
