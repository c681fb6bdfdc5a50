/*
 * Writes a picture as a P5 header followed by its raw samples, one byte each.
 */
#include "bench/pages/pgm_file.h"

#include <fstream>

namespace pages {

std::string pgmHeader(const Picture& picture) {
    return "P5\n" + std::to_string(picture.width) + ' ' + std::to_string(picture.height) + "\n255\n";
}

bool writePgm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    const std::string header = pgmHeader(picture);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(picture.samples.data()),
              static_cast<std::streamsize>(picture.samples.size()));
    // Closing flushes what is still buffered, so a write that fails only then also turns the
    // result false.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace pages
