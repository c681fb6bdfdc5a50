#include "tests/pclxl/xl_image_blocks.h"

#include "tests/pclxl/xl_protocol.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr size_t kPadding = 4;

size_t padded(size_t length) {
    return (length + kPadding - 1) / kPadding * kPadding;
}

const XLValue* find(const XLOp& op, uint8_t id) {
    for (const XLAttr& attr : op.attributes) {
        if (attr.id == id)
            return &attr.value;
    }
    return nullptr;
}

double number(const XLOp& op, uint8_t id, size_t element = 0) {
    const XLValue* value = find(op, id);
    return value && element < value->elements.size() ? value->elements[element] : 0;
}

// One PackBits row: runs until exactly `length` bytes came out; a run that
// passes the row's end is a fault, as the printer keeps rows apart.
std::string unpackRow(std::span<const uint8_t> data, size_t& at, size_t length, std::vector<uint8_t>& row) {
    row.clear();
    while (row.size() < length) {
        if (at >= data.size())
            return "run-length data ends inside a row";
        const auto control = static_cast<int8_t>(data[at++]);
        if (control == -128)
            return "a -128 run-length control";
        const size_t count = control >= 0 ? size_t(control) + 1 : size_t(1 - control);
        if (count > length - row.size())
            return "a run passes the row's end";
        if (control >= 0) {
            if (count > data.size() - at)
                return "literal run past the data";
            row.insert(row.end(), data.begin() + at, data.begin() + at + count);
            at += count;
        } else {
            if (at >= data.size())
                return "repeat run without its byte";
            row.insert(row.end(), count, data[at++]);
        }
    }
    return {};
}

// One row of delta commands (`length` bytes from `at`) applied to `seed`.
std::string applyDelta(std::span<const uint8_t> data, size_t at, size_t length, std::vector<uint8_t>& seed) {
    const size_t end = at + length;
    size_t position = 0;
    while (at < end) {
        const uint8_t command = data[at++];
        const size_t count = (command >> 5) + 1;
        size_t offset = command & 0x1F;
        if (offset == 31) {
            uint8_t more = 0;
            do {
                if (at >= end)
                    return "offset extension past the row's data";
                more = data[at++];
                offset += more;
            } while (more == 0xFF);
        }
        position += offset;
        if (count > end - at)
            return "replacement bytes past the row's data";
        if (position > seed.size() || count > seed.size() - position)
            return "replacement bytes past the row's end";
        std::copy(data.begin() + at, data.begin() + at + count, seed.begin() + position);
        at += count;
        position += count;
    }
    return {};
}

// The library's error exit jumps back here; no C++ object lives in this
// frame, so the jump skips no destructor.
struct JpegReading {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf recovery{};
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(static_cast<JpegReading*>(info->client_data)->recovery, 1);
}

void keepQuiet(j_common_ptr) {}

