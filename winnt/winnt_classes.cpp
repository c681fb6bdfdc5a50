#include "winnt/winnt_classes.h"

#include "framework/core/class_block.h"
#include "winnt/bitmap_font_manager_nt.h"
#include "winnt/font_metrics_nt.h"
#include "winnt/locale_info.h"
#include "winnt/spooler_provider.h"
#include "winnt/tt_font_file_nt.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using WinntClasses =
    PersistentClassList<GLocaleInfo, GSpoolerProvider, GTTFontFileNT, GBitmapFontManagerNT, GFontMetricsNT>;

}  // namespace

void registerWinntClasses() {
    WinntClasses::registerAll();
}

void unregisterWinntClasses() {
    WinntClasses::unregisterAll();
}
