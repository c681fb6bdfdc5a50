// Two single options: "Allow Scaling from Large Paper" on the Configure
// page (915), which lets documents use paper the printer cannot take, and
// the image compression of the Debug page (297: 0 none, else run-length).
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GAllowScalingFeature : public GSettingFeature {
public:
    explicit GAllowScalingFeature(GUIContext* context);
    /// Turning scaling off while the paper is outside the printer's limits
    /// moves the document to the locale's default paper and ends fitting.
    int setValue(SHORT value) override;
};

class GAllowScalingWrapper : public GWrapper {
public:
    /// Controls: the check box.
    GAllowScalingWrapper(std::unique_ptr<GAllowScalingFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override { setState(0); }

private:
    GAllowScalingFeature* fScaling;  // owned by the base
};

class GImageCompressionFeature : public GSettingFeature {
public:
    explicit GImageCompressionFeature(GUIContext* context);
};

class GImageCompressionWrapper : public GWrapper {
public:
    /// Controls: "No Compression", "RLE Compression".
    GImageCompressionWrapper(std::unique_ptr<GImageCompressionFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override { setState(0); }

private:
    GImageCompressionFeature* fCompression;  // owned by the base
};
