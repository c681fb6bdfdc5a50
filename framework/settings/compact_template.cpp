// The template tree the compact reader merges a stream with.
#include "framework/settings/compact_codec.h"

#include "framework/core/counted_ptr.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/printer_instance.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

namespace {


/// Adds `child` to `parent`; what the parent refuses is deleted.
void compactTemplateAddOrDrop(MPersistent& parent, MPersistent* child) {
    const GCountedRef hold(child);
    parent.add(child);
}

/// The group of saved packages: a copy of item 375 of the settings root
/// with id 0 and an empty name; null when the root has no item 375.
MPersistent* packagesGroup(const GPrinterInstance& instance) {
    const MPersistent* root = instance.settingsRoot();
    const MPersistent* item = root ? root->findById(setting::quicksetItemList) : nullptr;
    if (!item)
        return nullptr;
    MPersistent* package = item->deepCopy();
    package->setObjectId(0);
    compactTemplateAddOrDrop(*package, new GStringAttribute("", setting::quicksetName));
    auto* group = new GAttributeComposite(setting::quicksetPool);
    compactTemplateAddOrDrop(*group, package);
    return group;
}

/// The blank watermark record a document starts with.
MPersistent* blankWatermarkRecord() {
    auto* group = new GAttributeComposite(setting::watermarkRecord);
    group->add(new GStringAttribute("", setting::watermarkName));
    group->add(new GStringAttribute("", setting::watermarkText));
    group->add(new GStringAttribute("Arial", setting::watermarkFace));
    for (DWORD id : {setting::watermarkCharSet, setting::watermarkStyle, setting::watermarkSpare389})
        group->add(new GValueAttribute(0, id));
    group->add(new GValueAttribute(20, setting::watermarkFontSize));
    for (DWORD id : {setting::watermarkFontWidth, setting::watermarkAngleMode, setting::watermarkAngle,
                     setting::watermarkSpare396, setting::watermarkSpare397, setting::watermarkShade, setting::watermarkRed,
                     setting::watermarkGreen, setting::watermarkBlue, setting::watermarkNumber})
        group->add(new GValueAttribute(0, id));
    return group;
}

MPersistent* defaultCustomSize() {
    auto* size = new GCustomMediaSize;
    size->setObjectId(setting::workingPaperSize);
    return size;
}

/// Gives `child` to the item `id` of the tree, or deletes it when the tree
/// has no such item.
void addToItem(MPersistent& tree, DWORD id, MPersistent* child) {
    if (MPersistent* item = tree.findById(id))
        compactTemplateAddOrDrop(*item, child);
    else
        deleteIfUnheld(child);
}

}  // namespace

std::unique_ptr<MPersistent> GCompactCodec::buildTemplate(const GPrinterInstance& instance) {
    auto root = std::make_unique<GAttributeComposite>(0);
    if (std::unique_ptr<MPersistent> settings = instance.buildSettingsGroup360())
        compactTemplateAddOrDrop(*root, settings.release());
    root->add(new GAttributeComposite(setting::importedValues));
    if (MPersistent* packages = packagesGroup(instance))
        compactTemplateAddOrDrop(*root, packages);
    addToItem(*root, setting::watermarkList, blankWatermarkRecord());
    addToItem(*root, setting::customPaperSizeList, defaultCustomSize());
    return root;
}
