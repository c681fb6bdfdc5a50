// A font reader over a file image held in memory, for the tests, the fuzz
// entry point and the benchmark: tables come from the image's directory,
// checked when the image is set; whole tables are handed out as views into
// the image, as the platform reader hands out views into its mapping. The
// outline record it makes for a glyph is the glyph number (4 bytes), so
// that the caches' outline part can be watched.
#pragma once

#include "fonts/sfnt_directory.h"
#include "fonts/tt_font_file_reader.h"
#include "framework/services/buffer.h"

#include <memory>
#include <optional>
#include <vector>

/// The bytes of a buffer the reader handed out, none for no buffer.
inline std::vector<BYTE> bufferBytes(const GBuffer* buffer) {
    return buffer ? std::vector<BYTE>(buffer->data(), buffer->data() + buffer->length()) : std::vector<BYTE>();
}

class ImageFontReader : public GTTFontFileReader {
    PD_PERSISTENT_CLASS(ImageFontReader, GTTFontFileReader, 30860)

public:
    ImageFontReader() = default;
    using Image = std::shared_ptr<const std::vector<BYTE>>;

    explicit ImageFontReader(std::vector<BYTE> image, bool mayCache = false);
    /// Readers of one image may share it.
    explicit ImageFontReader(Image image, bool mayCache = false);
    ImageFontReader(const ImageFontReader& other);

    /// Answers whether the image holds a readable table directory.
    bool setImage(Image image);
    bool opened() const { return fDirectory.has_value(); }
    void setMayCache(bool mayCache) { fMayCache = mayCache; }
    /// Counts the raw reads, to see what the caches spare.
    int fRawReads = 0;

    int underlineMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) override;
    int strikeoutMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) override;
    DWORD readTable(void* font, DWORD tag, std::unique_ptr<GBuffer>& out, DWORD length) override;
    DWORD readTablePart(void* font, DWORD tag, DWORD offset, BYTE* destination, DWORD length) override;
    DWORD tableLength(void* font, DWORD tag) override;
    int mayCacheTables() override { return fMayCache ? 1 : 0; }
    DWORD loadGlyphData(void* font, int mayCache, DWORD glyph, DWORD code, std::unique_ptr<GBuffer>& out,
                        DWORD reserved, DWORD sourceCodeType, const GFontDescriptionRecord* description) override;
    DWORD glyphOutline(void* font, DWORD glyph, DWORD code, DWORD sourceCodeType) override;

private:
    Image fImage;
    std::optional<GSfntDirectory> fDirectory;
    bool fMayCache = false;
};
