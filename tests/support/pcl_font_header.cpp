#include "tests/support/pcl_font_header.h"

#include <cstdint>
#include <string_view>

namespace {

// Header formats, and the scaling technologies of the segmented ones.
constexpr unsigned kBitmapFormat = 0;
constexpr unsigned kTrueTypeFormat = 15;
constexpr unsigned kUniversalFormat = 16;
constexpr unsigned kResolutionBitmapFormat = 20;
constexpr unsigned kTrueTypeTechnology = 1;
constexpr unsigned kBitmapTechnology = 254;
// The descriptor up to the scaling technology; format 0 ends at the name.
constexpr size_t kSegmentedDescriptor = 72;
constexpr size_t kBitmapDescriptor = 64;
constexpr unsigned kNullSegment = 0xFFFF;

constexpr unsigned segmentId(char first, char second) {
    return static_cast<unsigned>(first) << 8 | static_cast<unsigned>(second);
}

class Bytes {
public:
    explicit Bytes(std::string_view data) : fData(data) {}

    size_t size() const { return fData.size(); }
    unsigned byte(size_t at) const { return static_cast<uint8_t>(fData[at]); }
    unsigned word(size_t at) const { return byte(at) << 8 | byte(at + 1); }
    unsigned long quad(size_t at) const { return static_cast<unsigned long>(word(at)) << 16 | word(at + 2); }
    /// `length` bytes from `at`, or nothing when they run past the end.
    std::optional<Bytes> part(size_t at, size_t length) const {
        if (at > size() || length > size() - at)
            return std::nullopt;
        return Bytes(fData.substr(at, length));
    }

private:
    std::string_view fData;
};

class HeaderDecoder {
public:
    HeaderDecoder(const std::string& data, std::string& error) : fData(data), fError(error) {}

    std::optional<PclFontHeader> run() {
        if (fData.size() < kBitmapDescriptor || fData.word(0) > fData.size())
            return failed("font header shorter than its descriptor");
        fHeader.proportional = fData.byte(13) == 1;
        fHeader.orientation = fData.byte(12);
        fHeader.symbolSet = fData.word(14);
        fHeader.pitch = fData.word(16);
        const unsigned format = fData.byte(2);
        if (format == kBitmapFormat)
            return fHeader;
        if (format == kResolutionBitmapFormat) {
            if (fData.size() < kBitmapDescriptor + 4)
                return failed("resolution-specified header cut short");
            return readResolution(fData, kBitmapDescriptor) ? std::optional(fHeader) : std::nullopt;
        }
        if (format != kTrueTypeFormat && format != kUniversalFormat)
            return failed("font header format " + std::to_string(format) + " is not read here");
        return segmented(format == kUniversalFormat ? 4 : 2);
    }

private:
    bool refuse(const std::string& why) {
        fError = why;
        return false;
    }
    std::optional<PclFontHeader> failed(const std::string& why) {
        refuse(why);
        return std::nullopt;
    }

    bool readResolution(const Bytes& data, size_t at) {
        if (data.size() < at + 4 || data.word(at) != data.word(at + 2) || data.word(at) == 0)
            return refuse("bitmap resolution is not one number of dots both ways");
        fHeader.resolution = data.word(at);
        return true;
    }

