/*
 * Gathers the persistable classes of this folder in one compile-time list and offers two
 * functions, one to register that list and one to unregister it. Both go through the same alias,
 * so a class added to the list is covered in both directions. Nothing here runs by itself: the
 * classes are registered when a caller asks for it.
 */
#include "framework/framework_classes.h"

#include "framework/association.h"
#include "framework/attribute_composite.h"
#include "framework/bin.h"
#include "framework/binary_data.h"
#include "framework/booklet_composite.h"
#include "framework/capabilities.h"
#include "framework/class_block.h"
#include "framework/composite.h"
#include "framework/configuration.h"
#include "framework/custom_media_size.h"
#include "framework/device_font_description.h"
#include "framework/device_font_list.h"
#include "framework/device_font_list_composite.h"
#include "framework/dynamic_library.h"
#include "framework/display_string.h"
#include "framework/enum_attribute.h"
#include "framework/form_to_tray_database.h"
#include "framework/margin_pool.h"
#include "framework/media.h"
#include "framework/media_pool.h"
#include "framework/opt_media_composite.h"
#include "framework/paper_handling_device.h"
#include "framework/persistable_long.h"
#include "framework/pmd_version_info.h"
#include "framework/range_attribute.h"
#include "framework/resource_mapping.h"
#include "framework/selection_string.h"
#include "framework/string_attribute.h"
#include "framework/tray.h"
#include "framework/value_attribute.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using FrameworkClasses = PersistentClassList<
    MPersistentComposite,
    GAttributeComposite,
    GConfiguration,
    GEnumAttribute,
    GValueAttribute,
    GValue32Attribute,
    GStringAttribute,
    GRangeAttribute,
    GDisplayString,
    GDisplayStringAttribute,
    GSelectionString,
    GBinaryData,
    GPersistableLong,
    GPersistableULong,
    GPMDVersionInfo,
    MPersistentAssociation,
    MAssociationList,
    GResourceMapping,
    GResourceMappingList,
    GCapabilities,
    GDynamicLibrary,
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
    GBookletComposite,
    GDeviceFontDescription,
    GDeviceFontList,
    GDeviceFontListComposite>;

}  // namespace

// An ordinary function rather than a static initialiser, so the caller picks the moment. A call to
// it also makes the linker take this object file out of a static library, and with it the
// references to the classes in the list.
void registerFrameworkClasses() {
    FrameworkClasses::registerAll();
}

// Names the same list as registerFrameworkClasses. Neither function keeps a count here of how
// often it was called, so pairing the calls is up to the caller.
void unregisterFrameworkClasses() {
    FrameworkClasses::unregisterAll();
}
