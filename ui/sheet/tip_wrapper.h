// The feature tip: a small owner-drawn button beside a feature that an
// option-conflict rule can lock. It shows while the feature is locked for
// a reason it can tell (or while the rule stores an informational text)
// and, clicked, shows that reason in a message box.
#pragma once

#include "platform/user/user_resources.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GTipFeature : public GFeature {
public:
    /// The lock and reason are UI-private items of the context.
    GTipFeature(GUIContext* context, const int& lockId, const int& reasonId);

    /// 2 on a read-only sheet, and whenever there is no text to show.
    int state() override;
    /// The reason's string id; 0 when the item is absent.
    SHORT reason();

private:
    int fLockId;
    int fReasonId;
};

class GTipWrapper : public GWrapper {
public:
    /// Controls: the button. `style` 0 or 1 picks the button's pictures.
    GTipWrapper(std::unique_ptr<GTipFeature> model, const GControlHelp* table, SHORT style);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int) override {}
    void onCommand() override {}
    void showState() override;

private:
    void draw(const DRAWITEMSTRUCT& item);
    void showReason();
    LRESULT takeCursor();

    GTipFeature* fTip;  // owned by the base
    SHORT fStyle;
    HCURSOR fCursor = nullptr;
};
