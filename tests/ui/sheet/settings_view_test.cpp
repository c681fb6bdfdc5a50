/*
 * Checks the views through which settings are read and written. All views share the same reading
 * rules, but they differ in writing: the settings view changes the edited tree and records old
 * values, the private view also makes missing items, and the device and defaults views refuse. The
 * tests write through a view and then look at the edited tree and the context's change records
 * directly. The last tests cover mediaFor, which takes media from the device's pool or from a
 * custom paper model, and can change the edited settings on the way.
 */
#include "ui/sheet/settings_view.h"

#include "framework/device/custom_media_size.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/support/sheet_fixture.h"
#include "ui/sheet/custom_paper_model.h"
#include "winnt/services/setting_values.h"

#include <functional>

namespace {

// No item is ever stored under kAbsent; kWide gets an attribute of a class that the plain readers
// do not accept. Together they give the two ways in which a lookup can fail.
constexpr DWORD kAbsent = 0x7000;
constexpr DWORD kWide = 0x7001;

using ViewSettingsTest = SheetTest;

// Every read of an id that is missing, or whose attribute is of another
// class, overwrites what the caller preset and answers 0.
TEST_F(ViewSettingsTest, AbsentAndOtherClassIdsReadAsNothingOverAPresetOutValue) {
    putItem(edited(), new GValue32Attribute(0x12345678, kWide));
    GSettingsView view = fContext->settingsView();
    for (const DWORD id : {kAbsent, kWide}) {
        SCOPED_TRACE(id);
        // The presets are set afresh for each id and differ from the expected results, so a read
        // that leaves its out value alone is noticed.
        int value = 55;
        EXPECT_EQ(view.getValue(id, &value), 0);
        EXPECT_EQ(value, 0);
        SHORT field = 0x7FFF;
        EXPECT_EQ(view.rangeMaximum(id, &field), 0);
        EXPECT_EQ(field, 0);
        std::u16string wide = u"preset";
        EXPECT_EQ(view.getString(id, wide), 0);
        EXPECT_TRUE(wide.empty());
        std::string narrow = "preset";
        EXPECT_EQ(view.getString(id, narrow), 0);
        EXPECT_TRUE(narrow.empty());
        EXPECT_EQ(view.findValue(id), nullptr);
        EXPECT_EQ(view.findRange(id), nullptr);
        EXPECT_EQ(view.findString(id), nullptr);
        EXPECT_EQ(view.findComposite(id), nullptr);
        EXPECT_EQ(view.setValue(id, 3), 0);
    }
    EXPECT_EQ(view.exists(kWide), 1);
    EXPECT_EQ(view.hasClass(kWide, GValue32Attribute::kClassNumber), 1);
    // The refused setValue(id, 3) must leave no trace: the 32-bit value is still the one put in,
    // and no change was recorded.
    EXPECT_EQ(static_cast<GValue32Attribute*>(edited()->findById(kWide))->value(), 0x12345678u);
    EXPECT_TRUE(fContext->changeRecords().empty());
}

TEST_F(ViewSettingsTest, ReadsEachClassItHolds) {
    putItem(edited(), new GStringAttribute(RWCString("Bond"), setting::mediaType));
    GSettingsView view = fContext->deviceView();
    int copies = 9;
    SHORT minimum = 0, maximum = 0, step = 0, value = 0;
    EXPECT_EQ(view.rangeMinimum(setting::copiesRange, &minimum), 1);
    EXPECT_EQ(view.rangeMaximum(setting::copiesRange, &maximum), 1);
    EXPECT_EQ(view.rangeStep(setting::copiesRange, &step), 1);
    EXPECT_EQ(view.rangeValue(setting::copiesRange, &value), 1);
    // The order is minimum, maximum, step and value: copies run from 1 to 999 in steps of 1 and
    // stand at 1.
    EXPECT_EQ(std::vector<SHORT>({minimum, maximum, step, value}), std::vector<SHORT>({1, 999, 1, 1}));
    EXPECT_EQ(view.rangeMaximum(setting::scalingRange, &maximum), 1);
    EXPECT_EQ(maximum, 400);
    // A range is no value.
    EXPECT_EQ(view.getValue(setting::copiesRange, &copies), 0);
    EXPECT_EQ(copies, 0);

    GSettingsView settings = fContext->settingsView();
    std::u16string text;
    EXPECT_EQ(settings.getString(setting::mediaType, text), 1);
    EXPECT_EQ(text, u"Bond");
    int pages = 0;
    EXPECT_EQ(settings.getValue(setting::pagesPerSheet, &pages), 1);
    EXPECT_EQ(pages, 1);
    // copyOf hands the caller an object of its own, equal to the group in the tree but at another
    // address, so it stays valid whatever happens to the tree.
    const std::unique_ptr<MPersistent> copy = settings.copyOf(setting::pageLayoutGroup);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->equalContents(settings.findComposite(setting::pageLayoutGroup)));
    EXPECT_NE(copy.get(), settings.findComposite(setting::pageLayoutGroup));
    EXPECT_NE(settings.paperList(), nullptr);
    EXPECT_NE(view.quicksetItemList(), nullptr);
}

