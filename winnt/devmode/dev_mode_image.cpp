// The settings image of the private part: the settings tree in the compact
// encoding (or, where the printer asks for it, in the framework's form),
// compressed with zlib into the 902 bytes at 270. Images of the oldest form
// were compressed with the LZW codec and are still read.
#include "winnt/devmode/dev_mode.h"

#include "framework/core/persistent.h"
#include "framework/device/printer_instance.h"
#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"
#include "raster/lzw_codec.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_record.h"

#include <zlib.h>

#include <cstring>
#include <vector>

using namespace devmode;

namespace {

/// Room for an image before compression and after expansion.
constexpr size_t kRawImageRoom = 4096;
constexpr int kBinaryStream = 1;
constexpr int kDevModeImagePortableStream = 0;
constexpr int kLzwFlag = 4;

std::unique_ptr<GStreamWriter> outputStream(std::vector<BYTE>& buffer, int kind) {
    GOSFactory* factory = GOSFactory::instance();
    const auto size = static_cast<DWORD>(buffer.size());
    return factory ? factory->createMemoryOutputStream(buffer.data(), size, kind)
                   : GStreamWriter::intoMemory(buffer.data(), size, kind);
}

std::unique_ptr<GStreamReader> inputStream(const std::vector<BYTE>& buffer, size_t size, int kind) {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->createMemoryInputStream(buffer.data(), static_cast<DWORD>(size), kind)
                   : GStreamReader::overMemory(buffer.data(), static_cast<DWORD>(size), kind);
}

/// The image's bytes expanded into `raw`: their count, or 0 when they do
/// not expand within its room.
size_t expandImage(const BYTE* image, size_t length, int flags, std::vector<BYTE>& raw) {
    if (flags & kLzwFlag) {
        RWMemoryReader input({image, length});
        RWMemoryBuffer output(raw.size());
        GLZWCodec codec;
        if (!codec.expand(input, output))
            return 0;
        std::memcpy(raw.data(), output.bytes().data(), output.bytes().size());
        return output.bytes().size();
    }
    uLongf size = raw.size();
    return uncompress(raw.data(), &size, image, length) == Z_OK ? size : 0;
}

}  // namespace

WORD GDevMode::compressSettings(const MPersistent& tree) {
    const bool compact = compactFlag() == 1;
    std::vector<BYTE> raw(kRawImageRoom);
    const auto stream = outputStream(raw, compact ? kBinaryStream : kDevModeImagePortableStream);
    if (!stream || stream->stream().bad())
        return 0;
    bool written = true;
    if (compact)
        written = fCodec.encode(&tree, *stream, GCompactCodec::k16BitForm) == 1;
    else
        rwWriteObject(stream->stream(), &tree);
    if (!written || stream->stream().bad())
        return 0;
    const auto size = static_cast<uLong>(stream->position());
    std::vector<Bytef> compressed(compressBound(size));
    uLongf length = compressed.size();
    if (compress(compressed.data(), &length, raw.data(), size) != Z_OK || length > kImageCapacity)
        return 0;
    std::fill(fBuffer.begin() + kImage, fBuffer.end(), 0);
    std::memcpy(fBuffer.data() + kImage, compressed.data(), length);
    return static_cast<WORD>(length);
}

// The image is taken only where the record's settings area is whole: its
// capacity is this driver's and its length fits both the area and the
// record. Anything else reads as no image.
std::unique_ptr<MPersistent> GDevMode::expandSettings(const GDevModeRecord& record, int flags) {
    if (!fInstance || !record.hasPrivate(kSettingsLength, 4 + 1))
        return nullptr;
    const WORD length = getWord(record.bytes(), kSettingsLength);
    const WORD capacity = getWord(record.bytes(), kSettingsCapacity);
    if (capacity != kImageCapacity || record.bytes()[kImage] == 0 || length == 0 || length > kImageCapacity ||
        !record.hasPrivate(kImage, length))
        return nullptr;
    std::vector<BYTE> raw(kRawImageRoom);
    const size_t size = expandImage(record.bytes() + kImage, length, flags, raw);
    if (size == 0)
        return nullptr;
    const bool compact = compactFlag() == 1 && !(flags & kOlderForm);
    const auto stream = inputStream(raw, size, compact ? kBinaryStream : kDevModeImagePortableStream);
    if (!stream || stream->stream().bad())
        return nullptr;
    if (compact)
        return fCodec.decode(*stream, *fInstance, GCompactCodec::k16BitForm);
    std::unique_ptr<MPersistent> tree(rwReadObjectAs<GAttributeComposite>(stream->stream()));
    return stream->stream().good() ? std::move(tree) : nullptr;
}

std::unique_ptr<MPersistent> GDevMode::convertOlderTree(const MPersistent& old) {
    std::vector<BYTE> raw(kRawImageRoom);
    const auto out = outputStream(raw, kBinaryStream);
    if (!fInstance || !out || fCodec.encode(&old, *out, GCompactCodec::k16BitForm) != 1 || out->stream().bad())
        return nullptr;
    const auto in = inputStream(raw, static_cast<size_t>(out->position()), kBinaryStream);
    std::unique_ptr<MPersistent> converted = in ? fCodec.decode(*in, *fInstance, GCompactCodec::k16BitForm) : nullptr;
    if (!converted)
        return nullptr;
    const std::unique_ptr<MPersistent> copy(old.deepCopy());
    fInstance->copyMappedSettingValues(copy.get(), converted.get());
    return converted;
}
