// The heart of one property sheet: it hands out the settings views, hears
// of every write before it happens (change records, transactions of modal
// dialogs, undo), owns the option-conflict rules and runs them after each
// change until nothing changes (at most 101 passes), counts the nesting of
// message handling, keeps the pending-refresh flag, tells the host of page
// messages, holds the Quick Set pool and the sheet's shared records, and
// forwards form operations to the printer's session.
//
// Ownership: the context borrows the call record, its session, the device
// description and the edited settings (the record's; `replaceSettings`
// exchanges them and frees the old ones); it owns the defaults, the Quick
// Set pool, the rules, the change records, the transactions and the
// registry. The changes this sheet made to the pool are stored, when the
// context ends, into the printer's named object "QuicksetPool" as it then
// stands. Every call comes on the sheet's window
// thread; the context takes no lock.
#pragma once

#include "platform/user/window_messages.h"
#include "ui/sheet/change_record.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/sheet_registry.h"
#include "winnt/services/printer_instance_nt.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GUIData;
class GAttributeComposite;
class GConstraint;
class GCustomMediaSize;
class GCustomPaperModel;
class GPrinterReload;
class GResourceMappingList;
class GUISession;

/// The host's hook after each page message: (window, message, WPARAM,
/// LPARAM, call record).
using GHostCallback = std::function<void(HWND, UINT, WPARAM, LPARAM, GUIData*)>;

class GUIContext {
public:
    /// Loops stop after this many passes.
    static constexpr int kMaxPasses = 101;

    /// Adds an empty UI-private collection (283) to the record's settings
    /// and builds the defaults. `record` and its session are borrowed.
    explicit GUIContext(GUIData* record);
    virtual ~GUIContext();
    GUIContext(const GUIContext&) = delete;
    GUIContext& operator=(const GUIContext&) = delete;

    // ---- the loop, nesting and undo ----
    /// Runs the rules while they keep writing; `initial` runs one pass even
    /// without changes. A call from inside a rule does nothing.
    virtual void propagate(bool initial);
    /// Takes the rule over; rules run in the order they were added.
    virtual void addConstraint(GConstraint* rule);
    /// One level deeper; the outermost enter keeps `window` and forgets the
    /// change records of the previous message.
    virtual void enter(HWND window);
    /// One level up; answers the new level (at 0 the active window goes).
    virtual SHORT leave();
    /// Puts the recorded values back, unrecorded, newest record first; skips
    /// the paper list 276; a record of the Quick Set pool becomes the pool.
    virtual void restore(ChangeList& records);
    /// Restores every change record, then drops them and the changed ids.
    virtual void revertAll();
    /// The first call runs `propagate` (1); every call then reaches the
    /// host's callback.
    virtual void notifyHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Takes freshly built settings (360) from the session, keeping the
    /// edited 367 and 366 merged with the fresh ones and the UI-private
    /// collection; frees the old settings.
    virtual void replaceSettings();
    /// Records the attribute's current value before a write; `collection`
    /// is the view's, which becomes the record's home when it lies outside
    /// the edited settings.
    virtual void recordChange(const MPersistent& attribute, MPersistent* collection);
    virtual void setRefreshPending(int flag) { fRefreshPending = flag; }
    virtual void beginTransaction();
    /// Ends the newest open transaction, restoring it first when `how` is 1;
    /// without one nothing happens.
    virtual void endTransaction(int how);
    /// Starts the status tool, reloads the printer's settings and copies the
    /// configuration into the edited settings: the reload's status, 0 when
    /// nothing was reloaded.
    virtual WORD updateFromPrinter();
    /// The session's `synchronizeSettings` of the edited settings.
    virtual int reapplyDevice();
    /// The record's access flags masked with 3; bit 0 forbids changes.
    virtual int accessFlags() const;
    virtual GResourceMappingList* formIndexMap() const { return fFormIndexMap; }
    virtual GResourceMappingList* osTrayMap() const { return fOSTrayMap; }
    /// The window of the outermost enter; null at level 0.
    virtual HWND activeWindow() const { return fActiveWindow; }
    /// The flag while the level is below 2, else 0.
    virtual int refreshPending() const;
    /// The session's `checkFormForMedia`: 0, 1 or 2; anything else is 0.
    virtual int formSupport(SHORT formId);

    // ---- views ----
    GSettingsView settingsView();
    GSettingsView privateView();
    GSettingsView deviceView();
    GSettingsView defaultsView();

