/*
 * Checks the configuration page and the debug page in both directions: settings stored before
 * opening must show in the controls, and clicks or selections must write the expected values back.
 * The memory feature is also tested on its own, without a window, and one test follows the memory
 * size on into the configuration of the session's writer. What a control shows can stand for
 * several stored values, so the tests compare the stored number as well as the text.
 */
#include "framework/device/custom_media_size.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/peripheral.h"
#include "platform/user/control_messages.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/library_page.h"
#include "ui/pages/configure_options.h"
#include "ui/pages/custom_paper_feature.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/window_text.h"

namespace {

class ConfigurePage : public LibraryPageTest {
protected:
    HWND openConfigure() { return open(buildConfigurePage); }
    // Binds a fresh combo control to the open page and returns the text on display. That text is
    // not proof of the stored size, since different sizes can show as "(base)".
    std::string selectedMemory() const {
        GComboControl list;
        list.bind(fPage->window(), 7066);
        std::string text;
        list.selectedText(text);
        return text;
    }
};

TEST_F(ConfigurePage, ManualDuplexingStoresThreeOrZero) {
    ASSERT_NE(openConfigure(), nullptr);
    EXPECT_EQ(IsDlgButtonChecked(fPage->window(), 7023), BST_UNCHECKED);
    ASSERT_TRUE(clickControl(item(7023)));
    // The tick stores 3, not 1, yet the box must report plain BST_CHECKED; a second click goes
    // back to 0.
    EXPECT_EQ(value(setting::manualDuplexAllowed), 3);
    EXPECT_EQ(IsDlgButtonChecked(fPage->window(), 7023), BST_CHECKED) << "3 shows a plain tick";
    ASSERT_TRUE(clickControl(item(7023)));
    EXPECT_EQ(value(setting::manualDuplexAllowed), 0);
}

TEST_F(ConfigurePage, StoredManualDuplexShowsTicked) {
    fContext->settingsView().setValue(setting::manualDuplexAllowed, 3);
    ASSERT_NE(openConfigure(), nullptr);
    EXPECT_EQ(IsDlgButtonChecked(fPage->window(), 7023), BST_CHECKED);
}

TEST_F(ConfigurePage, MemoryListShowsAndStoresSizes) {
    struct Case {
        SHORT stored;
        const char* shown;
    };
    // Both 560 and 600 show as "(base)". The larger sizes count 70 to the megabyte: 1680 / 70 = 24
    // and 5040 / 70 = 72.
    for (const Case& c : {Case{560, "(base)"}, Case{600, "(base)"}, Case{1680, "24 MB"}, Case{5040, "72 MB"}}) {
        SCOPED_TRACE(c.stored);
        fContext->settingsView().setValue(setting::installedMemory, c.stored);
        ASSERT_NE(openConfigure(), nullptr);
        EXPECT_EQ(selectedMemory(), c.shown);
        DestroyWindow(fPage->window());
    }
    ASSERT_NE(openConfigure(), nullptr);
    // Positions count from zero. The last page above left 5040 stored, and each selection here
    // asks for a different size from the one before, so a selection that stored nothing would be
    // noticed.
    for (const auto& [index, size] : {std::pair{3, 2800}, std::pair{1, 1120}, std::pair{0, 560}}) {
        ASSERT_TRUE(selectItem(item(7066), index));
        EXPECT_EQ(value(setting::installedMemory), size);
    }
}

// A printer as installed has the base memory the list offers, not a size
// the list merely shows as "(base)", and its writer's font memory is that
// size.
TEST_F(ConfigurePage, APrinterAsInstalledHasTheBaseMemoryAndItsWriterBudgetsWithIt) {
    ASSERT_NE(openConfigure(), nullptr);
    EXPECT_EQ(selectedMemory(), "(base)");
    // Keeps the number rather than the text, because 600 would also read "(base)". Selecting entry
    // 0 must then leave this number unchanged.
    const int installed = value(setting::installedMemory);
    ASSERT_TRUE(selectItem(item(7066), 0));
    EXPECT_EQ(value(setting::installedMemory), installed) << "choosing (base) stores another size";
    // The session of these tests stands in for the copy; the printer's own is wanted here.
    ASSERT_EQ(fSession->GPrinterInstance::synchronizeSettings(edited()), 1);
    // The cast gives null both for a missing writer and for one of another type; the assertion
    // below covers both.
    const auto* writer = dynamic_cast<GPeripheral*>(fSession->pdlWriter());
    ASSERT_NE(writer, nullptr);
    const auto* memory =
        dynamic_cast<const GRangeAttribute*>(writer->configuration()->findById(setting::downloadMemory));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->value(), installed);
}

