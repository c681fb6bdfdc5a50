#include "tests/support/pfm_fixture.h"

namespace {

constexpr size_t kHeader = 117;
constexpr size_t kExtensionSize = 30;
constexpr size_t kDriverInfoSize = 14;

void putText(std::vector<BYTE>& image, const std::string& text) {
    image.insert(image.end(), text.begin(), text.end());
    image.push_back(0);
}

}  // namespace

void putLe16(std::vector<BYTE>& image, size_t at, WORD value) {
    image[at] = static_cast<BYTE>(value);
    image[at + 1] = static_cast<BYTE>(value >> 8);
}

void putLe32(std::vector<BYTE>& image, size_t at, DWORD value) {
    putLe16(image, at, static_cast<WORD>(value));
    putLe16(image, at + 2, static_cast<WORD>(value >> 16));
}

std::vector<BYTE> pfmImage(const PfmFixture& font, PfmLayout* layout) {
    std::vector<BYTE> image(kHeader);
    putLe16(image, 0, 0x0100);  // version
    putLe16(image, 66, 0x0081);  // type: a device font
    putLe16(image, 68, 12);      // points
    putLe16(image, 70, 300);     // vertical resolution
    putLe16(image, 72, 300);     // horizontal resolution
    image[80] = font.italic;
    putLe16(image, 83, font.weight);
    image[85] = font.charSet;
    putLe16(image, 88, font.pixelHeight);
    image[90] = font.pitchAndFamily;
    image[95] = font.firstChar;
    image[96] = font.lastChar;
    const bool widths = (font.pitchAndFamily & 1) && font.device != "PostScript";
    if (widths && font.lastChar >= font.firstChar)
        image.resize(image.size() + 2 * (size_t{font.lastChar} - font.firstChar + 2), 0x20);
    const size_t extension = image.size();
    image.resize(extension + kExtensionSize);
    putLe16(image, extension, kExtensionSize);
    const size_t driverInfo = image.size();
    putLe32(image, extension + 22, static_cast<DWORD>(driverInfo));
    image.resize(driverInfo + kDriverInfoSize);
    putLe16(image, driverInfo, kDriverInfoSize);
    putLe16(image, driverInfo + 2, 0x0200);
    putLe32(image, 101, static_cast<DWORD>(image.size()));
    putText(image, font.device);
    const size_t face = image.size();
    putLe32(image, 105, static_cast<DWORD>(face));
    putText(image, font.face);
    const size_t selection = image.size();
    putLe32(image, driverInfo + 8, static_cast<DWORD>(selection));
    putText(image, font.selection);
    if (!font.otherSelection.empty()) {
        image.insert(image.end(), {'~', 'X', 'L', '~'});
        putText(image, font.otherSelection);
    }
    putLe32(image, 2, static_cast<DWORD>(image.size()));
    if (layout)
        *layout = {extension, driverInfo, selection, face};
    return image;
}

std::vector<BYTE> pcmImage(const std::string& title, const std::vector<std::vector<BYTE>>& fonts) {
    std::vector<BYTE> image(16);
    image[0] = 'C';
    image[1] = 'F';
    putLe32(image, 8, 16);
    putText(image, title);
    putLe32(image, 12, static_cast<DWORD>(image.size()));
    for (const std::vector<BYTE>& font : fonts)
        image.insert(image.end(), font.begin(), font.end());
    putLe32(image, 4, static_cast<DWORD>(image.size()));
    return image;
}
