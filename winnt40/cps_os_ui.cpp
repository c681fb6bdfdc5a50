#include "winnt40/cps_os_ui.h"

WORD GCPSOSUI::create(GUIData*, WORD) {
    return 0;
}

WORD GCPSOSUI::destroy(GUIData*) {
    return 0;
}
