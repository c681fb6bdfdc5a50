/*
 * Drives registration and its reversal from one compile-time class list, so both calls always
 * cover the same classes. Adding a type to that list is enough to include it in both, provided its
 * header is included here. The list is an alias and holds no state; the work happens in the static
 * functions of the list template.
 */
#include "framework/settings/settings_classes.h"

#include "framework/core/class_block.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/binary_data.h"
#include "framework/settings/booklet_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/display_string.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/pmd_version_info.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using SettingsClasses = PersistentClassList<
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
    GBookletComposite>;

}  // namespace

// Must run before stored settings are read, because the factory can recreate only classes it
// already knows.
void registerSettingsClasses() {
    SettingsClasses::registerAll();
}

// Belongs after the last load that needs these classes.
void unregisterSettingsClasses() {
    SettingsClasses::unregisterAll();
}
