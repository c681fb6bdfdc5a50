/*
 * Builds the state bundle that page commands carry and routes each command to its own handler by
 * double dispatch.
 */
#include "pipeline/state_commands.h"

#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"

GStateCommand::GStateCommand(GState* state, const DWORD& objectId) : WithVersionOnly(objectId) {
    // During construction the virtual call resolves to this class's newDefaultBundle, not to a
    // subclass's override.
    adoptBundle(state ? state : newDefaultBundle());
}

bool GStateCommand::acceptsBundle(const MPersistent* bundle) const {
    return bundle->isKindOf(GState::kClassNumber);
}

MPersistent* GStateCommand::newDefaultBundle() const {
    return new GState(setting::pageState);
}

WORD GPageStart::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePageStart(this);
}

WORD GPageEnd::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePageEnd(this);
}
