// Stored images of the composites, attributes, small values, associations,
// mappings and capabilities.
#include "framework/core/composite.h"
#include "framework/core/iterator.h"
#include "framework/settings/association.h"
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
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/winnt/stored_images.h"

namespace {

GValueAttribute* cleared(GValueAttribute* attribute) {
    attribute->setModified(0);
    return attribute;
}

MPersistent* displayStringAttribute() {
    auto* attribute = new GDisplayStringAttribute(15, 0, "", "");
    GDisplayString name(301, "Tray 1", "pdres.dll");
    name.setStamp(kPinnedStamp);
    attribute->setDisplayString(name);
    return pinned(attribute);
}

MPersistent* enumeration() {
    auto* choices = new GEnumAttribute(200);
    choices->add(new GValueAttribute(1, 300));
    choices->add(new GValueAttribute(2, 300));
    choices->selectNext();
    return pinned(choices);
}

MPersistent* versionInfo() {
    auto* info = new GPMDVersionInfo(0x00010002, 0x00030004, 5, 20);
    info->setFirstValue(6);
    info->setSecondValue(7);
    info->addString("pd");
    return pinned(info);
}

MPersistentAssociation* association() {
    auto* key = pinned(new GPersistableULong(1));
    key->setObjectId(3);
    auto* association = new MPersistentAssociation(key, pinned(new GSelectionString("ON", 1, 0)), 21);
    return pinned(association);
}

MPersistent* associationList() {
    auto* list = new MAssociationList(23);
    list->add(association());
    return pinned(list);
}

MPersistent* mappingList() {
    auto* list = new GResourceMappingList(61);
    list->insert(new GResourceMapping(301, 7, 1, 0));
    return pinned(list);
}

MPersistent* capabilities() {
    const DWORD bits[] = {0, 12};
    return pinned(new GCapabilities(136, 13, bits, 2));
}

MPersistent* booklet() {
    auto* list = new GBookletComposite(2, 0);
    list->setObjectId(setting::bookletChoiceMap);
    list->addEntryPair(1, 4);
    return pinned(list);
}

MPersistent* blob() {
    return pinned(new GBinaryData(new BYTE[2]{0xDE, 0xAD}, 2, 1, 17));
}

}  // namespace

