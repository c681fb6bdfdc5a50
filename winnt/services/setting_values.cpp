#include "winnt/services/setting_values.h"

#include "framework/core/persistent.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

namespace settings {

std::optional<SHORT> valueOfItem(const MPersistent* item) {
    if (item && item->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(item)->value();
    if (item && item->isKindOf(GRangeAttribute::kClassNumber))
        return static_cast<const GRangeAttribute*>(item)->value();
    return std::nullopt;
}

std::optional<SHORT> value(const MPersistent* tree, DWORD id) {
    return tree ? valueOfItem(tree->findById(id)) : std::nullopt;
}

SHORT valueOr(const MPersistent* tree, DWORD id, SHORT fallback) {
    return value(tree, id).value_or(fallback);
}

bool setValue(MPersistent* tree, DWORD id, SHORT value) {
    MPersistent* item = tree ? tree->findById(id) : nullptr;
    if (item && item->isKindOf(GValueAttribute::kClassNumber)) {
        static_cast<GValueAttribute*>(item)->setValue(value);
        return true;
    }
    if (item && item->isKindOf(GRangeAttribute::kClassNumber)) {
        static_cast<GRangeAttribute*>(item)->setValue(value);
        return true;
    }
    return false;
}

std::optional<std::string> text(const MPersistent* tree, DWORD id) {
    const MPersistent* item = tree ? tree->findById(id) : nullptr;
    if (!item || !item->isKindOf(GStringAttribute::kClassNumber))
        return std::nullopt;
    const RWCString& value = static_cast<const GStringAttribute*>(item)->value();
    return std::string(value.data(), value.length());
}

bool setText(MPersistent* tree, DWORD id, const std::string& text) {
    MPersistent* item = tree ? tree->findById(id) : nullptr;
    if (!item || !item->isKindOf(GStringAttribute::kClassNumber))
        return false;
    static_cast<GStringAttribute*>(item)->setValue(RWCString(text.c_str()));
    return true;
}

bool has(const MPersistent* tree, DWORD id) {
    return tree && tree->findById(id);
}

MPersistent* ofClass(const MPersistent* tree, DWORD id, WORD classNumber) {
    MPersistent* item = tree ? tree->findById(id) : nullptr;
    return item && item->isA() == classNumber ? item : nullptr;
}

}  // namespace settings
