/*
 * Checks the binders that tie a group of dialog controls to a setting, on a real page window. A
 * binder takes its controls from a table, is attached to a page, and then turns a state number
 * into show and enable calls, remembering the last state so that repeats cost nothing. The feature
 * objects beneath the binders are tested without a window: they read, write and measure a setting
 * through the context. The last test looks up tray names in the context's map.
 */
#include "ui/sheet/wrapper.h"

#include "framework/settings/resource_mapping.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/window_calls.h"
#include "tests/support/test_page.h"
#include "ui/sheet/name_maps.h"
#include "winnt40/ui_data.h"

#include <functional>

namespace {

using Binders = TestPageTest;

struct Shown {
    bool visible;
    bool enabled;
    bool operator==(const Shown&) const = default;
};

// Lets a failed comparison print as "hidden/enabled" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << (s.visible ? "visible" : "hidden") << "/" << (s.enabled ? "enabled" : "disabled");
}

// The tray binder's two controls, 102 and its label 103, through each
// sequence. "tamper" changes the controls behind the binder's back, so a
// later call that sends no window message leaves them tampered.
TEST_F(Binders, SetStateLatches) {
    struct Case {
        const char* name;
        DWORD access;
        std::function<void(GWrapper&, HWND page)> act;
        Shown combo;
        Shown label;
    };
    const auto tamper = [](HWND page) {
        for (const int id : {102, 103}) {
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
            EnableWindow(GetDlgItem(page, id), FALSE);
        }
    };
    // State 0 shows and enables, 1 shows and disables, 2 hides and leaves the enable state alone.
    // In the expected pairs, combo is control 102 and label is 103.
    const Case cases[] = {
        {"2 hides and keeps the enable state", 0, [](GWrapper& b, HWND) { b.setState(2); }, {false, true}, {false, true}},
        {"1 shows and disables", 0, [](GWrapper& b, HWND) { b.setState(1); }, {true, false}, {true, false}},
        {"0 after 1 and 2 shows and enables", 0, [](GWrapper& b, HWND) {
             // State 1 leaves the controls disabled and state 2 hides them without enabling, so
             // the final 0 has to undo both.
             b.setState(1);
             b.setState(2);
             b.setState(0);
         }, {true, true}, {true, true}},
        {"access bit 0 shows but leaves every control disabled", 1, [](GWrapper& b, HWND) { b.setState(0); },
         {true, false}, {true, false}},
        {"access bit 1 alone changes nothing", 2, [](GWrapper& b, HWND) { b.setState(0); }, {true, true}, {true, true}},
        {"a second equal state sends nothing", 0, [&](GWrapper& b, HWND page) {
             b.setState(0);
             tamper(page);
             // The binder still remembers 0, so it sends nothing and the controls stay as tamper
             // left them.
             b.setState(0);
         }, {false, false}, {false, false}},
        {"after a new attach the same state is sent again", 0, [&](GWrapper& b, HWND page) {
             b.setState(0);
             tamper(page);
             // Attaching forgets the remembered state, as the binder may now face a new window
             // whose controls it has never set.
             b.attach(page);
             b.setState(0);
         }, {true, true}, {true, true}},
        {"showing one control while the group is hidden does nothing", 0, [](GWrapper& b, HWND) {
             b.setState(2);
             b.showControl(0, 1);
         }, {false, true}, {false, true}},
        {"hiding one control always hides", 0, [](GWrapper& b, HWND) {
             b.setState(0);
             b.showControl(0, 0);
         }, {false, true}, {true, true}},
        {"enabling one control while the group is disabled does nothing", 0, [](GWrapper& b, HWND) {
             b.setState(1);
             // Index 1 is the label, 103. A single control can't be enabled against its group, so
             // it stays disabled.
             b.enableControl(1, 1);
         }, {true, false}, {true, false}},
        {"enabling one control of an enabled group", 0, [](GWrapper& b, HWND) {
             b.setState(0);
             b.enableControl(0, 0);
             b.enableControl(0, 1);
         }, {true, true}, {true, true}},
        {"an unknown state does nothing", 0, [&](GWrapper& b, HWND page) {
             b.setState(0);
             tamper(page);
             // Neither 3 nor -1 is a state. The controls staying hidden and disabled shows that no
             // call went out.
             b.setState(3);
             b.setState(-1);
         }, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fRecord->accessFlags = c.access;
        const HWND page = fPage->open();
        ASSERT_NE(page, nullptr);
        GWrapper& tray = fPage->binder(1);
        tray.attach(page);
        c.act(tray, page);
        const auto shown = [&](int id) {
            // IsWindowVisible also needs every parent to be visible, so these results count on the
            // page itself being shown.
            return Shown{IsWindowVisible(GetDlgItem(page, id)) != 0, IsWindowEnabled(GetDlgItem(page, id)) != 0};
        };
        EXPECT_EQ(shown(102), c.combo);
        EXPECT_EQ(shown(103), c.label);
        EXPECT_EQ(shown(101), (Shown{true, c.access != 1})) << "another group's controls stay as they were";
        DestroyWindow(page);
    }
}

class EmptyBinder : public GWrapper {
public:
    using GWrapper::GWrapper;
    void showValue(int) override {}
    void onCommand() override { ++fCommands; }
    void showState() override {}
    int fCommands = 0;
};

TEST_F(Binders, TableWithoutControlsOnlySetsFlags) {
    const HWND page = fPage->open();
    // An entry with control id 0 ends the table, so the entry for 101 behind it is never reached
    // and the page's control 101 stays untouched.
    const GControlHelp none[] = {{0, 3001}, {101, 3001}};
    EmptyBinder binder(std::make_unique<GFeature>(fContext.get()), none);
    binder.attach(page);
    EXPECT_EQ(binder.controlCount(), 0);
    EXPECT_EQ(binder.controlTable()[0].controlId, 0u);
    EXPECT_EQ(binder.hasControl(101), 0);
    EXPECT_EQ(binder.ownsWindow(GetDlgItem(page, 101)), 0);
    for (const SHORT state : {2, 1, 0})
        binder.setState(state);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 101)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 101)));
    // The command is taken although 101 is not in the table: handleMessage does not check
    // ownership, so whoever forwards a message has to pick the binder first. WM_NOTIFY is left
    // unhandled.
    EXPECT_EQ(binder.handleMessage(WM_COMMAND, 101, 0), 1);
    EXPECT_EQ(binder.handleMessage(WM_NOTIFY, 101, 0), 0);
    EXPECT_EQ(binder.fCommands, 1);
    EmptyBinder nothing(std::make_unique<GFeature>(fContext.get()), nullptr);
    EXPECT_EQ(nothing.controlCount(), 0);
}

