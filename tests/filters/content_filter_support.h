// What the tests of the content filters share: a render device with printer
// settings of the test's choosing, commands run through one stage the way
// the chain runs them, and the commands that come out laid flat.
#pragma once

#include "framework/core/iterator.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"
#include "pipeline/command.h"
#include "pipeline/command_composite.h"
#include "pipeline/peripheral.h"
#include "pipeline/printer.h"
#include "tests/support/plain_render_device.h"

#include <initializer_list>
#include <utility>
#include <vector>

/// Gives `device` a printer stage whose configuration holds `settings`
/// (attribute id, value) and, when `extra` is given, that object too.
inline void givePrinterSettings(PlainRenderDevice& device, std::initializer_list<std::pair<DWORD, SHORT>> settings,
                                MPersistent* extra = nullptr) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    for (const auto& [id, value] : settings)
        configuration->add(new GValueAttribute(value, id));
    if (extra)
        configuration->add(extra);
    auto* printer = new GPrinter(setting::printerStage);
    printer->setConfiguration(configuration);
    auto* root = new GConfiguration(setting::settingsRoot);
    root->add(printer);
    device.setSettingsRoot(root);
}

/// Runs `command` (a new object) through `stage` as the chain does: the
/// caller's claim on it is held while the stage works; the answer is held.
inline GCountedRef runThrough(GPeripheral& stage, GCommand* command) {
    const GCountedRef entered(command);
    return GCountedRef(stage.processOrKeep(command));
}

/// The commands an answer stands for, composites laid open, in order.
inline std::vector<GCommand*> flatten(MPersistent* answer) {
    std::vector<GCommand*> commands;
    if (!answer)
        return commands;
    if (answer->asComposite() && answer->isKindOf(GCommandComposite::kClassNumber)) {
        const auto children = answer->createIterator();
        while (children->advance()) {
            for (GCommand* child : flatten(children->current()))
                commands.push_back(child);
        }
        return commands;
    }
    commands.push_back(static_cast<GCommand*>(answer));
    return commands;
}

/// The class numbers of `commands`.
inline std::vector<RWClassID> classesOf(const std::vector<GCommand*>& commands) {
    std::vector<RWClassID> classes;
    for (const GCommand* command : commands)
        classes.push_back(command->isA());
    return classes;
}
