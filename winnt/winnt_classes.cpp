#include "winnt/winnt_classes.h"

#include "framework/core/class_block.h"
#include "winnt/locale_info.h"
#include "winnt/spooler_provider.h"
#include "winnt/tt_font_file_nt.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using WinntClasses = PersistentClassList<GLocaleInfo, GSpoolerProvider, GTTFontFileNT>;

}  // namespace

void registerWinntClasses() {
    WinntClasses::registerAll();
}

void unregisterWinntClasses() {
    WinntClasses::unregisterAll();
}