TEST_F(ConfigurePage, MemoryCodesOutsideTheListStoreTheBase) {
    GPrinterMemoryFeature memory(fContext.get());
    // Codes are not list positions: position 3 of the list stores 2800, but here code 4 does so,
    // and code 3 belongs to no entry. Code 3 follows code 4 so that the fall back to 560 can be
    // told apart from keeping the old size.
    for (const auto& [code, size] : {std::pair{4, 2800}, std::pair{3, 560}, std::pair{-1, 560}, std::pair{7, 5040}}) {
        memory.setCode(static_cast<SHORT>(code));
        EXPECT_EQ(value(setting::installedMemory), size) << code;
    }
}

// Tabloid (11 x 17 inches) is larger than the printer's largest paper; A4
// (9) fits.
TEST_F(ConfigurePage, ScalingFromLargePaperSitsInThePaperHandlingGroup) {
    ASSERT_NE(openConfigure(), nullptr);
    const HWND group = item(7020);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(windowText(group), u"&Paper Handling Options");
    RECT box{};
    RECT option{};
    GetWindowRect(group, &box);
    GetWindowRect(item(7025), &option);
    // GetWindowRect reports both rectangles in screen coordinates, so they can be compared without
    // conversion.
    EXPECT_TRUE(option.left >= box.left && option.right <= box.right && option.top >= box.top &&
                option.bottom <= box.bottom);
    EXPECT_EQ(item(7021), nullptr) << "no group of another name";
}

TEST_F(ConfigurePage, TurningScalingOffMovesOnlyPaperThePrinterCannotTake) {
    putItem(edited(), new GAttributeComposite(setting::customPaperSizeList));
    GSettingsView view = fContext->settingsView();
    view.paperList()->add(new GCustomMediaSize(0x4005, RWCString("Tabloid"), 0, 1100, 1700, 0x4005));
    GCustomPaperFeature model(fContext.get());
    fContext->setCustomPaperModel(&model);
    // The Tabloid size must move to the paper given by platformCode, while paper 9 stays. The
    // braces make that code an int, so both pairs have the same type.
    for (const auto& [paper, after] : {std::pair{0x4005, int{fContext->platformCode()}}, std::pair{9, 9}}) {
        SCOPED_TRACE(paper);
        // Set again for each paper, because the round before has changed these settings.
        view.setValue(setting::largePaperAllowed, 1);
        view.setValue(setting::paperSize, static_cast<SHORT>(paper));
        view.setValue(setting::fitToPaper, 1);
        ASSERT_NE(openConfigure(), nullptr);
        EXPECT_EQ(IsDlgButtonChecked(fPage->window(), 7025), BST_CHECKED);
        ASSERT_TRUE(clickControl(item(7025)));
        EXPECT_EQ(value(setting::largePaperAllowed), 0);
        EXPECT_EQ(value(setting::paperSize), after);
        // Fitting to paper is switched off only together with a moved size; where the paper stays,
        // the 1 set above survives.
        EXPECT_EQ(value(setting::fitToPaper), paper == after ? 1 : 0);
        ASSERT_TRUE(clickControl(item(7025)));
        EXPECT_EQ(value(setting::largePaperAllowed), 1);
        EXPECT_EQ(value(setting::paperSize), after) << "checking never changes the size";
        DestroyWindow(fPage->window());
    }
    // The model is a local of this test while the context belongs to the fixture, so the context
    // must let go of it before it is destroyed.
    fContext->setCustomPaperModel(nullptr);
}

TEST_F(ConfigurePage, DebugPageShowsRunLengthForEveryCompressionButNone) {
    putItem(edited(), new GValueAttribute(2, setting::imageCompression));
    ASSERT_NE(open(buildDebugPage), nullptr);
    EXPECT_EQ(IsDlgButtonChecked(fPage->window(), 10022), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(fPage->window(), 10021), BST_UNCHECKED);
    ASSERT_TRUE(clickControl(item(10021)));
    EXPECT_EQ(value(setting::imageCompression), 0);
    // The page showed this button checked for the stored 2, but clicking it stores 1: the earlier
    // value does not come back.
    ASSERT_TRUE(clickControl(item(10022)));
    EXPECT_EQ(value(setting::imageCompression), 1);
}

}  // namespace
