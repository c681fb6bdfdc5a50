#include "framework/framework_classes.h"

#include "framework/association.h"
#include "framework/attribute_composite.h"
#include "framework/binary_data.h"
#include "framework/capabilities.h"
#include "framework/class_block.h"
#include "framework/composite.h"
#include "framework/configuration.h"
#include "framework/dynamic_library.h"
#include "framework/display_string.h"
#include "framework/enum_attribute.h"
#include "framework/persistable_long.h"
#include "framework/pmd_version_info.h"
#include "framework/range_attribute.h"
#include "framework/resource_mapping.h"
#include "framework/selection_string.h"
#include "framework/string_attribute.h"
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
    GDynamicLibrary>;

}  // namespace

void registerFrameworkClasses() {
    FrameworkClasses::registerAll();
}

void unregisterFrameworkClasses() {
    FrameworkClasses::unregisterAll();
}
