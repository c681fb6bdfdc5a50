#include "tests/winnt40/adaptor_fixture.h"

#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/ui_session.h"

#include <gtest/gtest.h>

void AdaptorTest::SetUp() {
    UILayerTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(openModelSession());
}

void AdaptorTest::offer(const std::string& file) {
    fStandIn.rewrite(file);
    fBridge.startConfig(u"Laser", 0, u"DMC_DRIVER", 0);
    // The calls and exports logged so far, including the start just made, are dropped, so a test
    // reads back what its own steps caused.
    fStandIn.takeCalls();
    fStandIn.takeExports();
}

GAttributeComposite* AdaptorTest::group(DWORD id, MPersistent* parent) {
    MPersistent* in = parent ? parent : fTree.get();
    // The cast is unchecked, so the id must not belong to a plain value or text already in that
    // parent.
    if (MPersistent* found = in->findById(id))
        return static_cast<GAttributeComposite*>(found);
    auto* made = new GAttributeComposite(id);
    in->add(made);
    return made;
}

GValueAttribute* AdaptorTest::value(DWORD groupId, DWORD id, SHORT initial) {
    auto* setting = new GValueAttribute(initial, id);
    group(groupId)->add(setting);
    return setting;
}

GStringAttribute* AdaptorTest::text(DWORD groupId, DWORD id, const char* initial) {
    auto* setting = new GStringAttribute(initial, id);
    group(groupId)->add(setting);
    return setting;
}

SHORT AdaptorTest::valueAt(DWORD groupId, DWORD id) const {
    MPersistent* in = fTree->findById(groupId);
    // A setting of another type fails the cast and reads as -999, just like a missing one.
    auto* setting = in ? dynamic_cast<GValueAttribute*>(in->findById(id)) : nullptr;
    return setting ? setting->value() : -999;
}

std::string AdaptorTest::textAt(DWORD groupId, DWORD id) const {
    MPersistent* in = fTree->findById(groupId);
    auto* setting = in ? dynamic_cast<GStringAttribute*>(in->findById(id)) : nullptr;
    return setting ? std::string(setting->value().data(), setting->value().length()) : "<missing>";
}

std::vector<SHORT> AdaptorTest::locked() const {
    std::vector<SHORT> ids;
    MPersistent* list = fTree->findById(setting::lockedSettingsList);
    if (!list)
        return ids;
    const auto entries = list->createIterator();
    while (entries->advance())
        ids.push_back(static_cast<GValueAttribute*>(entries->current())->value());
    return ids;
}
