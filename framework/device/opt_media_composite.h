// The paper codes an installed optional tray accepts, kept per tray under
// attribute id 978. A code from 16384 up (a custom size) is accepted by
// every tray without being listed.
#pragma once

#include "framework/settings/code_list_attribute.h"
#include "framework/settings/setting_ids.h"

class GOptMediaComposite : public GCodeListAttribute {
    PD_PERSISTENT_CLASS(GOptMediaComposite, GCodeListAttribute, 796)

public:
    GOptMediaComposite() = default;
    GOptMediaComposite(SHORT trayId, SHORT extraValue) : GCodeListAttribute(trayId, extraValue) {}
    GOptMediaComposite(const GOptMediaComposite& other) = default;

    SHORT trayId() const { return listKey(); }
    void addEntry(SHORT paperCode) { append(paperCode); }
};
