/*
 * Writes font data files for the tests and runs the reader over arbitrary bytes. An image is a
 * 32-byte header, a table of record offsets and then the records, each carrying its own texts.
 * Numbers are stored with the low byte first. Offsets in the table count from the start of the
 * file, while those inside a record count from the start of that record.
 */
#include "tests/fonts/font_data_file_image.h"

#include "fonts/font_data_file_reader.h"

#include <fstream>

namespace {

void put16(std::vector<BYTE>& out, size_t at, WORD value) {
    out[at] = static_cast<BYTE>(value);
    out[at + 1] = static_cast<BYTE>(value >> 8);
}

void putFontDataLe32(std::vector<BYTE>& out, size_t at, DWORD value) {
    put16(out, at, static_cast<WORD>(value));
    put16(out, at + 2, static_cast<WORD>(value >> 16));
}

/// A record with its texts: 28 bytes of fixed part (one code slot even
/// without codes), the further codes, the name and the selection data.
std::vector<BYTE> recordImage(const FdxFont& font) {
    const size_t codeSlots = font.codes.empty() ? 1 : font.codes.size();
    // With two codes, a 4-letter name and 3 letters of selection data, the name starts at 30, the
    // selection data at 35, and the record takes 39 bytes.
    const size_t nameAt = 26 + 2 * codeSlots;
    const size_t selectionAt = nameAt + font.name.size() + 1;
    // The vector starts out zeroed, which supplies the zero after each text as well as the fields
    // not set below.
    std::vector<BYTE> out(selectionAt + font.selection.size() + 1);
    put16(out, 4, static_cast<WORD>(font.name.size() + 1));
    putFontDataLe32(out, 6, static_cast<DWORD>(nameAt));
    put16(out, 10, static_cast<WORD>(font.selection.size() + 1));
    putFontDataLe32(out, 12, static_cast<DWORD>(selectionAt));
    put16(out, 16, font.weight);
    put16(out, 18, font.italic);
    out[20] = font.pitchAndFamily;
    // The top bit marks a hidden font; the format uses the bits below it.
    out[21] = static_cast<BYTE>(font.format | (font.hidden ? 0x80 : 0));
    put16(out, 22, font.height);
    // The true number of codes, so 0 for a font without codes even though a slot is reserved.
    put16(out, 24, static_cast<WORD>(font.codes.size()));
    for (size_t c = 0; c < font.codes.size(); ++c)
        put16(out, 26 + 2 * c, font.codes[c]);
    std::copy(font.name.begin(), font.name.end(), out.begin() + static_cast<std::ptrdiff_t>(nameAt));
    std::copy(font.selection.begin(), font.selection.end(), out.begin() + static_cast<std::ptrdiff_t>(selectionAt));
    return out;
}

}  // namespace

std::vector<BYTE> fdxImage(const std::vector<FdxFont>& fonts, DWORD stamp) {
    std::vector<BYTE> out(32 + 4 * fonts.size());
    putFontDataLe32(out, 8, stamp);
    putFontDataLe32(out, 28, static_cast<DWORD>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        // The current size is where the record is about to start, so the offset must be noted
        // before the record is appended. With two fonts the first record lies at 40.
        putFontDataLe32(out, 32 + 4 * i, static_cast<DWORD>(out.size()));
        const std::vector<BYTE> record = recordImage(fonts[i]);
        out.insert(out.end(), record.begin(), record.end());
    }
    // The total size is known only once the last record is in.
    putFontDataLe32(out, 4, static_cast<DWORD>(out.size()));
    return out;
}

void exerciseFontDataFile(const GPrinterInstance* instance, const std::string& hostFile,
                          std::span<const BYTE> bytes) {
    {
        // The inner block closes the stream, so all bytes are in the file before the reader opens
        // it.
        std::ofstream out(hostFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    GFontDataFileReader reader(0, instance);
    DWORD listId = 0;
    // The results are ignored on purpose: the later steps run even when a damaged file is refused.
    reader.open(listId);
    reader.buildFontList();
    reader.enumerateFonts([](const std::string&, const std::string&, const GFontDataRecord&, void*) { return 1; },
                          nullptr);
    reader.sourceStamp();
}
