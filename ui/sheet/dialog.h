// A dialog window made of binders: it owns the binders of one dialog,
// routes each window message to the binder that owns the control, closes
// every message with the context's option-conflict loop and a refresh of
// every binder, and shows context help.
//
// The dialog borrows its context, which outlives it, and owns its binders.
// Everything runs on the sheet's window thread.
#pragma once

#include "platform/user/window_messages.h"
#include "ui/sheet/wrapper.h"

#include <memory>
#include <string>
#include <vector>

class GUIContext;

class GDialog {
public:
    /// The Help button's id.
    static constexpr WORD kHelpButton = 9;
    /// Rounds of rules and refresh that writes made while refreshing may
    /// start after a message, before the dialog gives up on them.
    static constexpr int kMaxRefreshRounds = 3;

    /// `hasHelp` is for the page record of a property page; the dialog
    /// itself does not keep it.
    GDialog(WORD dialogId, GUIContext* context, int hasHelp, WORD helpBase);
    virtual ~GDialog();
    GDialog(const GDialog&) = delete;
    GDialog& operator=(const GDialog&) = delete;

    /// The dialog owns the binder from now on.
    virtual void addWrapper(GWrapper* binder);
    /// Attaches every binder to the window and updates it, in order.
    virtual void attachAll();
    virtual void updateAll(int force);
    /// One message to every binder, inside one level of the context.
    virtual LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    /// One message to the binder owning `window`, inside one level.
    virtual LRESULT dispatchToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT dispatchToControl(int controlId, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual HWND window() { return fWindow; }
    /// Help for the control window from its binder's table (or the merged
    /// table once built); 0 without calling help when no binder of the
    /// window has a topic.
    virtual int showHelp(HWND window, UINT command);
    virtual GWrapper* findWrapper(HWND window);
    virtual GWrapper* findWrapperWithHelp(HWND window);
    /// Builds the merged table of every binder's controls, ended by {0, 0}.
    virtual const GControlHelp* helpTable();
    virtual void setWindow(HWND window) { fWindow = window; }
    /// Ends a dispatched message: rules and refresh as needed, then one
    /// level up and no refresh pending. Answers 0.
    virtual LRESULT afterMessage(int changed);

    WORD dialogId() const { return fDialogId; }
    WORD helpBase() const { return fHelpBase; }
    GUIContext* context() const { return fContext; }
    const std::string& helpFile() const { return fHelpFile; }
    size_t wrapperCount() const { return fWrappers.size(); }

private:
    INT_PTR onNotify(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR onMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void showHelpTopic();

    GUIContext* fContext;  // borrowed
    WORD fDialogId;
    std::vector<GControlHelp> fMergedHelp;
    WORD fHelpBase;
    HWND fWindow = nullptr;
    std::string fHelpFile;
    std::vector<std::unique_ptr<GWrapper>> fWrappers;
};