TEST_F(ViewSettingsTest, WritingTheStoredValueRecordsNothing) {
    GSettingsView view = fContext->settingsView();
    // The edited settings already hold orientation 0 and an empty media type. A write answers 1
    // when the value is in place, not when it has changed, so callers must ask changed() to tell
    // the difference.
    EXPECT_EQ(view.setValue(setting::orientation, 0), 1);
    EXPECT_EQ(view.setString(setting::mediaType, std::string()), 1);
    EXPECT_EQ(view.changed(setting::orientation), 0);
    EXPECT_TRUE(fContext->changeRecords().empty());
    EXPECT_TRUE(fContext->changedIds().empty());
}

TEST_F(ViewSettingsTest, AWriteRecordsTheOldValueAndStoresTheNew) {
    GSettingsView view = fContext->settingsView();
    EXPECT_EQ(view.setValue(setting::orientation, 90), 1);
    EXPECT_EQ(view.setString(setting::mediaType, u"Bond"), 1);
    EXPECT_EQ(settings::valueOr(edited(), setting::orientation, -1), 90);
    EXPECT_EQ(settings::text(edited(), setting::mediaType), "Bond");
    ASSERT_EQ(fContext->changeRecords().size(), 2u);
    // The newest record comes first: the media type was written second but stands at index 0, and
    // orientation, with its old value 0, at index 1. changedIds gives the same order.
    EXPECT_EQ(fContext->changeRecords()[0].id(), setting::mediaType);
    EXPECT_EQ(settings::valueOfItem(fContext->changeRecords()[1].copy.get()), 0);
    EXPECT_EQ(fContext->changedIds(), std::vector<DWORD>({setting::mediaType, setting::orientation}));
    EXPECT_EQ(view.changed(setting::orientation), 1);
}

TEST_F(ViewSettingsTest, AMissingPrivateItemIsMadeUnrecordedOnlyThroughThePrivateView) {
    // The settings view writes only to items that exist, so this is refused and makes nothing. The
    // same write through the private view creates the item.
    EXPECT_EQ(fContext->settingsView().setValue(setting::stapleLock, 2), 0);
    EXPECT_EQ(fContext->privateItem(setting::stapleLock), nullptr);
    EXPECT_EQ(fContext->privateView().setValue(setting::stapleLock, 2), 1);
    EXPECT_EQ(settings::valueOr(fContext->privateItem(setting::stapleLock), setting::stapleLock, -1), 2);
    // Making the item leaves no record, so it does not count as changed although it was not there
    // before.
    EXPECT_EQ(fContext->settingsView().changed(setting::stapleLock), 0);
    // The edited settings find the private items inside them.
    int value = 0;
    EXPECT_EQ(fContext->settingsView().getValue(setting::stapleLock, &value), 1);
    EXPECT_EQ(value, 2);
}

// Every write through the device or defaults view is refused, `replace`
// included (it once wrote anyway), and leaves the tree as it was.
TEST_F(ViewSettingsTest, ReadOnlyViewsRefuseEveryWriteReplaceIncluded) {
    // One replacement serves both views, so it is passed by reference and never handed over.
    const GValueAttribute replacement(5, setting::orientation);
    const std::vector<std::pair<const char*, std::function<int(GSettingsView&)>>> writes = {
        {"setValue", [](GSettingsView& v) { return v.setValue(setting::orientation, 90); }},
        {"addValue", [](GSettingsView& v) { return v.addValue(3, kAbsent); }},
        {"setString", [](GSettingsView& v) { return v.setString(setting::uiResourceFile, std::string("other")); }},
        {"replace", [&](GSettingsView& v) { return v.replace(setting::orientation, replacement); }},
    };
    for (const bool device : {true, false}) {
        GSettingsView view = device ? fContext->deviceView() : fContext->defaultsView();
        ASSERT_NE(view.collection(), nullptr);
        // The checks after the writes read this tree directly, so they do not depend on the view
        // that is being tested.
        const MPersistent* tree = view.collection();
        const auto orientation = settings::value(tree, setting::orientation);
        const auto text = settings::text(tree, setting::uiResourceFile);
        for (const auto& [name, write] : writes) {
            SCOPED_TRACE(std::string(device ? "device " : "defaults ") + name);
            EXPECT_EQ(write(view), 0);
        }
        EXPECT_EQ(settings::value(tree, setting::orientation), orientation);
        EXPECT_EQ(settings::text(tree, setting::uiResourceFile), text);
        EXPECT_FALSE(settings::has(tree, kAbsent));
    }
    EXPECT_TRUE(fContext->changeRecords().empty());
}

