#include "winnt/fonts/winnt_fonts_classes.h"

#include "framework/core/class_block.h"
#include "winnt/fonts/bitmap_font_manager_nt.h"
#include "winnt/fonts/font_metrics_nt.h"
#include "winnt/fonts/tt_font_file_nt.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using WinntFontsClasses = PersistentClassList<GTTFontFileNT, GBitmapFontManagerNT, GFontMetricsNT>;

}  // namespace

void registerWinntFontsClasses() {
    WinntFontsClasses::registerAll();
}

void unregisterWinntFontsClasses() {
    WinntFontsClasses::unregisterAll();
}
