/*
 * Builds a device's paper-handling pool and its display-order list from a table of set-ups, then
 * compares the tray codes that installedTrays() answers. install() and order() both write into the
 * fixture's device settings and must run before codes() asks. The expected result is the listed
 * trays first, in list order, then the remaining installed input trays in pool order. Without a
 * pool the answer is no value at all, which is kept apart from an empty list.
 */
#include "ui/sheet/installed_trays.h"

#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "tests/support/sheet_fixture.h"

#include <optional>
#include <vector>

namespace {

struct DeviceSetUp {
    LONG type;
    bool installed;
    std::vector<SHORT> trays;
};

// One row of the table: order is what the display list holds, expected the tray codes in the order
// they should be shown.
struct TraySetUp {
    const char* name;
    std::vector<DeviceSetUp> devices;
    /// The display-order list's entries; none: the description has no list.
    std::optional<std::vector<SHORT>> order;
    std::vector<SHORT> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TraySetUp; without it a failure would print the raw bytes of the parameter.
void PrintTo(const TraySetUp& setUp, std::ostream* out) {
    *out << setUp.name;
}

constexpr LONG kInput = GPaperHandlingDevice::kInputDevice;
constexpr LONG kOutput = GPaperHandlingDevice::kOutputDevice;

/// Trays 2 and 1 in the standard input, 3 in an installed optional input.
const std::vector<DeviceSetUp> kTwoInputs = {{kInput, true, {2, 1}}, {kInput, true, {3}}};

// For the list 1, 1, 3, 1 the repeats are dropped, giving 1 and 3, and the unlisted tray 2
// follows. For 9, 2 no tray has code 9, so 2 leads and 1 and 3 follow in pool order.
const TraySetUp kSetUps[] = {
    {"without a list, bin-pool order", kTwoInputs, std::nullopt, {2, 1, 3}},
    {"an empty list, bin-pool order", kTwoInputs, std::vector<SHORT>{}, {2, 1, 3}},
    {"the list orders every tray", kTwoInputs, std::vector<SHORT>{3, 1, 2}, {3, 1, 2}},
    {"a tray the list leaves out follows in pool order", kTwoInputs, std::vector<SHORT>{3}, {3, 2, 1}},
    {"a code listed twice shows its tray once", kTwoInputs, std::vector<SHORT>{1, 1, 3, 1}, {1, 3, 2}},
    {"a listed tray that is not installed is left out", kTwoInputs, std::vector<SHORT>{9, 2}, {2, 1, 3}},
    {"a device that is not installed offers nothing",
     {{kInput, true, {1, 2}}, {kInput, false, {3}}},
     std::vector<SHORT>{1, 2, 3},
     {1, 2}},
    {"an output device's trays are no input trays",
     {{kInput, true, {1}}, {kOutput, true, {2}}},
     std::nullopt,
     {1}},
    {"two trays of one code both show, where the list puts the code",
     {{kInput, true, {1, 4}}, {kInput, true, {4}}},
     std::vector<SHORT>{4},
     {4, 4, 1}},
};

class InstalledTrays : public SheetTest, public testing::WithParamInterface<TraySetUp> {
protected:
    void install(const std::vector<DeviceSetUp>& devices) {
        auto* pool = new GAttributeComposite(setting::paperHandlingPool);
        for (const DeviceSetUp& setUp : devices) {
            auto* device = new GPaperHandlingDevice("Device", setUp.type, 1, setUp.installed ? 1 : 0, 0, 0, 0);
            // Trays are not added to the device directly but to a composite that becomes its part
            // 1.
            auto* part = new GAttributeComposite(0);
            for (const SHORT code : setUp.trays)
                part->add(new GTray("Tray", code, 0));
            device->addPart(1, part);
            pool->add(device);
        }
        putItem(device(), pool);
    }
    void order(const std::optional<std::vector<SHORT>>& entries) {
        // No value removes the list, whereas an empty vector stores a list without entries; the
        // first two set-ups need these as separate states.
        if (!entries) {
            removeItem(device(), setting::trayOrderList);
            return;
        }
        auto* list = new GAttributeComposite(setting::trayOrderList);
        for (const SHORT code : *entries)
            list->add(new GValueAttribute(code, 0));
        putItem(device(), list);
    }
    // Passes a missing answer on as no value, so it cannot compare equal to an empty list of
    // trays.
    std::optional<std::vector<SHORT>> codes() {
        const std::optional<std::vector<const GTray*>> trays = installedTrays(fContext.get());
        if (!trays)
            return std::nullopt;
        std::vector<SHORT> found;
        for (const GTray* tray : *trays)
            found.push_back(tray->trayId());
        return found;
    }
};

TEST_P(InstalledTrays, ListsTheInstalledInputTraysInDisplayOrder) {
    const TraySetUp& setUp = GetParam();
    install(setUp.devices);
    order(setUp.order);
    EXPECT_EQ(codes(), setUp.expected);
}

INSTANTIATE_TEST_SUITE_P(SetUps, InstalledTrays, testing::ValuesIn(kSetUps),
                         [](const testing::TestParamInfo<TraySetUp>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the index is used instead of the descriptive sentence;
                             // the first is setUp0.
                             return "setUp" + std::to_string(info.index);
                         });

using InstalledTraysWithoutPool = SheetTest;

TEST_F(InstalledTraysWithoutPool, AnswerNothingWithoutABinPool) {
    // Asserted so that the test stops if there was no pool to take away.
    ASSERT_TRUE(removeItem(device(), setting::paperHandlingPool));
    EXPECT_EQ(installedTrays(fContext.get()), std::nullopt);
    EXPECT_EQ(installedTrays(nullptr), std::nullopt);
}

}  // namespace