bool readJpeg(JpegReading& reading, std::span<const uint8_t> data, XLJpegPicture& picture) {
    if (setjmp(reading.recovery))
        return false;
    jpeg_mem_src(&reading.info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&reading.info, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg_start_decompress(&reading.info);
    picture.width = reading.info.output_width;
    picture.height = reading.info.output_height;
    picture.components = static_cast<uint32_t>(reading.info.output_components);
    const size_t stride = size_t{picture.width} * picture.components;
    picture.pixels.resize(stride * picture.height);
    while (reading.info.output_scanline < reading.info.output_height) {
        JSAMPROW row = picture.pixels.data() + stride * reading.info.output_scanline;
        jpeg_read_scanlines(&reading.info, &row, 1);
    }
    jpeg_finish_decompress(&reading.info);
    return true;
}

class ImageReader {
public:
    explicit ImageReader(XLImage& image) : fImage(image) {}

    void begin(const XLOp& op) {
        fImage.pattern = op.code == xlop::kBeginRastPattern;
        fImage.colorMapping = static_cast<uint8_t>(number(op, xlattr::kColorMapping));
        fImage.colorDepth = static_cast<uint8_t>(number(op, xlattr::kColorDepth));
        fImage.sourceWidth = static_cast<uint32_t>(number(op, xlattr::kSourceWidth));
        fImage.sourceHeight = static_cast<uint32_t>(number(op, xlattr::kSourceHeight));
        fImage.destinationWidth = static_cast<uint32_t>(number(op, xlattr::kDestinationSize, 0));
        fImage.destinationHeight = static_cast<uint32_t>(number(op, xlattr::kDestinationSize, 1));
        if (fImage.pattern)
            fImage.patternId = static_cast<int>(number(op, xlattr::kPatternDefineID));
        if (!find(op, xlattr::kColorMapping) || !find(op, xlattr::kColorDepth) || !find(op, xlattr::kSourceWidth) ||
            !find(op, xlattr::kSourceHeight) || !find(op, xlattr::kDestinationSize))
            return fail("Begin operator without its attributes");
        if (fImage.colorDepth > 2)
            return fail("unknown ColorDepth");
        fRowBytes = xlImageRowBytes(fImage);
        fSeed.assign(fRowBytes, 0);
    }

    void block(const XLOp& op) {
        XLImageBlock block{static_cast<uint32_t>(number(op, xlattr::kStartLine)),
                           static_cast<uint32_t>(number(op, xlattr::kBlockHeight)),
                           static_cast<uint8_t>(number(op, xlattr::kCompressMode)), op.data.size()};
        fImage.blocks.push_back(block);
        if (!find(op, xlattr::kStartLine) || !find(op, xlattr::kBlockHeight) || !find(op, xlattr::kCompressMode) ||
            !op.hasData)
            return fail("Read operator without its attributes or data");
        if (block.startLine != fImage.rows.size())
            return fail("block does not start at the next row");
        if (block.blockHeight == 0 || block.blockHeight > fImage.sourceHeight - fImage.rows.size())
            return fail("block height outside the rows left");
        const std::span<const uint8_t> data(op.data);
        size_t at = 0;
        std::string fault;
        switch (block.compressMode) {
        case 0:
            fault = takeUncompressed(data, at, block.blockHeight);
            break;
        case 1:
            fault = unpackXLRunLengthRows(data, at, fRowBytes, block.blockHeight, fImage.rows);
            break;
        case 2:
            fault = takeJpeg(data, at, block.blockHeight);
            break;
        case 3:
            fault = applyXLDeltaRows(data, at, fSeed, block.blockHeight, fImage.rows);
            break;
        case 5:
            fault = takeAdaptive(data, at, block.blockHeight);
            break;
        default:
            fault = "unknown CompressMode";
        }
        if (fault.empty() && at != data.size())
            fault = "bytes left after the block's rows";
        fail(fault);
    }

    void end() {
        if (fImage.fault.empty() && fImage.rows.size() != fImage.sourceHeight)
            fail("image ends before all its rows");
    }

    void fail(const std::string& why) {
        if (fImage.fault.empty())
            fImage.fault = why;
    }

private:
    std::string takeUncompressed(std::span<const uint8_t> data, size_t& at, uint32_t count) {
        const size_t stride = padded(fRowBytes);
        for (uint32_t i = 0; i < count; ++i, at += stride) {
            if (stride > data.size() - at)
                return "uncompressed rows past the data";
            fImage.rows.emplace_back(data.begin() + at, data.begin() + at + fRowBytes);
        }
        return {};
    }

    std::string takeAdaptive(std::span<const uint8_t> data, size_t& at, uint32_t count) {
        std::vector<uint8_t> seed = fSeed;
        seed.resize(padded(fRowBytes), 0);
        XLRows rows;
        std::string fault = decodeXLAdaptiveRows(data, at, seed, count, rows);
        for (auto& row : rows) {
            row.resize(fRowBytes);
            fImage.rows.push_back(std::move(row));
        }
        return fault;
    }

    std::string takeJpeg(std::span<const uint8_t> data, size_t& at, uint32_t count) {
        const std::optional<XLJpegPicture> picture = decodeXLJpeg(data);
        if (!picture)
            return "libjpeg refuses the data";
        if (picture->width != fImage.sourceWidth || picture->height != count)
            return "JPEG picture size differs from the image's";
        const size_t stride = size_t{picture->width} * picture->components;
        if (stride != fRowBytes)
            return "JPEG components differ from the colour space's";
        for (uint32_t y = 0; y < count; ++y)
            fImage.rows.emplace_back(picture->pixels.begin() + y * stride, picture->pixels.begin() + (y + 1) * stride);
        at = data.size();
        return {};
    }

    XLImage& fImage;
    size_t fRowBytes = 0;
    std::vector<uint8_t> fSeed;
};

}  // namespace

std::string unpackXLRunLengthRows(std::span<const uint8_t> data, size_t& at, size_t rowBytes, uint32_t count,
                                  XLRows& rows) {
    std::vector<uint8_t> row;
    for (uint32_t i = 0; i < count; ++i) {
        std::string fault = unpackRow(data, at, padded(rowBytes), row);
        if (!fault.empty())
            return fault;
        row.resize(rowBytes);
        rows.push_back(row);
    }
    return {};
}

