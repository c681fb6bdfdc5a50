// The source tray of the pages the selected tab stands for: 258 for all
// pages or the first, 263 for the other pages, 921 for the back cover.
// With 922 the list also offers paper types, which choose the tray by
// type (tray 19) and store the type's internal name and code. Tray 18
// brings up a notice that closes itself after ten seconds.
#pragma once

#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

#include <string>
#include <vector>

class GTray;

class GPaperSourceFeature : public GSettingFeature {
public:
    /// The tray that takes paper by its type.
    static constexpr SHORT kTrayByType = 19;
    /// The tray whose choice brings up the notice.
    static constexpr SHORT kNoticeTray = 18;

    explicit GPaperSourceFeature(GUIContext* context);

    /// The installed input trays in display order: their codes and, when
    /// `names` is given, their names.
    virtual void trayList(std::vector<SHORT>& codes, std::vector<std::u16string>* names);
    /// The tray of the selected tab.
    SHORT value() override;
    int state() override;
    /// A tray code (1 to 47) or a type's string id, for the selected tab.
    int setValue(SHORT value) override;
    int changed() override;

private:
    void writeType(SHORT stringId, int tab, int different);
    void writeTray(SHORT tray, int tab, int different);
    std::u16string trayName(const GTray& tray);
};

class GPaperSourceWrapper : public GWrapper {
public:
    static constexpr WORD kNoticeDialog = 11535;
    static constexpr SHORT kNoticeSeconds = 10;

    /// Controls: the tray list, its label.
    GPaperSourceWrapper(std::unique_ptr<GPaperSourceFeature> model, const GControlHelp* table);

    void initialize() override;
    void showValue(int force) override;
    void onCommand() override;
    void showState() override;
    /// Only a new selection is a choice; tray 18 brings up the notice.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void fill();

    GPaperSourceFeature* fSource;  // owned by the base
    GComboControl fList;
};
