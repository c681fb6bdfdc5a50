// Stored images of text strings, escapements and the TrueType caches.
#include "fonts/download_face.h"
#include "fonts/bitmap_glyph_cache_node.h"
#include "fonts/glyph_cache.h"
#include "fonts/tt_font.h"
#include "fonts/glyph_cache_node.h"
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_table_cache.h"
#include "framework/core/iterator.h"
#include "tests/winnt/stored_images.h"
#include "fonts/tt_font_file.h"
#include "winnt/fonts/bitmap_font_manager_nt.h"
#include "winnt/fonts/font_metrics_nt.h"
#include "winnt/fonts/tt_font_file_nt.h"

namespace {

std::string repeated(const char* hex, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += hex;
    return out;
}

std::unique_ptr<GBuffer> ownedBytes(std::initializer_list<BYTE> bytes) {
    BYTE* data = bytes.size() ? new BYTE[bytes.size()] : nullptr;
    std::copy(bytes.begin(), bytes.end(), data);
    return std::make_unique<GBuffer>(data, DWORD(bytes.size()), true);
}

}  // namespace

// A body's fields with every value 0 and no metrics service: the version,
// the description (resolutions, ascent and leadings 16-bit, the italic,
// underline and strike-out flags, weight, character set, the two scales,
// em height, pitch, family, six 16-bit widths and codes, the empty face
// name, vertical flag, units per em), the rendering (angle, glyph angle,
// weight, three flags, kind flags, baseline angle, source code type, mode),
// no metrics service, font id and generation.
const std::string kEmptyBody =
    " 01000000 0000 0000 0000 0000 0000 00000000 00000000 00000000 0000 00000000 00000000 00000000 0000"
    " 00000000 00000000 0000 0000 0000 0000 0000 0000 00000000 00000000 0000"
    " 00000000 00000000 0000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
    " 00 00000000 00000000";

