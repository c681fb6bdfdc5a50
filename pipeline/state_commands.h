// The commands that open and close a page. Each carries the page state: a
// GState numbered 256, created empty when none is given.
#pragma once

#include "framework/settings/setting_ids.h"
#include "pipeline/command.h"

class GState;

class GStateCommand : public WithVersionOnly<GCommand> {
    PD_ABSTRACT_CLASS(GStateCommand, GCommand, 708)

public:
    GStateCommand() : GStateCommand(nullptr, 0) {}
    explicit GStateCommand(const DWORD& objectId) : GStateCommand(nullptr, objectId) {}
    /// A null state is replaced by a new empty one.
    GStateCommand(GState* state, const DWORD& objectId);
    GStateCommand(const GStateCommand& other) = default;

protected:
    bool acceptsBundle(const MPersistent* bundle) const override;
    DWORD bundleId() const override { return setting::pageState; }
    MPersistent* newDefaultBundle() const override;
};

class GPageStart : public WithVersionOnly<GStateCommand> {
    PD_PERSISTENT_CLASS(GPageStart, GStateCommand, 709)

public:
    GPageStart() = default;
    explicit GPageStart(const DWORD& objectId) : WithVersionOnly(nullptr, objectId) {}
    GPageStart(GState* state, const DWORD& objectId) : WithVersionOnly(state, objectId) {}
    GPageStart(const GPageStart& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};

class GPageEnd : public WithVersionOnly<GStateCommand> {
    PD_PERSISTENT_CLASS(GPageEnd, GStateCommand, 710)

public:
    GPageEnd() = default;
    explicit GPageEnd(const DWORD& objectId) : WithVersionOnly(nullptr, objectId) {}
    GPageEnd(GState* state, const DWORD& objectId) : WithVersionOnly(state, objectId) {}
    GPageEnd(const GPageEnd& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};