TEST_F(ViewSettingsTest, ReplaceWritesUnrecordedThroughAWritableView) {
    GSettingsView view = fContext->settingsView();
    // The replacement is a temporary that is gone after this statement, so replace has to copy
    // from it. Unlike setValue, it leaves no record of the old value.
    EXPECT_EQ(view.replace(setting::orientation, GValueAttribute(180, setting::orientation)), 1);
    // replace never adds: an id that is not in the tree is refused.
    EXPECT_EQ(view.replace(kAbsent, GValueAttribute(1, kAbsent)), 0);
    EXPECT_EQ(settings::valueOr(edited(), setting::orientation, -1), 180);
    EXPECT_TRUE(fContext->changeRecords().empty());
}

TEST_F(ViewSettingsTest, SelectCompositeNarrowsOnlyToComposites) {
    GSettingsView view = fContext->settingsView();
    // A plain value cannot be entered, and the failed call leaves the view on the whole tree.
    EXPECT_EQ(view.selectComposite(setting::orientation), 0);
    EXPECT_EQ(view.collection(), edited());
    EXPECT_EQ(view.selectComposite(setting::pageLayoutGroup), 1);
    EXPECT_EQ(view.collection()->objectId(), setting::pageLayoutGroup);
    // After narrowing, lookups see only what is inside the group, so orientation, which lies
    // outside it, is no longer found.
    EXPECT_EQ(view.exists(setting::orientation), 0);
    EXPECT_EQ(view.setValue(setting::pagesPerSheet, 4), 1);
    // The narrowed view still works on the edited tree itself and not on a copy, so its write
    // shows up there.
    EXPECT_EQ(settings::valueOr(edited(), setting::pagesPerSheet, -1), 4);
}

TEST_F(ViewSettingsTest, MediaOfTheCodeAboveTheUserRangeComesFromThePool) {
    const auto* pool = static_cast<GMediaPool*>(fContext->deviceDescription()->findById(setting::mediaPool));
    const std::unique_ptr<GMedia> media = fContext->deviceView().mediaFor(17384, 0, 600);
    ASSERT_NE(media, nullptr);
    // 17384 is 0x43E8, above the user codes 0x4001 and 0x4002 used further down, and no paper
    // model is set in this test.
    EXPECT_EQ(media->mediaId(), 17384);
    // mediaFor takes a single resolution, which corresponds to the same value in both directions
    // for findMedia.
    EXPECT_TRUE(media->equalContents(pool->findMedia(17384, 0, 600, 600)));
    EXPECT_EQ(fContext->deviceView().mediaFor(9999, 0, 600), nullptr);
    // Only the device's tree has a media pool, so the same question to the settings view gives
    // null.
    EXPECT_EQ(fContext->settingsView().mediaFor(1, 0, 600), nullptr);
}

// A paper model that knows one size, 0x4001, and answers null for every other code. The pointer it
// gives out leads into the model itself, so it is valid only as long as the model.
class OneCustomSize : public GCustomPaperModel {
public:
    const GCustomMediaSize* sizeFor(SHORT paperId) const override {
        return paperId == fSize.code() ? &fSize : nullptr;
    }
    GCustomMediaSize fSize{0x4001, RWCString("Card"), 0, 500, 700, 0};
};

TEST_F(ViewSettingsTest, MediaOfAUserSizeOutlivesTheNextCall) {
    OneCustomSize sizes;
    fContext->setCustomPaperModel(&sizes);
    GSettingsView device = fContext->deviceView();
    std::unique_ptr<GMedia> first = device.mediaFor(0x4001, 0, 600);
    std::unique_ptr<GMedia> second = device.mediaFor(0x4001, 0, 600);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->mediaId(), 0x4001);
    // The width of 500 is in hundredths of an inch: 500 * 600 / 100 = 3000 dots at 600 dots per
    // inch.
    EXPECT_EQ(first->size().x, 3000);
    EXPECT_TRUE(first->equalContents(second.get()));
    // Asking for the media of a user size also leaves a private item behind in the edited
    // settings.
    EXPECT_NE(fContext->privateItem(setting::customPaperMedia), nullptr);
}

TEST_F(ViewSettingsTest, AnUnknownUserSizeFallsBackToLetterAndSetsThePaperToLetter) {
    OneCustomSize sizes;
    fContext->setCustomPaperModel(&sizes);
    putItem(edited(), new GValueAttribute(6, setting::paperSize));
    const std::unique_ptr<GMedia> media = fContext->deviceView().mediaFor(0x4002, 0, 600);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->mediaId(), 1);
    // Asking for media is not a pure read here: the model does not know 0x4002, so the edited
    // paper size goes from 6 to 1, to match the media handed out.
    EXPECT_EQ(settings::valueOr(edited(), setting::paperSize, -1), 1);
}

}  // namespace
