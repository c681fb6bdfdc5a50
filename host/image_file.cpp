#include "host/image_file.h"

#include "host/input_file.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

/// No image takes more memory than this once read.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 30;
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;
constexpr DWORD kMaxSample = 65535;
/// The bytes a netpbm header is looked for in before the rows are streamed.
constexpr std::uint64_t kNetpbmPrefixBytes = 64 * 1024;
constexpr BYTE kPngSignature[] = {0x89, 'P', 'N', 'G'};

HostImageReading failed(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

std::vector<ULONG> greys() {
    std::vector<ULONG> colours(256);
    for (ULONG i = 0; i < 256; ++i)
        colours[i] = i << 16 | i << 8 | i;
    return colours;
}

/// The header of a binary netpbm file: numbers in decimal, separated by
/// white space and comments from '#' to the end of the line.
class NetpbmHeader {
public:
    explicit NetpbmHeader(std::span<const BYTE> bytes) : fBytes(bytes), fAt(2) {}

    /// The next number, up to `limit`; nothing when there is none or it
    /// passes the limit.
    std::optional<DWORD> number(DWORD limit) {
        skipSpace();
        if (fAt >= fBytes.size() || !isDigit(fBytes[fAt]))
            return std::nullopt;
        std::uint64_t value = 0;
        while (fAt < fBytes.size() && isDigit(fBytes[fAt])) {
            value = value * 10 + (fBytes[fAt++] - '0');
            if (value > limit)
                return std::nullopt;
        }
        return static_cast<DWORD>(value);
    }

    /// Past the one white-space byte that ends the header; false without it.
    bool endHeader() {
        if (fAt >= fBytes.size() || !isSpace(fBytes[fAt]))
            return false;
        ++fAt;
        return true;
    }

    std::span<const BYTE> rest() const { return fBytes.subspan(fAt); }

private:
    static bool isDigit(BYTE b) { return b >= '0' && b <= '9'; }
    static bool isSpace(BYTE b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f'; }

    void skipSpace() {
        while (fAt < fBytes.size()) {
            if (fBytes[fAt] == '#') {
                while (fAt < fBytes.size() && fBytes[fAt] != '\n')
                    ++fAt;
            } else if (isSpace(fBytes[fAt])) {
                ++fAt;
            } else {
                return;
            }
        }
    }

    std::span<const BYTE> fBytes;
    size_t fAt;
};

/// A sample scaled from 0..maxval to 0..255; one above maxval counts as
/// maxval.
BYTE scaledSample(DWORD raw, DWORD maxval) {
    const DWORD held = raw > maxval ? maxval : raw;
    return static_cast<BYTE>((held * 255 + maxval / 2) / maxval);
}

/// What a netpbm header says of the rows after it.
struct NetpbmFormat {
    char kind = '4';
    DWORD width = 0;
    DWORD height = 0;
    DWORD maxval = 1;
    std::uint64_t rowBytes = 0;
    /// The header's length: the rows start there.
    size_t headerBytes = 0;
    /// One-byte samples scaled to 0..255, by value.
    std::array<BYTE, 256> scaled{};
};

struct NetpbmHeaderReading {
    std::optional<NetpbmFormat> format;
    std::string error;
};

NetpbmHeaderReading readNetpbmHeader(std::span<const BYTE> bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '4' && bytes[1] != '5' && bytes[1] != '6'))
        return {std::nullopt, "not a binary PBM, PGM or PPM file"};
    NetpbmFormat format;
    format.kind = static_cast<char>(bytes[1]);
    NetpbmHeader header(bytes);
    const std::optional<DWORD> width = header.number(kMaxImageSide);
    const std::optional<DWORD> height = width ? header.number(kMaxImageSide) : std::nullopt;
    if (!width || !height || *width == 0 || *height == 0)
        return {std::nullopt, "the width and height must be from 1 to 32767"};
    if (format.kind != '4') {
        const std::optional<DWORD> read = header.number(kMaxSample);
        if (!read || *read == 0)
            return {std::nullopt, "the maximum sample value must be from 1 to 65535"};
        format.maxval = *read;
    }
    if (!header.endHeader())
        return {std::nullopt, "the header does not end in white space"};
    format.width = *width;
    format.height = *height;
    const int sampleSize = format.maxval > 255 ? 2 : 1;
    format.rowBytes = format.kind == '4' ? (*width + 7) / 8
                                         : std::uint64_t{*width} * (format.kind == '6' ? 3 : 1) * sampleSize;
    format.headerBytes = bytes.size() - header.rest().size();
    for (DWORD raw = 0; raw < format.scaled.size(); ++raw)
        format.scaled[raw] = scaledSample(raw, format.maxval);
    return {format, {}};
}

/// The DIB the rows go into, rows not yet filled.
HostImage emptyImage(const NetpbmFormat& format) {
    HostImage image;
    image.width = static_cast<LONG>(format.width);
    image.height = static_cast<LONG>(format.height);
    image.bitsPerPixel = format.kind == '4' ? 1 : format.kind == '5' ? 8 : 24;
    if (format.kind == '4')
        image.colours = {0xFFFFFF, 0x000000};
    else if (format.kind == '5')
        image.colours = greys();
    image.bits.resize(static_cast<size_t>(image.stride()) * image.height);
    return image;
}

