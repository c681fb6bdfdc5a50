/*
 * Tests a stage that hands commands to an add-on library opened at run time, and the composite
 * that puts such stages ahead of its children while a document is running. The add-on calls back
 * into this executable through three exported C functions, which count loads and unloads and note
 * command pointers in globals. The tests look at those globals, at the command that comes back, at
 * the composite's entries and at whether the loader still has the library mapped.
 */
#include "pipeline/peripheral_proxy.h"

#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral_composite.h"
#include "pipeline/state_commands.h"
#include "recording_stage.h"
#include "tests/graphics/test_attributes.h"
#include "tests/support/build_paths.h"
#include "tests/support/stored_bytes.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

// What the test add-on library reports back.
namespace {
int gAddonLoads = 0;
int gUnloads = 0;
// Holds addresses without owning them. The commands are mostly locals of a test, so the pointers
// may be compared and counted but not followed once the test has ended.
std::vector<MPersistent*> gSeen;
}  // namespace

extern "C" {
// C linkage keeps the three names unmangled and default visibility keeps them exported, so that a
// library opened later can bind to them in the running executable.
__attribute__((visibility("default"))) void pdTestAddonLoaded() { ++gAddonLoads; }
__attribute__((visibility("default"))) void pdTestAddonUnloaded() { ++gUnloads; }
__attribute__((visibility("default"))) void pdTestAddonSaw(MPersistent* command) { gSeen.push_back(command); }
}

namespace {

// Widens the path byte by byte, which gives correct UTF-16 as long as the path is plain ASCII.
const std::u16string kAddon = [] {
    const std::string path = kTestAddon;
    return std::u16string(path.begin(), path.end());
}();

bool addonIsMapped() {
    // RTLD_NOLOAD gives a handle only when the library is already mapped, so asking does not load
    // it.
    void* handle = dlopen(kTestAddon, RTLD_NOW | RTLD_NOLOAD);
    // A successful probe takes a reference of its own. Kept, it would hold the library mapped and
    // make later checks answer true.
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

class PeripheralProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals outlive a test, so without this the counts of one test would run on into the
        // next.
        gAddonLoads = gUnloads = 0;
        gSeen.clear();
    }
};

TEST_F(PeripheralProxyTest, LoadModeOneKeepsTheAddonForTheProxysLife) {
    {
        // The inner block ends the proxy's life before the unload count and the mapping are
        // checked.
        GPeripheralProxy proxy(kAddon, 0, 1);
        ASSERT_EQ(proxy.isLoaded(), 1);
        GPageStart first(0), second(0);
        EXPECT_EQ(proxy.process(&first), &first);
        EXPECT_EQ(proxy.process(&second), &second);
        EXPECT_EQ(gSeen, (std::vector<MPersistent*>{&first, &second}));
        EXPECT_EQ(gAddonLoads, 1);
    }
    EXPECT_EQ(gUnloads, 1);
    EXPECT_FALSE(addonIsMapped());
}

TEST_F(PeripheralProxyTest, LoadModeZeroLoadsAndUnloadsAroundEachCommand) {
    GPeripheralProxy proxy(kAddon, 0, 0);
    EXPECT_EQ(proxy.isLoaded(), 0);
    GPageStart first(0), second(0);
    proxy.process(&first);
    // The mapping is gone between the two commands, so the second has to load again: two commands
    // make two loads and two unloads.
    EXPECT_FALSE(addonIsMapped());
    proxy.process(&second);
    EXPECT_EQ(proxy.isLoaded(), 0);
    EXPECT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gAddonLoads, 2);
    EXPECT_EQ(gUnloads, 2);
}

TEST_F(PeripheralProxyTest, OtherModesAndKindsLoadNothing) {
    // Kind 0 loads nothing in mode 2, and kinds 5 and 6 load nothing even under modes that do load
    // the add-on for kind 0.
    const struct {
        LONG kind, mode;
    } cases[] = {{0, 2}, {5, 1}, {6, 1}, {6, 0}};
    for (auto c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode));
        GPeripheralProxy proxy(kAddon, c.kind, c.mode);
        GPageStart page(0);
        EXPECT_EQ(proxy.process(&page), &page);
        EXPECT_EQ(proxy.isLoaded(), 0);
    }
    EXPECT_TRUE(gSeen.empty());
    EXPECT_FALSE(addonIsMapped());
}

TEST_F(PeripheralProxyTest, AMissingLibraryPassesCommandsThrough) {
    GPeripheralProxy proxy(u"/nonexistent/addon.so", 0, 1);
    EXPECT_EQ(proxy.isLoaded(), 0);
    GPageStart page(0);
    EXPECT_EQ(proxy.process(&page), &page);
}

TEST_F(PeripheralProxyTest, ACopiedLibraryKeepsTheModuleUntilTheLastCopyGoes) {
    auto original = std::make_unique<GDynamicLibrary>(kAddon);
    ASSERT_EQ(original->load(), 1);
    auto copy = std::make_unique<GDynamicLibrary>(*original);
    EXPECT_EQ(copy->isLoaded(), 1);
    // Dropping the original first shows that the copy has a hold of its own on the module; the
    // mapping goes with the second release.
    original.reset();
    EXPECT_TRUE(addonIsMapped());
    copy.reset();
    EXPECT_FALSE(addonIsMapped());
}

