// The graphic that groups the parts of one text call (the text runs, the
// opaque and extra rectangles) so that a stage can treat them as one.
#pragma once

#include "framework/core/stored_version.h"
#include "graphics/graphic_composite.h"

class GTextGraphic : public WithVersionOnly<GGraphicComposite> {
    PD_PERSISTENT_CLASS(GTextGraphic, GGraphicComposite, 801)

public:
    GTextGraphic() = default;
    GTextGraphic(GGraphicBundle* bundle, const DWORD& objectId) : WithVersionOnly(bundle, objectId) {}
    GTextGraphic(const GTextGraphic& other) = default;

    /// Calls the stage's `handleTextGraphic`.
    WORD dispatchTo(GPeripheralHandlers* stage) override;
};
