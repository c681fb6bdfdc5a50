#pragma once

// A printer of two stages for a writer under test: a PJL stage that writes
// nothing and the writer, printing into a memory channel. The commands sent
// through it stay alive as long as the printer, as the spooler keeps them.

#include "framework/core/counted_ptr.h"
#include "framework/settings/setting_ids.h"
#include "pipeline/command.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral.h"
#include "pipeline/printer.h"
#include "tests/support/memory_channel.h"

#include <memory>
#include <vector>

/// A PJL stage stand-in that writes nothing.
class QuietStage : public GPeripheral {
public:
    explicit QuietStage(const DWORD& id) : GPeripheral(id) {}
    DWORD featureFlags() const override { return 0; }
    GPeripheral* newSpecies() const override { return new QuietStage(0); }
    GPeripheral* copy() const override { return new QuietStage(*this); }
};

class WriterPrinter {
public:
    /// Adds the quiet PJL stage, then `writer` (owned by the printer), and
    /// opens the channel.
    void addStages(GPeripheral* writer) {
        fPrinter.add(new QuietStage(setting::pjlStage));
        fPrinter.add(writer);
        fChannel.open(u"job");
    }

    /// Sends the command through the printer; answers its error code or 0.
    WORD send(GCommand* command) {
        fCommands.emplace_back(command);
        std::unique_ptr<GCommand> result(fPrinter.process(command));
        WORD code = 0;
        if (result.get() != command && result->isA() == GErrorCommand::kClassNumber)
            code = static_cast<GErrorCommand*>(result.get())->errorCode();
        if (result.get() == command)
            result.release();
        return code;
    }

    MemoryChannel fChannel;
    GPrinter fPrinter{1};
    std::vector<GCountedRef> fCommands;
};
