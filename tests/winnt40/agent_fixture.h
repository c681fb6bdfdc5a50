// A printer installed in a fresh state root, the settings tree that
// automatic configuration works on, and the stand-in agent answering for
// the printer.
#pragma once

#include "framework/core/persistent.h"
#include "platform/agent/registry_agent.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GTLXProvider;

class AgentFixture : public ::testing::Test {
protected:
    static constexpr const char16_t* kPrinter = u"Office Laser";

    void SetUp() override;
    void TearDown() override;

    /// Runs one request with the agent answering `answers`.
    WORD runWith(const std::string& answers, AgentBehaviour behaviour = AgentBehaviour::answer, int checkModel = 1);
    /// The setting `id` of the tree as a 16-bit value (value or range).
    SHORT valueOf(DWORD id) const;
    /// The bytes and type of a printer-data value; nullopt when absent.
    std::optional<std::pair<DWORD, std::vector<BYTE>>> printerData(const std::u16string& name) const;

    TemporaryRoot fRoot;
    std::unique_ptr<MPersistent> fTree;
    std::unique_ptr<GTLXProvider> fProvider;
};

/// The tree: group 228 with 229, 230 ("PD Laser 9000", "PD Laser 9100"),
/// 313, 201, 202 (0..512), 204, 231, 441 (9), 226, 701, 980, 1011 and the
/// pool 90; the ranges 232 (1..3), 233 (1..5), 234 (1..3), 236 (1..3) and
/// 700 (1..3) beside it. The pool: a standard output device with one bin,
/// an optional "Mailbox" (identified by name) with two bins, an optional
/// "HCI" feeder (by a contained name, part from memory; parts 0 and 5) and
/// an optional "Tray 3" (by tray capacities; parts 1 with 500 sheets and 2
/// with 2000, tray id 4).
std::unique_ptr<MPersistent> agentSettingsTree();
