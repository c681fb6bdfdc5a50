// The paper size of a document (setting 260) and its "Size is:" text.
//
// Choosing a size the printer cannot take (outside its largest and smallest
// paper, 17384 and 17385) makes the document print scaled onto a size it
// can take: pages per sheet, % of normal size and booklet printing must
// then be plain, which the user confirms; the fit-to target and flag of
// the last size the printer took are kept in the model and come back when
// such a size is chosen again.
#pragma once

#include "platform/user/user_resources.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

#include <memory>
#include <string>

class GCustomPaperFeature;

class GPaperSizeFeature : public GSettingFeature {
public:
    explicit GPaperSizeFeature(GUIContext* context);

    /// Hidden (2) unless the first page tab is selected.
    int state() override;
    /// 260, 265, 285 or 264 changed.
    int changed() override;
    /// The size choice with the large-paper rule; 0 restores the kept
    /// fit-to target as the paper size. Answers 1, 0 when the user
    /// cancelled.
    int setValue(SHORT code) override;

    /// The "Size is:" text ("8.5 by 11 inches"); `withTargets` shows the
    /// paper the document is fitted to or the booklet's paper, and swaps
    /// the numbers for 2 and 6 pages per sheet. Empty when the size has no
    /// medium.
    std::u16string sizeText(int withTargets);
    /// Switches the unit of the size texts (285) between inches and
    /// millimetres.
    void toggleUnits();
    /// 1 when the size (0: the current one) does not fit between the
    /// printer's smallest and largest paper; 0 when it fits or either is
    /// unknown.
    int isOutsideLimits(SHORT code);
    /// The paper a size outside the limits is printed on.
    SHORT fitToTarget(SHORT code);

private:
    /// Asks the user to give up n-up, scaling and booklet when needed and
    /// sets them plain; false when the user cancelled.
    bool clearLayoutForLargePaper();

    SHORT fSavedTarget = 0;
    SHORT fSavedFlag = 0;
};

class GPaperSizeWrapper : public GWrapper {
public:
    /// Controls: the size list, the size text, its label. The wrapper owns
    /// both models.
    GPaperSizeWrapper(std::unique_ptr<GPaperSizeFeature> model, std::unique_ptr<GCustomPaperFeature> custom,
                      const GControlHelp* table);
    ~GPaperSizeWrapper() override;

    /// The form enumeration's callback: adds the form through `addSize`
    /// and answers 1.
    static int MediaNameCallback(LONG number, SHORT code, const std::u16string& name, void* binder);

    void initialize() override;
    void showValue(int force) override;
    void onCommand() override;
    void showState() override;
    /// A click on the size text switches its unit.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void fillList();
    /// Adds the form when its paper can be fed; answers 1.
    virtual int addSize(SHORT code, const std::u16string& name);

private:
    GPaperSizeFeature* fSize;  // owned by the base
    std::unique_ptr<GCustomPaperFeature> fCustom;
    GComboControl fList;
    HCURSOR fCursor = nullptr;
};
