// The adaptor for a feature name that the configuration-management library
// lists.
#pragma once

#include <memory>
#include <string>

class GDMCBridge;
class GPrinterInstance;
class GSettingsKeyAdaptor;

/// A new adaptor for `feature`, or null for a name without one.
std::unique_ptr<GSettingsKeyAdaptor> createSettingsKeyAdaptor(const std::u16string& feature, GDMCBridge* bridge,
                                                              GPrinterInstance* instance);
