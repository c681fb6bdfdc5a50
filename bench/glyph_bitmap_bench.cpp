// Glyph bitmaps of DejaVu Sans at 83 pixels, the size of 10-point text at
// 600 dots per inch:
// - simulated bold at amount 2 (83 × 0.029909) against FreeType's
//   FT_Bitmap_Embolden at the same strength, each on every glyph with ink;
// - uncached glyph bitmaps from the engine's font object against the
//   stand-in engine's own work for them, FreeType's load and mono render.
#include "tests/fonts/engine_font.h"
#include "winnt/fonts/bitmap_font_manager_nt.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <vector>

namespace {

constexpr LONG kEmHeight = 83;

struct Glyph {
    WORD index;
    GGlyphBitmapMetrics metrics;
    std::vector<BYTE> bits;  // rows of 32-bit words
    LONG pixelWidth;
};

/// Every glyph of DejaVu Sans with ink, as the manager makes it, and a
/// FreeType face at the same size.
struct Glyphs {
    EngineFont font{dejaVuSans(), kEmHeight};
    std::vector<Glyph> glyphs;
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    Glyphs() {
        GBitmapFontManagerNT manager;
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, dejaVuSans().data(), FT_Long(dejaVuSans().size()), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, kEmHeight);
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            Glyph glyph{WORD(g), {}, {}, 0};
            std::unique_ptr<GBuffer> bitmap;
            const DWORD size = manager.glyphBitmap(font.platformFont(), glyph.index, 0, GAngle(), kEmHeight, 1, 1,
                                                   glyph.metrics, bitmap, 0);
            if (size == 0)
                continue;
            HGLYPH handle = glyph.index;
            void* data = nullptr;
            FONTOBJ_cGetGlyphs(font.object(), FO_GLYPHBITS, 1, &handle, &data);
            glyph.pixelWidth = static_cast<GLYPHDATA*>(data)->gdf.pgb->sizlBitmap.cx;
            glyph.bits.assign(bitmap->data(), bitmap->data() + size);
            glyphs.push_back(std::move(glyph));
        }
    }
    ~Glyphs() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

Glyphs& glyphs() {
    static Glyphs loaded;
    return loaded;
}

void EmboldenGlyph(benchmark::State& state) {
    const Glyphs& all = glyphs();
    for (auto _ : state) {
        for (const Glyph& glyph : all.glyphs) {
            GGlyphBitmapMetrics metrics = glyph.metrics;
            DWORD size = 0;
            std::unique_ptr<GBuffer> out;
            GBitmapFontManager::emboldenGlyph(glyph.bits.data(), glyph.pixelWidth, glyph.metrics.rows, GAngle(), 1,
                                              1, kEmHeight, metrics, size, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.glyphs.size()));
}
BENCHMARK(EmboldenGlyph)->Unit(benchmark::kMillisecond);

void FreeTypeEmbolden(benchmark::State& state) {
    Glyphs& all = glyphs();
    // FreeType's own mono bitmaps of the same glyphs, emboldened from a copy
    // each time, as the manager emboldens into a new bitmap.
    std::vector<FT_Bitmap> sources;
    for (const Glyph& glyph : all.glyphs) {
        FT_Load_Glyph(all.face, glyph.index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        FT_Bitmap copy;
        FT_Bitmap_Init(&copy);
        FT_Bitmap_Copy(all.library, &all.face->glyph->bitmap, &copy);
        sources.push_back(copy);
    }
    for (auto _ : state) {
        for (const FT_Bitmap& source : sources) {
            FT_Bitmap bold;
            FT_Bitmap_Init(&bold);
            FT_Bitmap_Copy(all.library, &source, &bold);
            FT_Bitmap_Embolden(all.library, &bold, 2 * 64, 2 * 64);
            benchmark::DoNotOptimize(bold.buffer);
            FT_Bitmap_Done(all.library, &bold);
        }
    }
    for (FT_Bitmap& source : sources)
        FT_Bitmap_Done(all.library, &source);
    state.SetItemsProcessed(state.iterations() * int64_t(sources.size()));
}
BENCHMARK(FreeTypeEmbolden)->Unit(benchmark::kMillisecond);

void UncachedGlyphBitmaps(benchmark::State& state) {
    Glyphs& all = glyphs();
    GBitmapFontManagerNT manager;
    for (auto _ : state) {
        for (const Glyph& glyph : all.glyphs) {
            GGlyphBitmapMetrics metrics;
            std::unique_ptr<GBuffer> bitmap;
            benchmark::DoNotOptimize(manager.glyphBitmap(all.font.platformFont(), glyph.index, 0, GAngle(),
                                                         kEmHeight, 1, 1, metrics, bitmap, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.glyphs.size()));
}
BENCHMARK(UncachedGlyphBitmaps)->Unit(benchmark::kMillisecond);

void EngineLoadAndMonoRender(benchmark::State& state) {
    Glyphs& all = glyphs();
    for (auto _ : state) {
        for (const Glyph& glyph : all.glyphs) {
            FT_Load_Glyph(all.face, glyph.index, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
            FT_Render_Glyph(all.face->glyph, FT_RENDER_MODE_MONO);
            benchmark::DoNotOptimize(all.face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.glyphs.size()));
}
BENCHMARK(EngineLoadAndMonoRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
