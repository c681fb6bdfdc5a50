// The writer's font memory (setting 202) as the printer model holds it, for
// tests that drive a writer without a printer: a range of 10485-byte units.
#pragma once

#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "model/printer_model.h"

/// A new setting 202 of the model's range holding `units`, clamped into
/// that range as the printer instance clamps what it copies in; the caller
/// owns it.
inline GRangeAttribute* modelDownloadMemory(SHORT units) {
    auto* memory = static_cast<GRangeAttribute*>(modelSetting(setting::writerStage, setting::downloadMemory));
    memory->setValue(units);
    return memory;
}
