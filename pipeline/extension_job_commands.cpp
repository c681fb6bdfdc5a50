/*
 * Lets users of the GExtensionCommands interface handle job commands as plain MPersistent objects.
 * Methods that are given a command pass it through asCommand first, and an object of another kind
 * yields null or is left alone. The single instance has no state; its address is what gets
 * installed.
 */
#include "pipeline/extension_job_commands.h"

#include "framework/device/extension_commands.h"
#include "pipeline/command_composite.h"
#include "pipeline/job_commands.h"

namespace {

GCommand* asCommand(MPersistent& object) {
    // The class number is tested first because static_cast checks nothing at run time.
    return object.isKindOf(GCommand::kClassNumber) ? static_cast<GCommand*>(&object) : nullptr;
}

class ExtensionJobCommands final : public GExtensionCommands {
public:
    MPersistent* bundleOf(const MPersistent& command) const override {
        const GCommand* job = asCommand(const_cast<MPersistent&>(command));
        return job ? job->peekAttributes() : nullptr;
    }

    void addToBundle(MPersistent& command, MPersistent* attribute) const override {
        const GCommand* job = asCommand(command);
        if (GAttributeComposite* bundle = job ? job->peekAttributes() : nullptr)
            bundle->add(attribute);
        else
            deleteIfUnheld(attribute);
    }

    void makeSelfContained(MPersistent& command) const override {
        if (GCommand* job = asCommand(command))
            job->makeSelfContained();
    }

    MPersistent* newCommandComposite() const override { return new GCommandComposite(0); }

    MPersistent* newPassThrough(const BYTE* data, WORD length, RWClassID target) const override {
        auto* command = new GPassThroughCommand(data, length, target, 0);
        // The caller's bytes may not outlive this call, so a command that could not copy them is
        // deleted and null is answered instead.
        if (command->ownData() == 1)
            return command;
        delete command;
        return nullptr;
    }
};

const ExtensionJobCommands gCommands;

}  // namespace

void installExtensionJobCommands() {
    GExtensionCommands::install(&gCommands);
}

void uninstallExtensionJobCommands() {
    // Clears the slot only while it still holds this object, so another installed implementation
    // stays in place.
    if (GExtensionCommands::installed() == &gCommands)
        GExtensionCommands::install(nullptr);
}
