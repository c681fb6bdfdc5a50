// The model of the Quick Sets group: named snapshots of the settings that
// the device description's list 375 names, kept in the context's pool
// (stored per printer as "QuicksetPool"), with a read-only factory entry
// built for each sheet and never stored. The models of one sheet share one
// GQuicksetState through the context's registry; the last model to go takes
// the factory entry out of the pool before the context stores it.
//
// Names are compared exactly: case and blanks count. The model borrows its
// context; every change of a setting or of the pool goes through the
// context, which records it so that Cancel and `revertAll` undo it.
#pragma once

#include "ui/sheet/feature.h"

#include <memory>
#include <string>

class GAttributeComposite;
class GQuicksetState;
class MPersistent;

class GQuicksetFeature : public GFeature {
public:
    /// Mode 382 of "no watermark".
    static constexpr SHORT kNoWatermark = 2;
    static constexpr WORD kTooManyText = 11012;
    static constexpr WORD kCaptionText = 11056;

    /// Attaches to the sheet's state, making it when this is the first
    /// model of the sheet.
    explicit GQuicksetFeature(GUIContext* context);
    /// The last model of the sheet removes the factory entry from the pool.
    ~GQuicksetFeature() override;

    int state() override { return kShown; }

    /// The context's pool, seeded with the presets when nothing was stored.
    GAttributeComposite* pool();
    /// The first Quick Set of `pool` named `name` (borrowed), or null.
    static MPersistent* findByName(const std::u16string& name, const MPersistent* pool);
    int exists(const std::u16string& name);
    /// 1 when the Quick Set exists and, its name aside, equals the settings
    /// now in force.
    int matches(const std::u16string& name);
    /// 1 when there is no current name or the current name does not match.
    int currentDiffers();
    /// A new composite (id 0, caller owns) of copies of the captured
    /// settings, with the name of a user-defined paper size.
    std::unique_ptr<GAttributeComposite> captureCurrent();
    /// Rebuilds the factory entry under `name` from the device description
    /// and the configuration tool's "DMCQuickset".
    void makeFactoryDefaults(const std::u16string& name);
    /// Adds the presets of the device description to an empty pool.
    void seedPool(GAttributeComposite& pool);
    /// 1 when saved; 0 (after telling the user) when the pool is full.
    int saveCurrentAs(const std::u16string& name);
    void applyQuickset(const std::u16string& name);
    int renameCurrent(const std::u16string& newName);
    int removeByName(const std::u16string& name);

    std::u16string currentName();
    void setCurrentName(const std::u16string& name);
    int unsavedFlag();
    void setUnsavedFlag(SHORT value);
    int nameChanged();
    int poolChanged();
    int outputInfoChanged();
    int isPermitted();
    SHORT defaultOutputBin();
    /// Colour mode 6 with the description's default colour settings is
    /// mode 7: answers 1 when it changed the mode.
    int normalizeColourMode();

    GQuicksetState& sharedState() { return *fState; }

private:
    /// Adds the name of the user-defined paper size `quickset` uses, or sets
    /// the settings' paper size to 1 when no such paper is known.
    void addPaperName(GAttributeComposite& quickset);
    /// Clears the watermark selection when its record is gone: 1 when the
    /// selection still names a watermark of the list (or none).
    int watermarkSelectionExists();
    void recordPool();

    GQuicksetState* fState;  // borrowed from the context's registry
};
