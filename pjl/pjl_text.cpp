#include "pjl/pjl_text.h"

#include <algorithm>

namespace {

bool isControl(unsigned char c) {
    return c < 32 && c != '\t';
}

}  // namespace

bool isPjlText(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return isControl(static_cast<unsigned char>(c)) || c == '"'; });
}

bool isPjlLine(std::string_view line) {
    return line.starts_with("@PJL") &&
           std::none_of(line.begin(), line.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); }) &&
           std::count(line.begin(), line.end(), '"') % 2 == 0;
}

WORD pjlChecksum(std::string_view text) {
    WORD crc = 0;
    for (const char c : text) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
    }
    return crc == 0 ? 0xFFFF : crc;
}
