// What a job module's questions are answered from: the job's settings, the
// command the extension manager was last given and the writer stage, with
// the job's extension descriptions and private data. The manager fills it at
// each job operation; the value queries and the private-data copy read it.
//
// Ownership: everything but the data blocks is borrowed. The description
// pointers are the manager's, null outside a job; the document settings are
// held by count so that a printer replacing its settings mid-job cannot
// free them under a query.
#pragma once

#include "framework/core/counted_ptr.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <string>

class GPrinterInstance;
class MPersistent;
struct ExtensionDescription;

struct ExtensionContext {
    static constexpr size_t kSlots = 4;

    GPrinterInstance* owner = nullptr;
    GCountedRef documentSettings;
    /// The command of the last job operation (borrowed for that operation).
    MPersistent* currentCommand = nullptr;
    MPersistent* writerStage = nullptr;
    std::array<const ExtensionDescription*, kSlots> descriptions{};
    /// Each slot's private data, empty when it has none.
    std::array<std::string, kSlots> dataBlocks;
    WORD count = 0;
};