std::vector<StoredImage> fontsImages() {
    return {
        {"GTextString of two 16-bit codes",
         [] {
             static WORD codes[] = {0x3042, 0x0041};
             return pinned(new GTextString(GArrayHolder<WORD>(codes, 2, 0), 2, 16));
         },
         // tag, 802, root (id 0), version, length 2, width 2, type 16, codes
         "01 2203 01000000 00000000 4D000000 01000000 0200 02000000 10000000 4230 4100"},
        {"GTextStringGraphic without a font",
         [] {
             static WORD codes[] = {0x41, 0x42};
             const GPoint positions[] = {{10, 50}, {18, 50}};
             auto* graphic = new GTextStringGraphic(nullptr, codes, 0, 16, positions, 1, 2, nullptr);
             pinned(graphic->text());
             pinned(graphic->escapements());
             return pinned(graphic);
         },
         "01 2403 01000000 00000000 4D000000"  // tag, 804, root
         "01000000 00 01000000"                 // command (no bundle), graphic
         "01000000 00"                          // version 1, no font
         "01 2203 01000000 00000000 4D000000 01000000 0200 02000000 10000000 4100 4200"
         "01 2303 01000000 00000000 4D000000 01000000 0200 01000000 0800 0000 00000000"
         "0000 01000000 0A00 3200"},            // total advance, default placement, origin
        {"GDownloadFace without a font", [] { return pinned(new GDownloadFace(nullptr, 17)); },
         "01 2603 01000000 00000000 4D000000"  // tag, 806, root
         "01000000 00"                          // command: no bundle
         "01000000 00 11000000"},               // version 1, no font, code type 17
        {"GTextString of one-byte codes",
         [] {
             static BYTE codes[] = {0xE9};
             return pinned(new GTextString(GArrayHolder<BYTE>(codes, 1, 0), 1, 4));
         },
         "01 2203 01000000 00000000 4D000000 01000000 0100 01000000 04000000 E9"},
        {"GTextEscapements with y advances only",
         [] {
             static SHORT y[] = {3, -1};
             return pinned(new GTextEscapements(GArrayHolder<SHORT>(), GArrayHolder<SHORT>(y, 2, 0), 2));
         },
         // tag, 803, root, version, count 2, no x, y flag, two advances
         "01 2303 01000000 00000000 4D000000 01000000 0200 00000000 01000000 0300 FFFF"},
        {"GGlyphCacheNode with glyph data and outline",
         [] {
             auto data = ownedBytes({0xAA, 0xBB});
             auto outline = ownedBytes({0x01});
             return pinned(new GGlyphCacheNode(data.get(), outline.get()));
         },
         // tag, 870, root, version, data length 2 and bytes, outline length 1 and byte
         "01 6603 01000000 00000000 4D000000 01000000 02000000 AABB 01000000 01"},
        {"GTTTableCache with a table and an empty entry",
         [] {
             auto* cache = new GTTTableCache;
             cache->put(1, ownedBytes({0x12, 0x34}));
             cache->put(3, nullptr);
             return pinned(cache);
         },
         // tag, 872, root, version, 26 entries, count 2; entry 0 absent, entry 1
         // of two bytes, entry 2 absent, entry 3 empty, 22 absent entries
         "01 6803 01000000 00000000 4D000000 01000000 1A 02000000 00000000 01000000 02000000 1234 00000000 "
         "01000000 00000000" + repeated(" 00000000", 22)},
        {"GGlyphCache with glyph 0x1FF",
         [] {
             auto* cache = new GGlyphCache;
             auto data = ownedBytes({0x5A});
             auto* node = new GGlyphCacheNode(data.get(), nullptr);
             node->setStamp(kPinnedStamp);
             cache->put(0x1FF, node);
             return pinned(cache);
         },
         // tag, 869, root, version, 256 pages of 256 places, count 1; page 0
         // absent, page 1 with 255 empty places and the node in the last,
         // 254 absent pages
         "01 6503 01000000 00000000 4D000000 01000000 0001 0001 01000000 00000000 01000000" +
             repeated(" 00000000", 255) + " 01000000 01 6603 01000000 00000000 4D000000 01000000 01000000 5A 00000000" +
             repeated(" 00000000", 254)},
        {"GBitmapGlyphCacheNode of one row",
         [] {
             auto bitmap = ownedBytes({0xF0, 0, 0, 0});
             return pinned(new GBitmapGlyphCacheNode(bitmap.get(), GGlyphBitmapMetrics{1, -2, 32, 1, 5}));
         },
         // tag, 871, root, the node's version, the bitmap (length 4) and no
         // outline; version 2, x and y origin, row bits, rows, advance
         "01 6703 01000000 00000000 4D000000 01000000 04000000 F0000000 00000000 02000000 0100 FEFF 2000 0100 0500"},
        {"GBitmapFontManagerNT without glyphs",
         [] { return pinned(new GBitmapFontManagerNT); },
         // tag, 865, root, the manager's version, no cache, own version
         "01 6103 01000000 00000000 4D000000 01000000 00 01000000"},
        {"GFontMetricsNT",
         [] { return pinned(new GFontMetricsNT); },
         // tag, 868, root, the service's version, own version
         "01 6403 01000000 00000000 4D000000 01000000 01000000"},
        {"GBitmapFont without a body",
         [] { return pinned(new GBitmapFont); },
         // tag, 857, root, the handle's version, owner 0, font id 0,
         // generation 0; own version
         "01 5903 01000000 00000000 4D000000 01000000 00000000 00000000 00000000 01000000"},
        {"GTTFont without a body",
         [] { return pinned(new GTTFont); },
         "01 5503 01000000 00000000 4D000000 01000000 00000000 00000000 00000000 01000000 01000000"},
        {"GBitmapFontImp without a glyph source",
         [] { return pinned(new GBitmapFontImp); },
         // tag, 858, root, the body, own version, no glyph source
         "01 5A03 01000000 00000000 4D000000" + kEmptyBody + " 01000000 00"},
        {"GTTFontImp without a glyph source or font file",
         [] { return pinned(new GTTFontImp); },
         "01 5603 01000000 00000000 4D000000" + kEmptyBody + " 01000000 00 01000000 00"},
        {"GTTFontFile without a reader",
         [] { return pinned(new GTTFontFile); },
         // tag, 859, root, version, the key no reader has, generation 0
         "01 5B03 01000000 00000000 4D000000 01000000 FFFFFFFF 00000000"},
        {"GTTFontFileNT of key 5 with nothing cached",
         [] { return pinned(new GTTFontFileNT(5)); },
         // tag, 862, root, reader version, generation 0, key 5; loca format
         // unknown (FF), two reserved records (flag, three 16-bit values),
         // glyph count, descender and the two metric counts, each a flag and
         // a 16-bit value; no table cache, no glyph cache; own version 1
         "01 5E03 01000000 00000000 4D000000 01000000 00000000 05000000 FF" + repeated(" 00000000 0000 0000 0000", 2) +
             repeated(" 00000000 0000", 4) + " 00 00 01000000"},
    };
}
