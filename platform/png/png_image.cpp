/*
 * Turns surfaces of 0x00RRGGBB words into PNG data and back through libpng's simplified interface.
 * `writePng` encodes in memory, writes a temporary file beside the target and renames it;
 * `readPngFile` checks the file's size, loads it whole and hands it to `decodePng`. A failed step
 * is reported as an empty vector, `false` or `std::nullopt`.
 */
#include "platform/png/png_image.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

// libpng's simplified interface keeps its error jump inside the library:
// each call answers a status and the image is freed on every path.

std::vector<BYTE> encodePng(const RgbSurface& surface) {
    if (surface.width <= 0 || surface.height <= 0 ||
        surface.pixels.size() != static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height))
        return {};
    std::vector<BYTE> rgb;
    rgb.reserve(surface.pixels.size() * 3);
    // PNG_FORMAT_RGB wants the bytes in the order red, green, blue: 0x00123456 becomes 0x12, 0x34,
    // 0x56, and the top byte is dropped.
    for (const DWORD pixel : surface.pixels) {
        rgb.push_back(static_cast<BYTE>(pixel >> 16));
        rgb.push_back(static_cast<BYTE>(pixel >> 8));
        rgb.push_back(static_cast<BYTE>(pixel));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(surface.width);
    png.height = static_cast<png_uint_32>(surface.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Without a buffer this call only works out the encoded size; the second call writes into
    // memory of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr) || size == 0)
        return {};
    std::vector<BYTE> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

bool writePng(const RgbSurface& surface, const std::string& path) {
    const std::vector<BYTE> bytes = encodePng(surface);
    if (bytes.empty())
        return false;
    // The rename comes only after the inner block has closed the stream, so a failed write leaves
    // a file already at `path` as it was.
    const std::string temporary = path + ".tmp";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        written = static_cast<bool>(out.flush());
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, path, error);
    if (written && !error)
        return true;
    // The picture did not reach its place, whatever the clean-up answers.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
}

std::optional<RgbSurface> decodePng(std::span<const BYTE> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return std::nullopt;
    // Only the header has been read so far, so an oversized picture is refused before its pixel
    // buffer is allocated.
    if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide) {
        png_image_free(&png);
        return std::nullopt;
    }
    // Must be set before `PNG_IMAGE_SIZE`, which derives the buffer size from it, here 3 bytes a
    // pixel. The format has no alpha, so transparent pixels are blended onto `white`.
    png.format = PNG_FORMAT_RGB;
    std::vector<BYTE> rgb(PNG_IMAGE_SIZE(png));
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    RgbSurface surface(static_cast<LONG>(png.width), static_cast<LONG>(png.height));
    for (size_t i = 0; i < surface.pixels.size(); ++i)
        surface.pixels[i] = (DWORD{rgb[3 * i]} << 16) | (DWORD{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    png_image_free(&png);
    return surface;
}

std::optional<RgbSurface> readPngFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code reports a missing file through `error` instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A PNG holds at most a few bytes per pixel beyond its compressed data;
    // anything larger than the biggest picture allowed is not one of ours.
    if (error || size > static_cast<std::uintmax_t>(kMaxPngSide) * kMaxPngSide * 4)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return decodePng(bytes);
}
