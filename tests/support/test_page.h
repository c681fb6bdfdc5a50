// The test page of the dialog framework: dialog 500 of
// tests/data/ui/sheet/page.rc as a property page over a sheet fixture's
// context, with three binders that write what reaches them into one log:
//   "duplex"  check box 101 for setting kDuplexId (0 or 1), help 3001;
//   "tray"    combo box 102 and its label 103 for kTrayId (items Upper 0,
//             Lower 1, Manual 2), help 3002;
//   "copies"  edit 104 and its label 105 for kCopiesId within the range
//             kCopiesRangeId of the device description, no help topics.
// Each model's state is the lock level of its own lock id. The copies
// binder behaves as binders that force a value with their state do: while
// disabled it sets copies to 1.
#pragma once

#include "tests/support/sheet_fixture.h"
#include "ui/sheet/property_page.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr DWORD kDuplexId = 0x7100;
constexpr DWORD kTrayId = 0x7101;
constexpr DWORD kCopiesId = 0x7102;
constexpr DWORD kCopiesRangeId = 0x7103;
constexpr DWORD kDuplexLock = 0x40000F01;
constexpr DWORD kTrayLock = 0x40000F02;
constexpr DWORD kCopiesLock = 0x40000F03;

constexpr WORD kTestPageDialog = 500;
constexpr WORD kTestPageHelpBase = 700;

/// What the binders of a test page saw, one line each: "duplex 0x111",
/// "tray update 1".
using BinderLog = std::vector<std::string>;

/// A setting model whose state is the level of its lock.
template <class Model>
class LockedFeature : public Model {
public:
    template <class... Ids>
    LockedFeature(GUIContext* context, DWORD lockId, Ids... ids)
        : Model(context, static_cast<int>(ids)...), fLockId(static_cast<int>(lockId)) {}
    int state() override { return this->lockLevel(fLockId); }

private:
    int fLockId;
};

/// A binder that logs every message and update under its name.
class LoggingBinder : public GWrapper {
public:
    LoggingBinder(std::string name, BinderLog& log, std::unique_ptr<GFeature> model, const GControlHelp* table)
        : GWrapper(std::move(model), table), fName(std::move(name)), fLog(log) {}

    void update(int force) override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showState() override { setState(static_cast<SHORT>(model()->state())); }

protected:
    GSettingFeature& setting() const { return static_cast<GSettingFeature&>(*model()); }
    /// Whether the message is one the binder acts on.
    virtual bool wants(UINT message, WPARAM wParam) const;
    void log(const std::string& line) { fLog.push_back(fName + " " + line); }

private:
    std::string fName;
    BinderLog& fLog;  // borrowed: the page's
};

/// A check box standing for a setting of 0 or 1.
class CheckBoxBinder : public LoggingBinder {
public:
    /// `table` is copied; its first control is the check box.
    CheckBoxBinder(std::string name, BinderLog& log, GUIContext* context, DWORD settingId, DWORD lockId,
                   const GControlHelp* table)
        : LoggingBinder(std::move(name), log,
                        std::make_unique<LockedFeature<GSettingFeature>>(context, lockId, settingId), table) {}
    void showValue(int force) override;
    void onCommand() override;
};

class TestPage {
public:
    /// The page and its binders over the context (borrowed).
    explicit TestPage(GUIContext& context);
    ~TestPage();

    /// Opens the page's window from the resource module as the sheet does.
    HWND open();
    HWND window() const { return fPage->window(); }
    HWND item(int id) const;
    GPropertyPage& page() { return *fPage; }
    PROPSHEETPAGEW& record() { return fRecord; }
    GHostPageRecord& hostRecord() { return fHost; }
    /// The binders in page order: duplex, tray, copies.
    GWrapper& binder(int index) const { return *fBinders.at(static_cast<size_t>(index)); }
    BinderLog takeLog() { return std::exchange(fLog, {}); }

private:
    BinderLog fLog;
    GHostPageRecord fHost{};
    PROPSHEETPAGEW fRecord{};
    std::unique_ptr<GPropertyPage> fPage;
    std::vector<GWrapper*> fBinders;  // owned by the page
};

/// A sheet fixture with the test page's resources as the resource module,
/// the page's settings and range, and a page built (not yet open).
class TestPageTest : public SheetTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The resource file the test runs with.
    virtual std::string resourceFile() const;
    /// The 16-bit value of a setting of the edited settings (0 when absent).
    int value(DWORD id) const;

    std::unique_ptr<TestPage> fPage;
};