std::vector<StoredImage> settingsImages() {
    return {
        {"persistent composite",
         [] {
             auto* composite = new MPersistentComposite(1);
             composite->add(new GPersistableLong(-2));
             return pinned(composite);
         },
         "01 F002"                      // new object, class 752
         "01000000 01000000 4D000000"   // root: version 1, id 1, stamp 77
         "01000000 01000000"            // version 1, one child
         "01 0903"                      //   new object, class 777
         "01000000 00000000 4D000000"   //   root: id 0
         "01000000 FEFFFFFF"},          //   version 1, value -2
        {"attribute composite",
         [] {
             auto* composite = new GAttributeComposite(41);
             composite->add(cleared(new GValueAttribute(-3, 247)));
             return pinned(composite);
         },
         "01 F502"                      // class 757
         "01000000 29000000 4D000000"   // root: id 41
         "01000000 01000000"            // attribute: version 1, modified 1
         "01000000 01000000"            // version 1, one child
         "01 FB02"                      //   class 763
         "01000000 F7000000 4D000000"   //   root: id 247
         "01000000 00000000"            //   attribute: modified 0
         "01000000 FDFF"},              //   version 1, value -3
        {"configuration",
         [] {
             auto* configuration = new GConfiguration(3);
             configuration->add(new GValue32Attribute(0xFFFFFFF0, 14));
             return pinned(configuration);
         },
         "01 F702"                      // class 759
         "01000000 03000000 4D000000"   // root: id 3
         "01000000 01000000"            // composite: version 1, one child
         "01 1503"                      //   class 789
         "01000000 0E000000 4D000000"   //   root: id 14
         "01000000 01000000"            //   attribute
         "01000000 F0FFFFFF"            //   version 1, value 0xFFFFFFF0
         "01000000"},                   // the configuration's own version 1
        {"enumeration", enumeration,
         "01 FC02"                      // class 764, object 0
         "01000000 C8000000 4D000000"   // root: id 200
         "01000000 01000000"            // attribute
         "01000000 02000000"            // composite: version 1, two choices
         "01 FB02"                      //   object 1, class 763
         "01000000 2C010000 4D000000"   //   root: id 300
         "01000000 01000000"            //   attribute
         "01000000 0100"                //   version 1, value 1
         "01 FB02"                      //   object 2, class 763
         "01000000 2C010000 4D000000"
         "01000000 01000000"
         "01000000 0200"                //   value 2
         "01000000"                     // version 1
         "02 02000000"                  // current choice: reference to object 2
         "FB02"},                       // choice class 763
        {"value", [] { return pinned(cleared(new GValueAttribute(-3, 247))); },
         "01 FB02"                      // class 763
         "01000000 F7000000 4D000000"   // root: id 247
         "01000000 00000000"            // attribute: modified 0
         "01000000 FDFF"},              // version 1, value -3
        {"32-bit value", [] { return pinned(new GValue32Attribute(0xFFFFFFF0, 14)); },
         "01 1503"                      // class 789
         "01000000 0E000000 4D000000"
         "01000000 01000000"
         "01000000 F0FFFFFF"},
        {"string", [] { return pinned(new GStringAttribute("Letter", 12)); },
         "01 0803"                      // class 776
         "01000000 0C000000 4D000000"   // root: id 12
         "01000000 01000000"
         "01000000"                     // version 1
         "06000000 4C6574746572"},      // "Letter"
        {"range", [] { return pinned(new GRangeAttribute(-5, 600, 5, 300, 13)); },
         "01 FA02"                      // class 762
         "01000000 0D000000 4D000000"   // root: id 13
         "01000000 01000000"
         "01000000"                     // version 1
         "FBFF 5802 0500 2C01"},        // minimum -5, maximum 600, step 5, value 300
        {"display string",
         [] { return pinned(new GDisplayString(301, "Tray 1", "pdres.dll")); },
         "01 1203"                      // class 786
         "01000000 00000000 4D000000"
         "01000000"                     // version 1
         "09000000 70647265732E646C6C"  // module "pdres.dll"
         "06000000 547261792031"        // text "Tray 1"
         "2D01"},                       // resource id 301
        {"display string attribute", displayStringAttribute,
         "01 1303"                      // class 787
         "01000000 0F000000 4D000000"   // root: id 15
         "01000000 01000000"
         "01000000"                     // version 1
         "01 1203"                      // the name as a whole object, class 786
         "01000000 00000000 4D000000"
         "01000000"
         "09000000 70647265732E646C6C"
         "06000000 547261792031"
         "2D01"},
        {"selection string", [] { return pinned(new GSelectionString("ON", 1, 16)); },
         "01 F003"                      // class 1008
         "01000000 10000000 4D000000"   // root: id 16
         "01000000"                     // version 1
         "02000000 4F4E"                // text "ON"
         "0100"},                       // value 1
        {"binary data", blob,
         "01 0400"                      // class 4
         "01000000 11000000 4D000000"   // root: id 17
         "01000000"                     // version 1
         "02000000 01000000"            // length 2, owns 1
         "DE AD"},                      // the bytes
        {"long", [] { return pinned(new GPersistableLong(-9)); },
         "01 0903"                      // class 777
         "01000000 00000000 4D000000"
         "01000000 F7FFFFFF"},          // version 1, value -9
        {"unsigned long", [] { return pinned(new GPersistableULong(0x80000001)); },
         "01 0A03"                      // class 778
         "01000000 00000000 4D000000"
         "01000000 01000080"},          // version 1, value 0x80000001
        {"version record", versionInfo,
         "01 1B04"                      // class 1051
         "01000000 14000000 4D000000"   // root: id 20
         "01000000"                     // version 1
         "04000300 02000100"            // word A 0x00030004, then word B 0x00010002
         "0500"                         // number 5
         "06000000 07000000"            // the two values
         "01000000 02000000 7064"},     // one string: "pd"
        {"association", [] { return association(); },
         "01 0303"                      // class 771
         "01000000 15000000 4D000000"   // root: id 21
         "01000000"                     // version 1
         "01 0A03"                      // key first: class 778
         "01000000 03000000 4D000000"   //   root: id 3
         "01000000 01000000"            //   value 1
         "01 F003"                      // then the value: class 1008
         "01000000 00000000 4D000000"
         "01000000 02000000 4F4E 0100"},
        {"association list", associationList,
         "01 0403"                      // class 772
         "01000000 17000000 4D000000"   // root: id 23
         "01000000 01000000"            // composite: version 1, one child
         "01 0303"                      //   class 771
         "01000000 15000000 4D000000"
         "01000000"
         "01 0A03 01000000 03000000 4D000000 01000000 01000000"
         "01 F003 01000000 00000000 4D000000 01000000 02000000 4F4E 0100"
         "01000000"},                   // the list's own version 1
        {"resource mapping", [] { return pinned(new GResourceMapping(301, 7, 1, 22)); },
         "01 EC03"                      // class 1004
         "01000000 16000000 4D000000"   // root: id 22
         "01000000"                     // version 1
         "2D010000 0700 0100"},         // resource id 301, code 7, item id 1
        {"resource mapping list", mappingList,
         "01 ED03"                      // class 1005
         "01000000 3D000000 4D000000"   // root: id 61
         "01000000 01000000"            // composite: version 1, one child
         "01 EC03 01000000 00000000 4D000000 01000000 2D010000 0700 0100"
         "01000000"},                   // the list's own version 1
        {"capabilities", capabilities,
         "01 EB03"                      // class 1003
         "01000000 88000000 4D000000"   // root: id 136
         "01000000"                     // version 1
         "0D000000"                     // 13 bits
         "01 10"},                      // bit 0 is bit 0 of byte 0; bit 12 is bit 4 of byte 1
        {"booklet values", booklet,
         "01 1A03"                      // class 794
         "01000000 8D030000 4D000000"   // root: id 909
         "01000000 01000000"            // attribute
         "02000000"                     // version 2
         "0200 0000"                    // key 2, extra value 0
         "02000000 0100 0400"},         // two entries: 1, 4
    };
}
