#include "framework/core/framework_classes.h"

#include "framework/core/core_classes.h"
#include "framework/device/device_classes.h"
#include "framework/services/services_classes.h"
#include "framework/settings/settings_classes.h"

void registerFrameworkClasses() {
    registerCoreClasses();
    registerSettingsClasses();
    registerDeviceClasses();
    registerServicesClasses();
}

void unregisterFrameworkClasses() {
    unregisterServicesClasses();
    unregisterDeviceClasses();
    unregisterSettingsClasses();
    unregisterCoreClasses();
}
