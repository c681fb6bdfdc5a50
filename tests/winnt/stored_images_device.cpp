// Stored images of the device description: media, trays, bins, sizes,
// margins, paper-handling devices, the form-to-tray database, the small list
// attributes, resident font lists, and the dynamic library handle.
#include "framework/device/bin.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_description.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/margin_pool.h"
#include "framework/device/media_pool.h"
#include "framework/device/opt_media_composite.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/core/iterator.h"
#include "framework/services/composite_on_disk.h"
#include "framework/services/dynamic_library.h"
#include "framework/services/record.h"
#include "framework/settings/association.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "tests/winnt/stored_images.h"

namespace {

GMedia* letter() {
    return pinned(new GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 90, 1, 600, 300, 190, 2, "aux",
                             "Plain"));
}

GDisplayString name(WORD resourceId, const char* text) {
    GDisplayString name(resourceId, text, "");
    name.setStamp(kPinnedStamp);
    return name;
}

MPersistent* mediaPool() {
    auto* pool = new GMediaPool(setting::mediaPool);
    pool->add(letter());
    return pinned(pool);
}

MPersistent* tray() {
    auto* tray = new GTray("Tray 2", 2, 1, -2, 500, 250, letter(), 0);
    tray->setDisplayName(name(301, "Tray 2"));
    return pinned(tray);
}

MPersistent* bin() {
    auto* bin = new GBin("Upper", 1, 3, 4, 250, 10, 1, 5, 0);
    bin->setDisplayName(name(302, "Upper bin"));
    return pinned(bin);
}

MPersistent* marginPool() {
    auto* pool = new GMarginPool();
    GMarginRecord record{};
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<LONG>(i + 1);
    pool->addRecord(record);
    return pinned(pool);
}

MPersistent* device() {
    auto* device = new GPaperHandlingDevice("Feeder", 0, 1, 1, 2, 1, 91);
    device->addPart(19, pinned(new GAttributeComposite(0)));
    device->setCurrentPart(19);
    device->setDisplayName(name(0, "Feeder"));
    return pinned(device);
}

MPersistent* database() {
    auto* database = new GFormToTrayDatabase(83);
    database->assign(1, 5, 12000);
    return pinned(database);
}

MPersistent* optMedia() {
    auto* list = new GOptMediaComposite(3, 7);
    list->setObjectId(978);
    list->addEntry(1);
    list->addEntry(-2);
    return pinned(list);
}

GDeviceFontDescription* font() {
    return pinned(new GDeviceFontDescription("Univers", "X", 16, {16, 1}, 400, 0, 48, 0, 1, 0, 1, 2));
}

MPersistent* fontList() {
    auto* list = new GDeviceFontList(4);
    const std::unique_ptr<GDeviceFontDescription> univers(font());
    list->addFont(*univers);
    list->setSourceStamp(0xABCDEF);
    auto* map = new MAssociationList();
    map->add(new MPersistentAssociation(pinned(new GPersistableULong(1)),
                                        pinned(new GStringAttribute("Univers", 0)), 0));
    list->setShortKeyMap(pinned(map));
    return pinned(list);
}

MPersistent* fontLists() {
    auto* composite = new GDeviceFontListComposite();
    composite->add(pinned(new GDeviceFontList(7)));
    return pinned(composite);
}

}  // namespace