    std::optional<PclFontHeader> segmented(size_t sizeBytes) {
        const size_t descriptor = fData.word(0);
        if (descriptor < kSegmentedDescriptor)
            return failed("segmented font header's descriptor shorter than 72 bytes");
        const unsigned technology = fData.byte(70);
        if (technology != kTrueTypeTechnology && technology != kBitmapTechnology)
            return failed("scaling technology " + std::to_string(technology) + " is not read here");
        fHeader.kind = technology == kBitmapTechnology ? PclFontHeader::Kind::Bitmap : PclFontHeader::Kind::TrueType;
        fHeader.scaleFactor = fData.word(64);
        bool resolutionGiven = false;
        for (size_t at = descriptor;;) {
            if (at + 2 + sizeBytes > fData.size())
                return failed("font segments run past the header");
            const unsigned id = fData.word(at);
            const unsigned long length = sizeBytes == 4 ? fData.quad(at + 2) : fData.word(at + 2);
            const std::optional<Bytes> segment = fData.part(at + 2 + sizeBytes, length);
            if (!segment)
                return failed("font segment runs past the header");
            if (id == kNullSegment)
                break;
            if (!take(id, *segment))
                return std::nullopt;
            resolutionGiven |= id == segmentId('B', 'R');
            at += 2 + sizeBytes + length;
        }
        if (fHeader.kind == PclFontHeader::Kind::Bitmap && !resolutionGiven)
            return failed("bitmap font without its resolution segment");
        if (fHeader.kind == PclFontHeader::Kind::TrueType && fHeader.scaleFactor == 0)
            return failed("TrueType font without a scale factor");
        return fHeader;
    }

    // Segments that change nothing a page shows are passed over.
    bool take(unsigned id, const Bytes& segment) {
        if (id == segmentId('B', 'R'))
            return readResolution(segment, 0);
        if (id == segmentId('G', 'C'))
            return galley(segment);
        if (id == segmentId('G', 'T'))
            return metrics(segment);
        return true;
    }

    bool galley(const Bytes& segment) {
        if (segment.size() < 6 || segment.word(0) != 0 || segment.size() != 6 + 6 * size_t{segment.word(4)})
            return refuse("galley character segment does not read");
        fHeader.hasGalleySegment = true;
        fHeader.defaultGalley = segment.word(2);
        for (size_t at = 6; at < segment.size(); at += 6)
            fHeader.galleyRegions.push_back({segment.word(at), segment.word(at + 2), segment.word(at + 4)});
        return true;
    }

    // The advance widths of the horizontal metrics, found through the
    // table directory of the font's global data.
    bool metrics(const Bytes& tables) {
        const std::optional<Bytes> hhea = table(tables, "hhea");
        const std::optional<Bytes> hmtx = table(tables, "hmtx");
        if (!hhea || !hmtx)
            return true;
        if (hhea->size() < 36 || hmtx->size() < size_t{4} * hhea->word(34))
            return refuse("horizontal metrics shorter than they say");
        for (size_t glyph = 0; glyph < hhea->word(34); ++glyph)
            fHeader.advances.push_back(hmtx->word(4 * glyph));
        return true;
    }

    static std::optional<Bytes> table(const Bytes& tables, std::string_view tag) {
        if (tables.size() < 12)
            return std::nullopt;
        for (size_t entry = 12; entry + 16 <= tables.size() && entry < 12 + 16 * size_t{tables.word(4)}; entry += 16) {
            bool match = true;
            for (size_t i = 0; i < 4; ++i)
                match &= tables.byte(entry + i) == static_cast<uint8_t>(tag[i]);
            if (match)
                return tables.part(tables.quad(entry + 8), tables.quad(entry + 12));
        }
        return std::nullopt;
    }

    Bytes fData;
    std::string& fError;
    PclFontHeader fHeader;
};

}  // namespace

std::optional<unsigned> PclFontHeader::galleyFor(unsigned code) const {
    if (!hasGalleySegment)
        return std::nullopt;
    const auto inside = [code](unsigned first, unsigned last) {
        return (code >> 8) >= (first >> 8) && (code >> 8) <= (last >> 8) && (code & 0xFF) >= (first & 0xFF) &&
               (code & 0xFF) <= (last & 0xFF);
    };
    for (const GalleyRegion& region : galleyRegions) {
        if (inside(region.upperLeft, region.lowerRight))
            return region.galley;
    }
    return defaultGalley;
}

std::optional<unsigned> PclFontHeader::advance(unsigned glyph) const {
    if (advances.empty())
        return std::nullopt;
    return glyph < advances.size() ? advances[glyph] : advances.back();
}

std::optional<PclFontHeader> decodePclFontHeader(const std::string& data, std::string& error) {
    return HeaderDecoder(data, error).run();
}
