#include "pipeline/render_device.h"

// No driver server hands out devices yet, so no handle names one.
GRenderDevice* renderDeviceForHandle(LONG) {
    return nullptr;
}