std::vector<StoredImage> deviceImages() {
    return {
        {"media", [] { return letter(); },
         "01 EA03"                      // class 1002
         "01000000 BE000000 4D000000"   // root: id 190
         "01000000 01000000"            // attribute
         "01000000"                     // version 1
         "06000000 4C6574746572"        // name "Letter"
         "EC13 C819"                    // size 5100 x 6600
         "2413 0019"                    // printable 4900 x 6400
         "6400 6400"                    // origin 100, 100
         "5A000000"                     // orientation 90
         "5802 2C01"                    // resolution 600 x 300
         "0200"                         // aux value 2
         "03000000 617578"              // aux name "aux"
         "05000000 506C61696E"          // media type "Plain"
         "0100"},                       // media id 1
        {"media pool", mediaPool,
         "01 EE03"                      // class 1006, object 0
         "01000000 BD000000 4D000000"   // root: id 189
         "01000000 01000000"            // attribute
         "01000000 01000000"            // composite: version 1, one medium
         "01 EA03"                      //   object 1, class 1002
         "01000000 BE000000 4D000000 01000000 01000000 01000000"
         "06000000 4C6574746572 EC13 C819 2413 0019 6400 6400 5A000000 5802 2C01 0200"
         "03000000 617578 05000000 506C61696E 0100"
         "01000000"                     // enumeration: version 1
         "02 01000000"                  // current: reference to object 1
         "EA03"                         // choice class 1002
         "01000000"},                   // the pool's own version 1
        {"tray", tray,
         "01 E903"                      // class 1001
         "01000000 00000000 4D000000"
         "01000000 01000000"            // attribute
         "02000000"                     // version 2
         "06000000 547261792032"        // name "Tray 2"
         "0200"                         // tray id 2
         "01000000 FEFFFFFF"            // reserved 1, -2
         "F4010000 FA000000"            // capacity 500, level 250
         "01000000"                     // a medium follows
         "01 EA03"
         "01000000 BE000000 4D000000 01000000 01000000 01000000"
         "06000000 4C6574746572 EC13 C819 2413 0019 6400 6400 5A000000 5802 2C01 0200"
         "03000000 617578 05000000 506C61696E 0100"
         "01 1203"                      // display name, class 786
         "01000000 00000000 4D000000 01000000"
         "00000000"                     // module ""
         "06000000 547261792032"        // text "Tray 2"
         "2D01"},                       // resource id 301
        {"bin", bin,
         "01 F103"                      // class 1009
         "01000000 00000000 4D000000"
         "01000000 01000000"
         "02000000"                     // version 2
         "05000000 5570706572"          // name "Upper"
         "0100"                         // bin id 1
         "03000000 04000000"            // reserved 3, 4
         "FA000000 0A000000"            // capacity 250, level 10
         "01000000 05000000"            // stack mode 1, reserved 5
         "01 1203 01000000 00000000 4D000000 01000000"
         "00000000 09000000 55707065722062696E 2E01"},  // display name "Upper bin", 302
        {"custom size", [] { return pinned(new GCustomMediaSize(16384, "Custom", 1, 210, 297, 7)); },
         "01 0703"                      // class 775
         "01000000 07000000 4D000000"   // root: id 7
         "01000000 01000000"
         "01000000"                     // version 1
         "0040"                         // code 16384
         "06000000 437573746F6D"        // name "Custom"
         "01000000"                     // unit 1 (millimetres)
         "D2000000 29010000"},          // 210 x 297
        {"margin pool", marginPool,
         "01 F603"                      // class 1014
         "01000000 BF030000 4D000000"   // root: id 959
         "01000000 01000000"            // version 1, one record
         "01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000"
         "09000000 0A000000 0B000000 0C000000 0D000000 0E000000 0F000000 10000000"},
        {"paper-handling device", device,
         "01 F203"                      // class 1010
         "01000000 5B000000 4D000000"   // root: id 91
         "01000000 01000000"
         "02000000"                     // version 2
         "06000000 466565646572"        // name "Feeder"
         "00000000 01000000 01000000"   // input device, optional, active
         "1300"                         // current part 19
         "01000000"                     // one part
         "1300"                         //   key 19
         "01 F502"                      //   the part, class 757
         "01000000 00000000 4D000000 01000000 01000000 01000000 00000000"
         "02000000 01000000"            // auto-configuration mode 2, selects the part
         "01 1203 01000000 00000000 4D000000 01000000"
         "00000000 06000000 466565646572 0000"},  // display name "Feeder"
        {"form-to-tray database", database,
         "01 F403"                      // class 1012
         "01000000 53000000 4D000000"   // root: id 83
         "01000000 01000000"
         "01000000"                     // version 1
         "01000000 00000000 ........"   // the association composite's own fields: root,
         "01000000 01000000"            //   attribute,
         "01000000 01000000"            //   version 1, one child
         "01 F503"                      //   class 1013
         "01000000 00000000 ........ 01000000 01000000"
         "01000000"                     //   version 1
         "01 FB02 01000000 00000000 ........ 01000000 01000000 01000000 0500"    // form 5
         "01 FB02 01000000 00000000 ........ 01000000 01000000 01000000 0100"    // tray 1
         "01 FB02 01000000 00000000 ........ 01000000 01000000 01000000 E02E"},  // media type 12000
        {"form-to-tray association", [] { return pinned(new GFormToTrayAssociation(1, 5, 12000)); },
         "01 F503"                      // class 1013
         "01000000 00000000 4D000000 01000000 01000000"
         "01000000"                     // version 1
         "01 FB02 01000000 00000000 ........ 01000000 01000000 01000000 0500"    // form 5
         "01 FB02 01000000 00000000 ........ 01000000 01000000 01000000 0100"    // tray 1
         "01 FB02 01000000 00000000 ........ 01000000 01000000 01000000 E02E"},  // media type 12000
        {"optional-tray media", optMedia,
         "01 1C03"                      // class 796
         "01000000 D2030000 4D000000"   // root: id 978
         "01000000 01000000"
         "02000000"                     // version 2
         "0300 0700"                    // tray 3, extra value 7
         "02000000 0100 FEFF"},         // two entries: 1, -2
        {"font description", [] { return font(); },
         "01 5703"                      // class 855
         "01000000 00000000 4D000000"
         "02000000"                     // version 2
         "07000000 556E6976657273"      // family "Univers"
         "01000000 58"                  // selection "X"
         "10000000"                     // character set 16
         "02000000 10000000 01000000"   // two kinds: 16, 1
         "9001"                         // weight 400
         "00000000 30000000"            // italic 0, family 48
         "00000000 01000000"            // fixed pitch 0, scalable kind 1
         "0000 0100"                    // height 0, mapping key 1
         "02000000"},                   // location 2
        {"font list", fontList,
         "01 5803"                      // class 856
         "01000000 04000000 4D000000"   // root: id 4
         "03000000"                     // version 3
         "01000000"                     // one font
         "01 5703 01000000 00000000 4D000000 02000000 07000000 556E6976657273 01000000 58"
         "10000000 02000000 10000000 01000000 9001 00000000 30000000 00000000 01000000"
         "0000 0100 02000000"
         "EFCDAB00"                     // source stamp
         "01 0403"                      // short-key map, class 772
         "01000000 00000000 4D000000 01000000 01000000"
         "01 0303 01000000 00000000 4D000000 01000000"
         "01 0A03 01000000 00000000 4D000000 01000000 01000000"                  // key 1
         "01 0803 01000000 00000000 4D000000 01000000 01000000 01000000"
         "07000000 556E6976657273"      // "Univers"
         "01000000"                     // the map's own version
         "00"},                         // no long-key map
        {"font lists", fontLists,
         "01 6903"                      // class 873
         "01000000 9E010000 4D000000"   // root: id 414
         "01000000"                     // version 1
         "01 F002"                      // the lists, class 752
         "01000000 00000000 ........ 01000000 01000000"
         "01 5803 01000000 07000000 4D000000 03000000 00000000 00000000 00 00"},
        {"dynamic library", [] { return pinned(new GDynamicLibrary(u"pd.dll")); },
         "01 0C03"                      // class 780
         "01000000 00000000 4D000000"
         "01000000"                     // version 1
         "06000000 7000 6400 2E00 6400 6C00 6C00"},  // u"pd.dll"
        // A restored handle always opens its store, so its state comes back
        // open whatever was stored.
        {"on-disk composite", [] { return pinned(new MPersistentCompositeOnDisk(1)); },
         "01 0D03"                      // class 781
         "01000000 00000000 4D000000"
         "01000000"                     // version 1
         "..000000"                     // state: 2 closed as stored
         "00000000"                     // no file name
         "01000000"},                   // deleteFile 1
        {"on-disk composite store", [] { return pinned(new MPersistentCompositeOnDiskImp()); },
         "01 0E03"                      // class 782
         "01000000 00000000 4D000000"
         "01000000"},                   // version 1, nothing more
        {"record", [] { return new GRecord(30001, 0x10, 0x20, 0x1a2f); },
         "01 0F03"                      // class 783
         "01000000"                     // version 1
         "3175"                         // class number 30001
         "10000000 20000000"            // stamp, object id
         "2F1A0000"},                   // key number
        {"record proxy", [] { return new GRecordProxy(606, 1, 2, 3); },
         "01 1003"                      // class 784
         "01000000 5E02 01000000 02000000 03000000"
         "01000000"                     // version 1
         "00"},                         // no handle
        {"record composite", [] {
             auto* index = new GRecordComposite(752, 1, 2, 3);
             index->addSubrecord(std::make_unique<GRecord>(30001, 4, 5, 6));
             return index;
         },
         "01 1103"                      // class 785
         "01000000 F002 01000000 02000000 03000000"
         "01000000 01000000"            // version 1, one subrecord
         "01 0F03 01000000 3175 04000000 05000000 06000000"},
    };
}
