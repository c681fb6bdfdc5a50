// Print-quality presets: named sets of quality settings. Best Quality
// (326) and the middle preset (327) come with the device description; the
// Custom preset (328) lives in the edited settings and keeps what the user
// tuned. A preset holds its values under preset ids, the live settings the
// same values under live ids; one table pairs them, and says when a pair
// takes part in applying, saving and recognising a preset.
//
// The Finishing page's three radio buttons apply a preset; its Details
// button opens the Print Quality Details dialog in a transaction and keeps
// what it changed as the Custom preset when that matches neither of the
// others.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/modal_dialog.h"
#include "ui/sheet/wrapper.h"

#include <memory>

class GPrintQualityFeature : public GFeature {
public:
    static constexpr SHORT kBest = 0;
    static constexpr SHORT kMiddle = 1;
    static constexpr SHORT kCustom = 2;

    /// Notes whether the edited settings have lighter images (910).
    explicit GPrintQualityFeature(GUIContext* context);

    /// Copies the preset's values (0, 1 or 2) to the live settings; a
    /// preset that is missing writes nothing.
    void applyPreset(SHORT preset);
    /// Copies the live values into the Custom preset.
    void saveCustom();
    /// The first preset of Best Quality and the middle one that the live
    /// values match, else Custom.
    SHORT currentPreset();
    /// 1 when a live setting of a preset was written since the current
    /// message began.
    int qualityChanged();
    /// String ids of the middle preset's button text and description; 0 when
    /// the device description has none.
    SHORT middleLabel();
    SHORT middleDescription();
    bool hasLighterImages() const { return fLighterImages; }

private:
    bool matches(SHORT preset);
    SHORT middleString(DWORD id);

    bool fLighterImages;
};

class GPrintQualityWrapper : public GWrapper {
public:
    /// Controls: Best Quality, the middle preset, Custom.
    GPrintQualityWrapper(std::unique_ptr<GPrintQualityFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GPrintQualityFeature* fQuality;  // owned by the base
};

class GQualityDetailsButtonWrapper : public GWrapper {
public:
    /// Controls: the Details button. Owns the model and the dialog.
    GQualityDetailsButtonWrapper(std::unique_ptr<GPrintQualityFeature> model, std::unique_ptr<GModalDialog> details,
                                 const GControlHelp* table);

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int) override {}
    /// Runs the dialog; OK on settings that match no preset keeps them as
    /// the Custom preset, Cancel undoes every change made in it.
    void onCommand() override;
    void showState() override;
    GModalDialog* details() const { return fDetails.get(); }

private:
    GPrintQualityFeature* fQuality;  // owned by the base
    std::unique_ptr<GModalDialog> fDetails;
};