TEST_F(PeripheralProxyTest, ARestoredLibraryIsNotLoaded) {
    GDynamicLibrary library(kAddon);
    library.load();
    auto restored = restoreFromBytes<GDynamicLibrary>(storeToBytes(&library));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->isLoaded(), 0);
    EXPECT_EQ(restored->name(), kAddon);
    // The call itself loads the library: isLoaded goes from 0 to 1 without a load() on this
    // object. The value answered is handed back through the _D_ export, and a name the library
    // lacks answers 0.
    const std::uintptr_t created = restored->callWithArgumentList("_C_GENERIC_ADDON", {0, 0});
    EXPECT_NE(created, 0u);
    EXPECT_EQ(restored->isLoaded(), 1);
    restored->callWithArgumentList("_D_GENERIC_ADDON", {created});
    EXPECT_EQ(restored->callWithArgumentList("missing_export", {}), 0u);
}

TEST_F(PeripheralProxyTest, AddOnsStandBeforeTheChildrenForOneDocument) {
    for (LONG mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // SetUp runs once for the test, not for each mode, so the globals are cleared again here.
        gSeen.clear();
        gAddonLoads = gUnloads = 0;
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        auto* list = new GAttributeComposite(setting::addOnList);
        const std::string path = kTestAddon;
        list->add(new GStringAttribute(path.c_str(), 1));
        list->add(new GStringAttribute(path.c_str(), 2));
        configuration->add(list);
        GPeripheralComposite composite("composite", nullptr, configuration, 1, 64, 0, mode);
        std::vector<std::string> log;
        auto* child = new RecordingStage(9, &log);
        composite.add(child);
        GCountedRef alsoHeld(child);  // the add-ons must not replace it by a copy

        GDocumentStart start(0);
        composite.process(&start);
        ASSERT_EQ(composite.entries(), 3u);
        const std::vector<MPersistent*> chain = childrenOf(composite.children());
        EXPECT_EQ(chain[0]->isA(), GPeripheralProxy::kClassNumber);
        EXPECT_EQ(chain[1]->isA(), GPeripheralProxy::kClassNumber);
        EXPECT_EQ(chain[2], child);

        GPageStart page(0);
        composite.process(&page);
        GDocumentEnd end(0);
        composite.process(&end);
        EXPECT_EQ(composite.entries(), 1u);
        EXPECT_EQ(childrenOf(composite.children())[0], child);
        // Both add-ons saw all three commands; per command, with mode 0, the
        // library was mapped and unmapped around each of them.
        EXPECT_EQ(gSeen.size(), 6u);
        EXPECT_EQ(gAddonLoads, gUnloads);
        // Both proxies name one file, which the loader maps once. In mode 1 their holds overlap
        // and give 1 load; in mode 0 each look and each command maps it afresh, 2 + 2 * 3 = 8.
        EXPECT_EQ(gAddonLoads, mode == 1 ? 1 : 8);  // mode 0: one look at each library, then six commands
        EXPECT_EQ(log, (std::vector<std::string>{":document start", ":page start", ":document end"}));
    }
    EXPECT_FALSE(addonIsMapped());
}

TEST_F(PeripheralProxyTest, AnEndTurnedIntoAnErrorStillDetachesTheAddOns) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    auto* list = new GAttributeComposite(setting::addOnList);
    list->add(new GStringAttribute(kTestAddon, 1));
    configuration->add(list);
    GPeripheralComposite composite("composite", nullptr, configuration, 1, 64, 0, 1);
    auto* child = new RecordingStage(9);
    child->fStatus["document end"] = 3;
    composite.add(child);
    GDocumentStart start(0);
    composite.process(&start);
    ASSERT_EQ(composite.entries(), 2u);

    auto* end = new GDocumentEnd(0);  // owned by the error that comes back
    std::unique_ptr<GCommand> result(composite.process(end));
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    // The add-on must go although the end failed; left attached, it would still stand in the chain
    // when the next document starts.
    EXPECT_EQ(composite.entries(), 1u);
    EXPECT_EQ(composite.documentStages().entries(), 0u);
}

TEST_F(PeripheralProxyTest, LoadModeTwoAttachesNoAddOns) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    auto* list = new GAttributeComposite(setting::addOnList);
    list->add(new GStringAttribute(kTestAddon, 1));
    configuration->add(list);
    // The last argument is the load mode, here 2: the list is filled, yet the child stays alone.
    GPeripheralComposite composite("composite", nullptr, configuration, 1, 64, 0, 2);
    composite.add(new RecordingStage(9));
    GDocumentStart start(0);
    composite.process(&start);
    EXPECT_EQ(composite.entries(), 1u);
    EXPECT_EQ(gAddonLoads, 0);
}

}  // namespace
