// Printing on both sides by hand on the Finishing page: the binding of the
// second pass (setting 253), whether the stack goes back through the
// straight paper path (905) and the bin that goes with it (248), shown as
// three check boxes. The choice the user sees is told from the paper's
// orientation, so that "Flip Pages Up" means the same in portrait and in
// landscape. Turning it off also turns booklet printing off.
#pragma once

#include "ui/pages/booklet.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GManualDuplexFeature : public GSettingFeature {
public:
    /// The choices: off, on, flip pages up, straight paper path, both.
    static constexpr SHORT kOff = 0;
    static constexpr SHORT kOn = 1;
    static constexpr SHORT kFlip = 2;
    static constexpr SHORT kStraight = 3;
    static constexpr SHORT kFlipStraight = 4;

    explicit GManualDuplexFeature(GUIContext* context);

    /// Hidden while manual duplexing is not allowed (245 is 0), else the
    /// lock level.
    int state() override;
    int changed() override;
    /// The choice the binding and paper path give; a binding other than 1
    /// or 2 is answered as it is.
    SHORT value() override;
    /// Writes the binding and the paper path of the choice; the output bin
    /// follows the paper path only when the path changes, so that a bin
    /// chosen elsewhere stays.
    int setValue(SHORT choice) override;
    /// Orientation 0 or 180.
    bool portrait();
    GBookletFeature& booklet() { return fBooklet; }

private:
    GBookletFeature fBooklet;
};

class GManualDuplexWrapper : public GWrapper {
public:
    /// Controls: "Print on Both Sides", "Flip Pages Up", "Straight Paper
    /// Path".
    GManualDuplexWrapper(std::unique_ptr<GManualDuplexFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GManualDuplexFeature* fDuplex;  // owned by the base
};