    // ---- state ----
    /// 1 when a change record of the id exists.
    int wasChanged(const DWORD& id) const;
    SHORT level() const { return fLevel; }
    MPersistent* settings() const;
    MPersistent* deviceDescription() const { return fDeviceDescription; }
    MPersistent* defaults() const { return fDefaults.get(); }
    /// The ids written since the loop last took them, newest first.
    const std::vector<DWORD>& changedIds() const { return fChangedIds; }
    const ChangeList& changeRecords() const { return fChangeRecords; }
    size_t openTransactions() const { return fTransactions.size(); }
    /// Drops every record whose home is `collection`, before the caller
    /// frees it.
    void forgetRecordsIn(const MPersistent* collection);
    /// The sheet's shared records (Quick Set state, watermark edit state,
    /// the printer picture's device context).
    GSheetRegistry& registry() { return fRegistry; }

    // ---- the Quick Set pool and named objects ----
    /// The pool, restored from "QuicksetPool" on first use; `*loaded` is 0
    /// when nothing readable was stored and an empty pool was made.
    GAttributeComposite* quicksetPool(int* loaded);
    /// The named object "DMCQuickset" (caller owns), or null.
    std::unique_ptr<MPersistent> loadDMCQuickset();

    // ---- other settings ----
    /// The help file (374 of the device description) beside this module.
    std::string helpFilePath() const;
    /// The medium of the user-defined paper size `paperId`, kept as item
    /// 0x40000017 of the UI-private collection (borrowed), or null.
    GMedia* customPaperMedia(SHORT paperId, SHORT xResolution, SHORT yResolution);
    /// The first resolution of list 206 when square and below 0x7FFF, else
    /// 0x7FFF.
    SHORT squareResolution();
    /// Attributes 378, 314 and 701 of the edited settings, any class.
    MPersistent* watermarkList();
    MPersistent* accessoryList();
    MPersistent* mediaTypeList();
    /// The UI-private collection's items, unrecorded.
    MPersistent* privateItem(const DWORD& id);
    void addPrivateItem(MPersistent* attribute);
    std::unique_ptr<MPersistent> removePrivateItem(const DWORD& id);

    // ---- the session ----
    GUIData* callRecord() const { return fCallRecord; }
    GUISession* printerUIObject() const { return fSession; }
    SHORT mapFormId(SHORT formId);
    int enumerateForms(const GFormVisitor& visitor, void* userData, int check);
    int enumerateFormsVariant(const GFormVisitor& visitor, void* userData, int check);
    int forEachFormName(const GFormNameVisitor& visitor, void* userData);
    int addForm(GCustomMediaSize* size, MPersistent& list);
    int deleteForm(GCustomMediaSize* size, MPersistent& list);
    int isFormDefined(const std::u16string& name);
    WORD platformCode();

    // ---- what other parts of the library install ----
    /// Borrowed; null: no page offers user-defined sizes.
    void setCustomPaperModel(const GCustomPaperModel* model) { fCustomPaper = model; }
    /// The model of user-defined paper sizes (borrowed), or null.
    const GCustomPaperModel* customPaperModel() const { return fCustomPaper; }
    /// Borrowed; null: nothing is reloaded.
    void setPrinterReload(GPrinterReload* reload) { fReload = reload; }
    void setHostCallback(GHostCallback callback) { fHostCallback = std::move(callback); }

private:
    /// The status tool's command line, or empty when it cannot carry the
    /// names.
    std::string statusToolCommand() const;
    WORD reloadSettings(int family);
    void storeQuicksetPool();
    MPersistent* privateCollection() const;
    /// The record's home when `collection` lies outside the edited
    /// settings, else null.
    MPersistent* homeOf(MPersistent* collection) const;
    /// Records homed in `from` are homed in `to` from now on.
    void rehome(const MPersistent* from, MPersistent* to);

    MPersistent* fDeviceDescription = nullptr;  // borrowed
    std::unique_ptr<MPersistent> fDefaults;
    std::unique_ptr<GAttributeComposite> fQuicksetPool;
    std::unique_ptr<MPersistent> fQuicksetPoolAsRead;  // what this sheet changes it from
    GUIData* fCallRecord;                       // borrowed
    GUISession* fSession = nullptr;             // borrowed: the record's
    std::vector<std::unique_ptr<GConstraint>> fConstraints;
    ChangeList fChangeRecords;
    std::vector<DWORD> fChangedIds;
    /// The open transactions, the newest last.
    std::vector<ChangeList> fTransactions;
    SHORT fLevel = 0;
    int fHostNotified = 0;
    int fRefreshPending = 0;
    bool fPropagating = false;
    HWND fActiveWindow = nullptr;
    GResourceMappingList* fFormIndexMap = nullptr;  // borrowed from the session
    GResourceMappingList* fOSTrayMap = nullptr;     // borrowed from the session
    const GCustomPaperModel* fCustomPaper = nullptr;
    GPrinterReload* fReload = nullptr;
    GHostCallback fHostCallback;
    GSheetRegistry fRegistry;
};
