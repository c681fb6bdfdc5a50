// The TrueType reader against FreeType on the same work: for every code
// DejaVu Sans maps in the BMP, the glyph of the code and the glyph's data
// with its components' (the reader, caching off), or the glyph index and
// the unscaled glyph load (FreeType).
#include "fonts/code_types.h"
#include "framework/services/byte_cursor.h"
#include "tests/fonts/freetype_face.h"
#include "tests/fonts/image_font_reader.h"

#include <benchmark/benchmark.h>

namespace {

struct Font {
    std::vector<BYTE> image = readFile(dejaVuFonts().front());
    std::vector<WORD> codes;

    Font() {
        FreeTypeFace face(image);
        face.selectCharmap(3, 1);
        for (DWORD code = 0; code <= 0xFFFF && face.face(); ++code)
            if (FT_Get_Char_Index(face.face(), code) != 0)
                codes.push_back(WORD(code));
    }
};

const Font& font() {
    static const Font loaded;
    return loaded;
}

/// Reads the glyph and, for a composite, each component; answers the bytes.
size_t readWithComponents(ImageFontReader& reader, DWORD glyph, int depth) {
    std::unique_ptr<GBuffer> data;
    const DWORD length = reader.readGlyph(nullptr, 0, glyph, data);
    size_t total = length;
    GByteCursor in(data ? data->data() : nullptr, length);
    if (depth > 4 || in.sbe16() >= 0)
        return total;
    in.seek(10);
    for (WORD flags = 0x20; (flags & 0x20) && in.ok();) {
        flags = in.be16();
        const WORD component = in.be16();
        if (!in.ok())
            break;
        total += readWithComponents(reader, component, depth + 1);
        in.skip((flags & 1) ? 4 : 2).skip((flags & 0x80) ? 8 : (flags & 0x40) ? 4 : (flags & 0x08) ? 2 : 0);
    }
    return total;
}

void ReaderMapsAndReadsGlyphs(benchmark::State& state) {
    ImageFontReader reader(font().image);
    for (auto _ : state) {
        size_t bytes = 0;
        for (WORD code : font().codes)
            bytes += readWithComponents(reader, reader.charToGlyph(nullptr, 0, code, kUnicodeCodes), 0);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(font().codes.size()));
}
BENCHMARK(ReaderMapsAndReadsGlyphs)->Unit(benchmark::kMillisecond);

void FreeTypeMapsAndLoadsGlyphs(benchmark::State& state) {
    FreeTypeFace face(font().image);
    face.selectCharmap(3, 1);
    for (auto _ : state) {
        long points = 0;
        for (WORD code : font().codes) {
            FT_Load_Glyph(face.face(), FT_Get_Char_Index(face.face(), code), FT_LOAD_NO_SCALE);
            points += face.face()->glyph->outline.n_points;
        }
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(font().codes.size()));
}
BENCHMARK(FreeTypeMapsAndLoadsGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
