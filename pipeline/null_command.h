// The command that draws nothing: it carries an attribute bundle through
// the chain, so that every stage it passes applies the bundle, and calls no
// handler. The spooling filters store one after each page start.
#pragma once

#include "pipeline/command.h"

class GNullCommand : public GCommand {
    PD_PERSISTENT_CLASS(GNullCommand, GCommand, 712)

public:
    GNullCommand() = default;
    explicit GNullCommand(const DWORD& objectId) : GCommand(objectId) {}
    GNullCommand(GAttributeComposite* bundle, const DWORD& objectId) : GCommand(bundle, objectId) {}
    GNullCommand(const GNullCommand& other) = default;

    PD_STORED_FIELDS
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }
};
