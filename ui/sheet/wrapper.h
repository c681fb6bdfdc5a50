// Control binders: a binder knows the dialog controls of one group, shows
// its model's value and state in them and turns the user's input into
// model writes. It never reads or writes a setting except through its
// model.
//
// The show and enable latches make a repeated setState with the same state
// free of window traffic, and let a concrete binder show or enable single
// controls through showControl and enableControl without overriding the
// group's state; attach resets them, so the first setState after a page
// is shown reaches every control.
//
// A binder owns its model (a concrete binder keeps a borrowed pointer of
// the model's own type beside it) and borrows the window it is attached
// to. Controls the dialog lacks act on a null window: nothing happens.
#pragma once

#include "platform/user/window_messages.h"
#include "ui/sheet/feature.h"

#include <memory>
#include <vector>

/// One control of a binder and its help topic; a control id of 0 ends a
/// table. A help id of 0 or kNoHelp means the control has none.
struct GControlHelp {
    DWORD controlId;
    DWORD helpId;
};

constexpr DWORD kNoHelp = 0xFFFFFFFF;

class GWrapper {
public:
    /// `table` ends with a control id of 0 and is copied, its end included;
    /// null gives a binder without controls.
    GWrapper(std::unique_ptr<GFeature> model, const GControlHelp* table);
    virtual ~GWrapper() = default;
    GWrapper(const GWrapper&) = delete;
    GWrapper& operator=(const GWrapper&) = delete;

    /// Binds to the dialog window, resets the latches and initialises.
    void attach(HWND window);

    /// The model's state, then its value (forced or only when changed).
    virtual void update(int force);
    /// WM_COMMAND: `onCommand` and 1; anything else 0. The answer tells the
    /// dialog whether settings may have changed.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    /// Fills lists, subclasses controls, loads cursors: nothing here.
    virtual void initialize() {}
    /// 1 when the window is the dialog item of one of the table's controls.
    virtual int ownsWindow(HWND window);
    /// 1 when the low 16 bits of the id are one of the table's controls.
    virtual int hasControl(int controlId);
    virtual int isSame(const GWrapper* other) { return other == this; }
    /// The copied table, its end included.
    virtual const GControlHelp* controlTable() { return fControls.data(); }
    virtual void showValue(int force) = 0;
    virtual void onCommand() = 0;
    virtual void showState() = 0;
    /// 0 shown and enabled, 1 shown and disabled, 2 hidden; anything else
    /// does nothing.
    virtual void setState(SHORT state);
    virtual void enableAll(int flag);
    virtual void enableControl(int index, int flag);
    virtual void showAll(int flag);
    virtual void showControl(int index, int flag);
    virtual HWND window() { return fWindow; }

    /// The control id of entry `index`, 16 bits; 0 past the table.
    WORD controlId(int index) const;
    /// Ticks or clears the button of entry `index`.
    void setChecked(int index, bool on);
    /// Whether the button of entry `index` is ticked.
    bool isChecked(int index);
    /// How many controls the table holds (its end not counted).
    int controlCount() const { return static_cast<int>(fControls.size()) - 1; }
    GFeature* model() const { return fModel.get(); }

private:
    HWND item(int index) const;

    HWND fWindow = nullptr;  // borrowed: the dialog or page
    int fShown = 1;
    int fEnabled = 1;
    int fShowApplied = 0;
    int fEnableApplied = 0;
    std::vector<GControlHelp> fControls;
    std::unique_ptr<GFeature> fModel;
};
