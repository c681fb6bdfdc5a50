// The template tree the compact reader merges a stream with.
#include "framework/settings/compact_codec.h"

#include "framework/core/counted_ptr.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/printer_instance.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

namespace {

constexpr DWORD kAnyChildGroupId = 1101;
constexpr DWORD kPackagesGroupId = 0x4000005C;
constexpr DWORD kPackageItemId = 375;
constexpr DWORD kPackageNameId = 376;
constexpr DWORD kFontGroupId = 378;
constexpr DWORD kFontSelectionGroupId = 380;
constexpr DWORD kUserSizesId = 276;
constexpr DWORD kDefaultCustomSizeId = 0x40000019;

/// Adds `child` to `parent`; what the parent refuses is deleted.
void addOrDrop(MPersistent& parent, MPersistent* child) {
    const GCountedRef hold(child);
    parent.add(child);
}

/// The group of saved packages: a copy of item 375 of the settings root
/// with id 0 and an empty name; null when the root has no item 375.
MPersistent* packagesGroup(const GPrinterInstance& instance) {
    const MPersistent* root = instance.settingsRoot();
    const MPersistent* item = root ? root->findById(kPackageItemId) : nullptr;
    if (!item)
        return nullptr;
    MPersistent* package = item->deepCopy();
    package->setObjectId(0);
    addOrDrop(*package, new GStringAttribute("", kPackageNameId));
    auto* group = new GAttributeComposite(kPackagesGroupId);
    addOrDrop(*group, package);
    return group;
}

/// The font selection a document starts with.
MPersistent* fontSelectionGroup() {
    auto* group = new GAttributeComposite(kFontSelectionGroupId);
    group->add(new GStringAttribute("", 384));
    group->add(new GStringAttribute("", 385));
    group->add(new GStringAttribute("Arial", 386));
    for (DWORD id : {387u, 388u, 389u})
        group->add(new GValueAttribute(0, id));
    group->add(new GValueAttribute(20, 390));
    for (DWORD id : {392u, 393u, 394u, 396u, 397u, 403u, 398u, 399u, 400u, 1112u})
        group->add(new GValueAttribute(0, id));
    return group;
}

MPersistent* defaultCustomSize() {
    auto* size = new GCustomMediaSize;
    size->setObjectId(kDefaultCustomSizeId);
    return size;
}

/// Gives `child` to the item `id` of the tree, or deletes it when the tree
/// has no such item.
void addToItem(MPersistent& tree, DWORD id, MPersistent* child) {
    if (MPersistent* item = tree.findById(id))
        addOrDrop(*item, child);
    else
        deleteIfUnheld(child);
}

}  // namespace

std::unique_ptr<MPersistent> GCompactCodec::buildTemplate(const GPrinterInstance& instance) {
    auto root = std::make_unique<GAttributeComposite>(0);
    if (std::unique_ptr<MPersistent> settings = instance.buildSettingsGroup360())
        addOrDrop(*root, settings.release());
    root->add(new GAttributeComposite(kAnyChildGroupId));
    if (MPersistent* packages = packagesGroup(instance))
        addOrDrop(*root, packages);
    addToItem(*root, kFontGroupId, fontSelectionGroup());
    addToItem(*root, kUserSizesId, defaultCustomSize());
    return root;
}
