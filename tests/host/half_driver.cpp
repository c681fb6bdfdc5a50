// A graphics library that enables, but hands the engine a table with no
// DrvEnablePDEV: install must refuse it before the printer is stored.
#include "platform/gdi/ddi_functions.h"

namespace {

BOOL startDoc(SURFOBJ*, WCHAR*, DWORD) {
    return TRUE;
}

DRVFN gTable[] = {{INDEX_DrvStartDoc, reinterpret_cast<PFN>(&startDoc)}};

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL DrvEnableDriver(ULONG, ULONG size, DRVENABLEDATA* data) {
    if (!data || size < sizeof *data)
        return FALSE;
    data->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    data->c = 1;
    data->pdrvfn = gTable;
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) void DrvDisableDriver() {}
