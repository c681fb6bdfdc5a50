// What the user calls hand to the automation records (ui_automation.h).
#pragma once

#include "platform/user/ui_automation.h"

#include <optional>

/// The next dialog script, if one is queued.
std::optional<DialogScript> nextDialogScript();
/// Records the box; the next queued answer, if any.
std::optional<int> recordMessageBox(MessageBoxRecord box);
void recordHelpCall(HelpCall call);
void recordProgramStart(std::string commandLine);
/// Records the call; the next queued answer, if any.
std::optional<OpenFileAnswer> recordOpenFileCall(OpenFileCall call);
