// The settings-key adaptors' tests: the model printer's session as the
// printer instance, a settings tree the test builds, and the library's
// stand-in offering what the test writes.
#pragma once

#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "tests/winnt40/dmc_stand_in.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt40/dmc_bridge.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class GStringAttribute;
class GUISession;
class GValueAttribute;

using DMCExports = std::vector<std::pair<std::string, std::string>>;

/// A value no adaptor writes: a setting that keeps it was left alone.
constexpr SHORT kUntouched = 77;

class AdaptorTest : public UILayerTest {
protected:
    void SetUp() override;

    /// The library now offers `file` ("KEY=OPTION" lines).
    void offer(const std::string& file);
    /// Group `id` of the tree (inside `parent`, the root by default), made
    /// when missing.
    GAttributeComposite* group(DWORD id, MPersistent* parent = nullptr);
    GValueAttribute* value(DWORD group, DWORD id, SHORT initial);
    GStringAttribute* text(DWORD group, DWORD id, const char* initial);
    /// The value of `id` inside `group`, or -999 when missing.
    SHORT valueAt(DWORD group, DWORD id) const;
    std::string textAt(DWORD group, DWORD id) const;
    /// The ids the locked-settings list holds.
    std::vector<SHORT> locked() const;
    DMCExports exports() { return fStandIn.takeExports(); }

    DMCStandIn fStandIn{""};
    GDMCBridge fBridge{fStandIn.directory()};
    std::unique_ptr<GConfiguration> fTree = std::make_unique<GConfiguration>(198);
    GAttributeComposite fImported{1101};
};
