// The base of every drawing command of the page display list. A graphic's
// attribute bundle is the graphics state of its one drawing operation: when
// it has one, it is a `GGraphicBundle` numbered 244. Anything else offered as
// its bundle is deleted (unless somebody else holds it) and the graphic keeps
// what it had.
//
// Every concrete graphic calls exactly one stage handler from `dispatchTo`
// and answers its status.
#pragma once

#include "framework/settings/setting_ids.h"
#include "pipeline/command.h"

class GGraphicBundle;

class GGraphic : public GCommand {
    PD_ABSTRACT_CLASS(GGraphic, GCommand, 602)

public:

    GGraphic() = default;
    /// Shares `bundle` (null allowed) and numbers it 244.
    GGraphic(GGraphicBundle* bundle, const DWORD& objectId);
    GGraphic(const GGraphic& other) = default;

    PD_STORED_FIELDS

protected:
    bool acceptsBundle(const MPersistent* bundle) const override;
    DWORD bundleId() const override { return setting::drawingState; }
};
