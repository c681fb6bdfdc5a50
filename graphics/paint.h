// The base of what pens and brushes paint with: a colour, or a raster
// pattern. A paint is no attribute: it has no modified flag and never visits
// a stage. A writer's pen or brush handler hands itself to the paint, which
// calls the writer's matching colour or raster-paint operation.
#pragma once

#include "framework/core/persistent.h"

class GPdl;

class GPaint : public MPersistent {
    PD_ABSTRACT_CLASS(GPaint, MPersistent, 151)

public:
    GPaint() = default;
    explicit GPaint(const DWORD& objectId) : MPersistent(objectId) {}
    GPaint(const GPaint& other) = default;

    PD_STORED_FIELDS

    /// Answers the writer's status.
    virtual WORD dispatchAsPen(GPdl* writer) = 0;
    virtual WORD dispatchAsBrush(GPdl* writer) = 0;
};
