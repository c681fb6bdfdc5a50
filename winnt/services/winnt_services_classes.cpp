#include "winnt/services/winnt_services_classes.h"

#include "framework/core/class_block.h"
#include "winnt/services/locale_info.h"
#include "winnt/services/spooler_provider.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using WinntServicesClasses = PersistentClassList<GLocaleInfo, GSpoolerProvider>;

}  // namespace

void registerWinntServicesClasses() {
    WinntServicesClasses::registerAll();
}

void unregisterWinntServicesClasses() {
    WinntServicesClasses::unregisterAll();
}