TEST_F(Binders, OwnershipByWindowAndByTheLowHalfOfAnId) {
    const HWND page = fPage->open();
    GWrapper& tray = fPage->binder(1);
    // A WM_COMMAND parameter carries a notification code in its upper half. Only the low 16 bits
    // are compared, so 0x10066 counts as 0x66.
    EXPECT_EQ(tray.hasControl(0x10066), 1) << "0x66 is 102";
    EXPECT_EQ(tray.hasControl(101), 0);
    EXPECT_EQ(tray.ownsWindow(GetDlgItem(page, 103)), 1);
    EXPECT_EQ(tray.ownsWindow(GetDlgItem(page, 101)), 0);
    EXPECT_EQ(tray.ownsWindow(nullptr), 0) << "a control the dialog lacks is no null window to own";
    EXPECT_EQ(tray.controlId(1), 103);
    EXPECT_EQ(tray.controlId(2), 0);
    EXPECT_EQ(tray.isSame(&tray), 1);
    EXPECT_EQ(tray.isSame(&fPage->binder(0)), 0);
}

TEST_F(Binders, ModelsReadWriteAndMeasureTheirSettings) {
    GRangeFeature copies(fContext.get(), kCopiesId, kCopiesRangeId);
    EXPECT_EQ(copies.value(), 1);
    EXPECT_EQ(copies.maximum(), 99);
    EXPECT_EQ(copies.minimum(), 1);
    EXPECT_EQ(copies.increment(), 1);
    EXPECT_EQ(copies.rangeValue(), 1);
    EXPECT_EQ(copies.changed(), 0);
    EXPECT_EQ(copies.setValue(7), 1);
    EXPECT_EQ(copies.changed(), 1);
    EXPECT_EQ(value(kCopiesId), 7);
    EXPECT_EQ(copies.state(), GFeature::kShown);

    // No range is stored under 0x7FF0, so each of its measures reads as 0 rather than failing,
    // while the setting itself exists.
    GRangeFeature unbounded(fContext.get(), kCopiesId, 0x7FF0);
    EXPECT_EQ(unbounded.maximum(), 0);
    EXPECT_EQ(unbounded.minimum(), 0);
    EXPECT_EQ(unbounded.increment(), 0);
    EXPECT_EQ(unbounded.rangeValue(), 0);

    GSettingFeature absent(fContext.get(), 0x7FF1);
    EXPECT_EQ(absent.value(), 0);
    EXPECT_EQ(absent.setValue(3), 0);
    EXPECT_EQ(absent.changed(), 0);
    EXPECT_EQ(absent.lockLevel(static_cast<int>(kTrayLock)), 0);
    fContext->privateView().setValue(kTrayLock, 2);
    // The lock is looked up by the id passed in, among the private items, so it works for a
    // feature whose own setting is missing.
    EXPECT_EQ(absent.lockLevel(static_cast<int>(kTrayLock)), 2);
    fRecord->accessFlags = 0xFF;
    // Only the two low bits are handed out, so 0xFF gives 3.
    EXPECT_EQ(absent.accessFlags(), 3);
}

// The tray names come from the sheet's tray map, whatever it holds.
TEST_F(Binders, TrayNamesComeFromTheContextsTrayMap) {
    GResourceMappingList* trays = fContext->osTrayMap();
    ASSERT_NE(trays, nullptr);
    ASSERT_EQ(trays->insert(new GResourceMapping(11151, 0x7701, 0x7777, 0x7001)), 1);
    ASSERT_EQ(trays->insert(new GResourceMapping(GResourceMapping::kNoResource, 0x7702, 0x7778, 0x7002)), 1);
    // The lookup matches the third constructor argument and answers the first. An entry with
    // kNoResource there and an id without any entry end in the same answer, kNoNameId.
    EXPECT_EQ(trayNameId(0x7777, *fContext), 11151);
    EXPECT_EQ(trayNameId(0x7778, *fContext), kNoNameId) << "an item without display name";
    EXPECT_EQ(trayNameId(0x7779, *fContext), kNoNameId);
}

}  // namespace
