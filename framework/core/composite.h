// The general container of the object framework: an MPersistent holding an
// ordered list of children by counted pointer. Configurations, association
// lists and resource-mapping lists are composites.
#pragma once

#include "framework/core/child_container.h"

class MPersistentComposite : public MChildContainer<MPersistent> {
    PD_PERSISTENT_CLASS(MPersistentComposite, MPersistent, 752)

public:
    MPersistentComposite() = default;
    explicit MPersistentComposite(const DWORD& objectId) : MChildContainer(objectId) {}
    MPersistentComposite(const MPersistentComposite& other) = default;
    /// Takes over id, stamp and (shared) children of a source that differs;
    /// an equal source changes nothing, not even the stamp.
    MPersistentComposite& operator=(const MPersistentComposite& other);

    PD_STORED_FIELDS

    bool equalContents(const MPersistent* other) const override;
};
