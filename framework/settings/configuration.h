// The settings tree of a printer: a plain composite of attributes, device
// descriptions, stages and further configurations, searched by attribute id.
#pragma once

#include "framework/core/composite.h"

class GConfiguration : public MPersistentComposite {
    PD_PERSISTENT_CLASS(GConfiguration, MPersistentComposite, 759)

public:
    GConfiguration() = default;
    explicit GConfiguration(const DWORD& objectId) : MPersistentComposite(objectId) {}
    GConfiguration(const GConfiguration& other) = default;

    PD_STORED_FIELDS

    /// Appends, except that an object equal to a direct child (and not a
    /// configuration) is dropped and deleted unless somebody holds it.
    void add(MPersistent* child) override;
};
