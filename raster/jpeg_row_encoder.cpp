#include "raster/jpeg_row_encoder.h"

#include "graphics/geometry.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// The library's state. Its error exit jumps back to the small function below
// that made the failing call; those functions own no C++ object, so the jump
// skips no destructor.
struct GJPEGRowEncoder::Codec {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    std::jmp_buf recovery{};
    BYTE* output = nullptr;  // borrowed from the writer
    DWORD capacity = 0;
    DWORD size = 0;
    bool created = false;
};

namespace {

constexpr int kQuality = 95;

using Codec = GJPEGRowEncoder::Codec;

Codec& codecOf(j_common_ptr info) {
    return *static_cast<Codec*>(info->client_data);
}

[[noreturn]] void jumpToRecovery(j_common_ptr info) {
    std::longjmp(codecOf(info).recovery, 1);
}

void keepQuiet(j_common_ptr) {}

void startDestination(j_compress_ptr info) {
    Codec& codec = codecOf(reinterpret_cast<j_common_ptr>(info));
    codec.destination.next_output_byte = codec.output;
    codec.destination.free_in_buffer = codec.capacity;
}

// The whole output buffer is handed to the library at once: asking for more
// means it is full.
boolean refuseMoreRoom(j_compress_ptr info) {
    jumpToRecovery(reinterpret_cast<j_common_ptr>(info));
}

void endDestination(j_compress_ptr info) {
    Codec& codec = codecOf(reinterpret_cast<j_common_ptr>(info));
    codec.size = codec.capacity - static_cast<DWORD>(codec.destination.free_in_buffer);
}

bool startCompressor(Codec& codec, JDIMENSION width, JDIMENSION height, int components) {
    codec.compressor.err = jpeg_std_error(&codec.errors);
    codec.errors.error_exit = jumpToRecovery;
    codec.errors.output_message = keepQuiet;
    codec.compressor.client_data = &codec;
    if (setjmp(codec.recovery))
        return false;
    jpeg_create_compress(&codec.compressor);
    codec.created = true;
    codec.destination.init_destination = startDestination;
    codec.destination.empty_output_buffer = refuseMoreRoom;
    codec.destination.term_destination = endDestination;
    codec.compressor.dest = &codec.destination;
    codec.compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec.compressor);
    codec.compressor.image_width = width;
    codec.compressor.image_height = height;
    codec.compressor.input_components = components;
    codec.compressor.data_precision = 8;
    jpeg_default_colorspace(&codec.compressor);
    jpeg_set_quality(&codec.compressor, kQuality, TRUE);
    jpeg_start_compress(&codec.compressor, TRUE);
    return true;
}

bool writeScanline(Codec& codec, BYTE* row) {
    if (setjmp(codec.recovery))
        return false;
    JSAMPROW rows[] = {row};
    return jpeg_write_scanlines(&codec.compressor, rows, 1) == 1;
}

bool finishCompressor(Codec& codec) {
    if (setjmp(codec.recovery))
        return false;
    jpeg_finish_compress(&codec.compressor);
    return true;
}

void destroyCompressor(Codec& codec) {
    if (codec.created)
        jpeg_destroy_compress(&codec.compressor);
    codec.created = false;
}

}  // namespace

GJPEGRowEncoder::GJPEGRowEncoder(WORD alignment, BOOL invert)
    : GRowEncoder(alignment, invert), fCodec(std::make_unique<Codec>()) {}

GJPEGRowEncoder::~GJPEGRowEncoder() {
    destroyCompressor(*fCodec);
}

BOOL GJPEGRowEncoder::init() {
    fRow.assign(GRowEncoder::rowBytes(), 0);
    return GRowEncoder::init();
}

BYTE* GJPEGRowEncoder::setOutputBuffer(BYTE* buffer, DWORD capacity) {
    fCodec->output = buffer;
    fCodec->capacity = capacity;
    fCodec->size = 0;
    return buffer;
}

DWORD GJPEGRowEncoder::outputSize() const {
    return fCodec->size;
}

// Reads rows until the image is complete; a row the source repeats is
// compressed as often as it repeats. Answers false for a library error or a
// source that ends before the image does.
bool GJPEGRowEncoder::compressImage(WORD& rowNumber, WORD& covered) {
    GRect rect;
    bounds(rect);
    const auto width = static_cast<JDIMENSION>(rect.right > rect.left ? rect.right - rect.left : 0);
    const auto height = static_cast<JDIMENSION>(rect.bottom > rect.top ? rect.bottom - rect.top : 0);
    fStarted = 1;
    if (!startCompressor(*fCodec, width, height, bitsPerPixel() / 8))
        return false;
    while (fRowsWritten < height) {
        WORD sourceRow = 0;
        DWORD count = 0;
        BYTE repeat = 1;
        WORD sourceCovered = 1;
        readSourceRow(fRow, sourceRow, count, repeat, sourceCovered);
        if (count == 0)
            return false;
        if (fRowsWritten == 0)
            rowNumber = sourceRow;
        for (BYTE copy = 0; copy < repeat && fRowsWritten < height; ++copy) {
            if (!writeScanline(*fCodec, fRow.data()))
                return false;
            ++fRowsWritten;
            ++covered;
        }
    }
    if (!finishCompressor(*fCodec))
        return false;
    destroyCompressor(*fCodec);
    return true;
}

LONG GJPEGRowEncoder::recover(DWORD& byteCount, BYTE& repeat, WORD& covered) {
    destroyCompressor(*fCodec);
    fStarted = 0;
    fFinished = 1;
    repeat = 1;
    covered = 1;
    byteCount = 0;
    return 0;
}

LONG GJPEGRowEncoder::readRow(BYTE*, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    // The library writes a byte before it asks for room: an image needs a
    // buffer of at least one byte.
    if (fFinished || fStarted || fRow.empty() || !fCodec->output || fCodec->capacity == 0)
        return recover(byteCount, repeat, covered);
    covered = 0;
    rowNumber = static_cast<WORD>(fRowsWritten);
    if (!compressImage(rowNumber, covered))
        return recover(byteCount, repeat, covered);
    fStarted = 0;
    fFinished = 1;
    byteCount = fCodec->size;
    repeat = 1;
    return 0;
}
