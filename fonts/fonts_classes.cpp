#include "fonts/fonts_classes.h"

#include "fonts/bitmap_font.h"
#include "fonts/bitmap_glyph_cache_node.h"
#include "fonts/download_face.h"
#include "fonts/download_table.h"
#include "fonts/glyph_cache.h"
#include "fonts/glyph_cache_node.h"
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "fonts/tt_font_file.h"
#include "fonts/tt_table_cache.h"
#include "framework/core/class_block.h"
#include "pipeline/command_composite_on_disk.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using FontsClasses = PersistentClassList<
    GTextString,
    GTextEscapements,
    GTextStringGraphic,
    GDownloadFace,
    GGlyphCache,
    GGlyphCacheNode,
    GTTTableCache,
    GTTFontFile,
    GBitmapFont,
    GBitmapFontImp,
    GTTFont,
    GTTFontImp,
    GBitmapGlyphCacheNode>;

}  // namespace

// The disk-backed pages reload their fonts through the table, whose file
// format is this folder's.
void registerFontsClasses() {
    FontsClasses::registerAll();
    GCommandCompositeOnDisk::setFontTableLoader(loadDownloadTableFromFile);
}

void unregisterFontsClasses() {
    FontsClasses::unregisterAll();
    GCommandCompositeOnDisk::setFontTableLoader(nullptr);
}
