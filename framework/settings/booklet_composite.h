// The values offered for one value of setting 260, kept under attribute id
// 909: the user interface takes the list whose key equals that setting.
// Values are added in pairs.
#pragma once

#include "framework/settings/code_list_attribute.h"
#include "framework/settings/setting_ids.h"

class GBookletComposite : public GCodeListAttribute {
    PD_PERSISTENT_CLASS(GBookletComposite, GCodeListAttribute, 794)

public:
    GBookletComposite() = default;
    GBookletComposite(SHORT key, SHORT extraValue) : GCodeListAttribute(key, extraValue) {}
    GBookletComposite(const GBookletComposite& other) = default;

    SHORT key() const { return listKey(); }
    void addEntryPair(SHORT first, SHORT second) {
        append(first);
        append(second);
    }
};
