// The orientation group of the Basics page: setting 265 in degrees (0
// portrait, 90 landscape, 180 portrait rotated, 270 landscape rotated)
// shown as Portrait, Landscape and a Rotated box. Moving between portrait
// and landscape swaps the duplex binding (253), so that the binding stays
// on the same physical edge.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GOrientationFeature : public GSettingFeature {
public:
    explicit GOrientationFeature(GUIContext* context);

    /// 1 when the device has media for the edited paper size turned by
    /// `degrees`.
    int supportsOrientation(SHORT degrees);
    /// A binding of 1 becomes 2 and 2 becomes 1; any other stays.
    void swapBinding();
};

class GOrientationWrapper : public GWrapper {
public:
    /// Controls: Portrait, Landscape, Rotated.
    GOrientationWrapper(std::unique_ptr<GOrientationFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GOrientationFeature* fOrientation;  // owned by the base
};
