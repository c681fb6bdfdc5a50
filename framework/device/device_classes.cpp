/*
 * Keeps the folder's persistable classes in one type list that both functions use, so a class
 * added to the list is registered and unregistered alike.
 */
#include "framework/device/device_classes.h"

#include "framework/core/class_block.h"
#include "framework/device/bin.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_description.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/margin_pool.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/device/opt_media_composite.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using DeviceClasses = PersistentClassList<
    GMedia,
    GMediaPool,
    GTray,
    GBin,
    GCustomMediaSize,
    GMarginPool,
    GPaperHandlingDevice,
    GFormToTrayDatabase,
    GFormToTrayAssociation,
    GOptMediaComposite,
    GDeviceFontDescription,
    GDeviceFontList,
    GDeviceFontListComposite>;

}  // namespace

// Has to run before stored device objects are read, because the factory recreates them from the
// classes registered here.
void registerDeviceClasses() {
    DeviceClasses::registerAll();
}

// Stored objects of these classes can no longer be recreated through the factory after this.
void unregisterDeviceClasses() {
    DeviceClasses::unregisterAll();
}
