// The binder of the Quick Sets group: the combo box 1011 lists the pool's
// sets (choosing one applies it, typing names a new one) and the button
// 1012 saves, renames or deletes, by the group's mode:
//
//   mode 0  the factory entry matches the settings   "Delete", disabled
//   mode 1  a saved set matches the settings         "Delete"
//   mode 2  nothing matches; "Untitled" is shown      "Save"
//   mode 3  typing over a saved set's name            "Rename"
//   mode 4  typing a new name                         "Save"
//
// Setting 377 is 0 in modes 0 and 1 and 1 otherwise. Every tab's group
// shares one button record of the sheet's registry; the first binder of a
// sheet builds the factory entry.
#pragma once

#include "ui/pages/quickset_feature.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/wrapper.h"

#include <memory>
#include <string>

class GDialog;
class GQuicksetButtonRecord;

class GQuicksetWrapper : public GWrapper {
public:
    static constexpr WORD kCombo = 1011;
    static constexpr WORD kButton = 1012;
    static constexpr int kNameLimit = 20;

    /// Controls: the combo box, then the button.
    GQuicksetWrapper(std::unique_ptr<GQuicksetFeature> model, const GControlHelp* table);
    ~GQuicksetWrapper() override;

    void initialize() override;
    void showValue(int force) override;
    void onCommand() override {}
    void showState() override;
    /// WM_COMMAND from the button or the combo: whether settings changed.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// Saves the settings under the typed name, asking for one when none
    /// was typed and before replacing a set: 1 when saved.
    virtual int save();
    virtual int deleteCurrent();
    virtual int rename();
    /// Lists the pool's sets in pool order.
    virtual void fillList();
    /// Shows the text of string `textId` on the button and keeps the id.
    virtual void setButtonText(int textId);
    virtual void enterMode0();
    virtual void enterMode1();
    virtual void enterMode3();
    virtual void enterMode4();
    virtual void enterMode2();

    GQuicksetButtonRecord& buttonRecord() { return *fRecord; }

private:
    void enterMode(int mode);
    /// Makes the button the page's default push button.
    void styleDefaultButton();
    void onButton();
    LRESULT onCombo(UINT code);
    /// Asks for a name with the name dialog: 0 on Cancel.
    int askForName(std::u16string& name);
    /// Whether `name` may be used for the settings: 0 after refusing the
    /// factory name or when the user keeps an existing set.
    int mayReplace(const std::u16string& name);
    void refreshOutputBins();
    bool listed(const std::u16string& name);
    int message(WORD textId, UINT type);

    GQuicksetButtonRecord* fRecord;  // borrowed from the sheet's registry
    GComboControl fCombo;
    GQuicksetFeature* fQuickset;  // owned by the base
};

/// Adds the Quick Sets group and its feature tip (button 1013, pictures
/// `tipStyle`, shown while the permission lock explains itself) to a
/// document tab.
void addQuicksetGroup(GDialog& page, GUIContext* context, SHORT tipStyle);
