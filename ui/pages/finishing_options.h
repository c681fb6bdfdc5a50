// The smaller groups of the Finishing page: the Document Options group
// box, which moves up when no finishing accessory needs the room above it,
// and the Staple and Saverix (toner saving) check boxes.
#pragma once

#include "ui/sheet/check_box_wrapper.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GDocumentOptionsLayoutFeature : public GFeature {
public:
    using GFeature::GFeature;

    /// The group box's top edge in dialog units: 46, 103 or 115, by the
    /// installed accessories, the manual-duplex permission and the locks of
    /// booklet and manual duplex.
    int groupTop();
};

class GDocumentOptionsLayoutWrapper : public GWrapper {
public:
    /// Controls: the group box and its caption.
    GDocumentOptionsLayoutWrapper(std::unique_ptr<GDocumentOptionsLayoutFeature> model, const GControlHelp* table);

    void showValue(int) override {}
    void onCommand() override {}
    /// Moves the group box's top edge, then shows it.
    void showState() override;

private:
    GDocumentOptionsLayoutFeature* fLayout;  // owned by the base
};

class GStapleFeature : public GSettingFeature {
public:
    explicit GStapleFeature(GUIContext* context);
    int state() override;
};

class GStapleWrapper : public GCheckBoxWrapper {
public:
    GStapleWrapper(std::unique_ptr<GStapleFeature> model, const GControlHelp* table);
};

class GSaverixFeature : public GSettingFeature {
public:
    explicit GSaverixFeature(GUIContext* context);
    int state() override;
};

class GSaverixWrapper : public GCheckBoxWrapper {
public:
    GSaverixWrapper(std::unique_ptr<GSaverixFeature> model, const GControlHelp* table);
};
