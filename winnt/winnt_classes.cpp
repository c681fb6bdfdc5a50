#include "winnt/winnt_classes.h"

#include "winnt/fonts/winnt_fonts_classes.h"
#include "winnt/services/winnt_services_classes.h"

void registerWinntClasses() {
    registerWinntServicesClasses();
    registerWinntFontsClasses();
}

void unregisterWinntClasses() {
    unregisterWinntFontsClasses();
    unregisterWinntServicesClasses();
}