/// Row `y` of the file (top row 0) into its place in the bottom-up DIB.
/// Red, green, blue in the file; blue, green, red in the DIB.
void putNetpbmRow(HostImage& image, const NetpbmFormat& format, LONG y, const BYTE* in) {
    BYTE* out = image.bits.data() + static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.stride());
    const auto width = static_cast<size_t>(image.width);
    if (format.kind == '4' || (format.kind == '5' && format.maxval == 255)) {
        std::copy(in, in + format.rowBytes, out);
        return;
    }
    const size_t channels = format.kind == '6' ? 3 : 1;
    if (format.maxval > 255) {
        for (size_t i = 0; i < width * channels; ++i) {
            const size_t target = channels == 3 ? i + 2 - 2 * (i % 3) : i;
            out[target] = scaledSample(DWORD{in[2 * i]} << 8 | in[2 * i + 1], format.maxval);
        }
        return;
    }
    for (size_t i = 0; i < width * channels; ++i) {
        const size_t target = channels == 3 ? i + 2 - 2 * (i % 3) : i;
        out[target] = format.scaled[in[i]];
    }
}

/// A netpbm file read row by row, so that its bytes and the DIB are never
/// held whole at once (a page-sized picture is tens of megabytes); nothing
/// when the header does not lie in `prefix`, the file's first bytes.
std::optional<HostImageReading> streamNetpbm(const InputFile& file, std::span<const BYTE> prefix) {
    const NetpbmHeaderReading header = readNetpbmHeader(prefix);
    if (!header.format)
        return std::nullopt;
    const NetpbmFormat& format = *header.format;
    if ((file.size() - format.headerBytes) / format.height < format.rowBytes)
        return failed("the file is truncated");
    HostImage image = emptyImage(format);
    std::vector<BYTE> row(static_cast<size_t>(format.rowBytes));
    for (LONG y = 0; y < image.height; ++y) {
        if (!file.readAt(format.headerBytes + std::uint64_t{format.rowBytes} * static_cast<std::uint64_t>(y), row))
            return failed("the image file cannot be read");
        putNetpbmRow(image, format, y, row.data());
    }
    return HostImageReading{std::move(image), {}};
}

}  // namespace

HostImageReading readNetpbm(std::span<const BYTE> bytes) {
    const NetpbmHeaderReading header = readNetpbmHeader(bytes);
    if (!header.format)
        return failed(header.error);
    const NetpbmFormat& format = *header.format;
    const std::span<const BYTE> rows = bytes.subspan(format.headerBytes);
    if (rows.size() / format.height < format.rowBytes)
        return failed("the file is truncated");
    HostImage image = emptyImage(format);
    for (LONG y = 0; y < image.height; ++y)
        putNetpbmRow(image, format, y, rows.data() + static_cast<size_t>(y) * format.rowBytes);
    return {std::move(image), {}};
}

// libpng's simplified reader keeps its error jump inside the library: a
// damaged file comes back as a failed call with the reason in `message`.
HostImageReading readPng(std::span<const BYTE> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return failed(std::string("PNG: ") + png.message);
    if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        png_image_free(&png);
        return failed("the width and height must be from 1 to 32767");
    }
    const bool indexed = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    png.format = indexed ? PNG_FORMAT_RGB_COLORMAP : colour ? PNG_FORMAT_BGR : PNG_FORMAT_GRAY;
    HostImage image;
    image.width = static_cast<LONG>(png.width);
    image.height = static_cast<LONG>(png.height);
    image.bitsPerPixel = indexed || !colour ? 8 : 24;
    if (static_cast<std::uint64_t>(image.stride()) * image.height > kMaxImageBytes) {
        png_image_free(&png);
        return failed("the image is too large");
    }
    image.bits.resize(static_cast<size_t>(image.stride()) * image.height);
    std::vector<BYTE> map(indexed ? PNG_IMAGE_COLORMAP_SIZE(png) : 0);
    const png_color white{255, 255, 255};
    // A negative stride stores the top row last, as a bottom-up DIB does.
    if (!png_image_finish_read(&png, &white, image.bits.data(), -image.stride(), indexed ? map.data() : nullptr)) {
        const std::string reason = png.message;
        png_image_free(&png);
        return failed("PNG: " + reason);
    }
    if (indexed) {
        for (png_uint_32 i = 0; i < png.colormap_entries; ++i)
            image.colours.push_back(ULONG{map[i * 3]} << 16 | ULONG{map[i * 3 + 1]} << 8 | map[i * 3 + 2]);
    } else if (!colour) {
        image.colours = greys();
    }
    png_image_free(&png);
    return {std::move(image), {}};
}

HostImageReading readImageFile(const std::string& path) {
    const InputFile file(path);
    if (!file.fault().empty())
        return failed(file.fault());
    if (file.size() > kMaxFileBytes)
        return failed("the image file is larger than 1 GiB");
    // A netpbm header is a few numbers; one with long comments is read
    // with the whole file instead.
    const std::optional<std::vector<BYTE>> prefix = file.read(kNetpbmPrefixBytes);
    if (!prefix)
        return failed("the image file cannot be read");
    const bool png = prefix->size() >= sizeof kPngSignature &&
                     std::equal(std::begin(kPngSignature), std::end(kPngSignature), prefix->begin());
    if (!png) {
        if (std::optional<HostImageReading> streamed = streamNetpbm(file, *prefix))
            return std::move(*streamed);
    }
    const std::optional<std::vector<BYTE>> bytes = file.read(kMaxFileBytes);
    if (!bytes)
        return failed("the image file cannot be read");
    return png ? readPng(*bytes) : readNetpbm(*bytes);
}