std::string applyXLDeltaRows(std::span<const uint8_t> data, size_t& at, std::vector<uint8_t>& seed, uint32_t count,
                             XLRows& rows) {
    for (uint32_t i = 0; i < count; ++i) {
        if (2 > data.size() - at)
            return "delta row without its byte count";
        const size_t length = size_t{data[at]} | size_t{data[at + 1]} << 8;
        at += 2;
        if (length > data.size() - at)
            return "delta row past the data";
        std::string fault = applyDelta(data, at, length, seed);
        if (!fault.empty())
            return fault;
        at += length;
        rows.push_back(seed);
    }
    return {};
}

std::string decodeXLAdaptiveRows(std::span<const uint8_t> data, size_t& at, std::vector<uint8_t>& seed,
                                 uint32_t count, XLRows& rows) {
    const size_t start = rows.size();
    while (rows.size() - start < count) {
        if (3 > data.size() - at)
            return "adaptive row without its header";
        const uint8_t method = data[at];
        const size_t size = size_t{data[at + 1]} << 8 | data[at + 2];
        at += 3;
        if (method == 5) {
            if (size == 0 || size > count - (rows.size() - start))
                return "duplicate rows outside the block";
            rows.insert(rows.end(), size, seed);
            continue;
        }
        if (size > data.size() - at)
            return "adaptive row past the data";
        const std::span<const uint8_t> row = data.subspan(at, size);
        std::string fault;
        if (method == 0) {
            if (size > seed.size())
                return "uncompressed adaptive row past the row's end";
            std::fill(std::copy(row.begin(), row.end(), seed.begin()), seed.end(), uint8_t{0});
        } else if (method == 2) {
            size_t inRow = 0;
            std::vector<uint8_t> unpacked;
            fault = unpackRow(row, inRow, seed.size(), unpacked);
            if (fault.empty() && inRow != size)
                fault = "bytes left after a run-length row";
            seed = unpacked;
        } else if (method == 3) {
            fault = applyDelta(data, at, size, seed);
        } else {
            fault = "unknown adaptive method";
        }
        if (!fault.empty())
            return fault;
        at += size;
        rows.push_back(seed);
    }
    return {};
}

std::optional<XLJpegPicture> decodeXLJpeg(std::span<const uint8_t> data) {
    JpegReading reading;
    reading.info.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = jumpBack;
    reading.errors.output_message = keepQuiet;
    reading.info.client_data = &reading;
    jpeg_create_decompress(&reading.info);
    XLJpegPicture picture;
    const bool read = readJpeg(reading, data, picture);
    jpeg_destroy_decompress(&reading.info);
    if (!read)
        return std::nullopt;
    return picture;
}

size_t xlImageRowBytes(const XLImage& image) {
    static constexpr size_t kBits[] = {1, 4, 8};
    const size_t components = image.colorMapping == 0 && image.colorSpace == 2 ? 3 : 1;
    const size_t bits = image.colorDepth < 3 ? kBits[image.colorDepth] : 8;
    return (size_t{image.sourceWidth} * bits * components + 7) / 8;
}

std::vector<XLImage> decodeXLImages(const std::vector<XLOp>& ops) {
    std::vector<XLImage> images;
    const XLOp* colorSpace = nullptr;
    const XLOp* cursor = nullptr;
    for (size_t i = 0; i < ops.size(); ++i) {
        const XLOp& op = ops[i];
        if (op.code == xlop::kSetColorSpace)
            colorSpace = &op;
        if (op.code == xlop::kSetCursor)
            cursor = &op;
        if (op.code != xlop::kBeginImage && op.code != xlop::kBeginRastPattern)
            continue;
        XLImage& image = images.emplace_back();
        if (colorSpace) {
            image.colorSpace = static_cast<uint8_t>(number(*colorSpace, xlattr::kColorSpace));
            image.paletteDepth =
                find(*colorSpace, xlattr::kPaletteDepth) ? int(number(*colorSpace, xlattr::kPaletteDepth)) : -1;
            if (const XLValue* palette = find(*colorSpace, xlattr::kPaletteData))
                image.paletteData.assign(palette->elements.begin(), palette->elements.end());
        }
        if (cursor && find(*cursor, xlattr::kPoint))
            image.cursor = std::pair{number(*cursor, xlattr::kPoint, 0), number(*cursor, xlattr::kPoint, 1)};
        ImageReader reader(image);
        reader.begin(op);
        const uint8_t readCode = op.code == xlop::kBeginImage ? xlop::kReadImage : xlop::kReadRastPattern;
        const uint8_t endCode = op.code == xlop::kBeginImage ? xlop::kEndImage : xlop::kEndRastPattern;
        for (++i; i < ops.size() && ops[i].code != endCode; ++i) {
            if (ops[i].code != readCode)
                reader.fail("another operator inside the image");
            else if (image.fault.empty())
                reader.block(ops[i]);
        }
        if (i == ops.size())
            reader.fail("no End operator");
        reader.end();
    }
    return images;
}
