// What the user calls hand to the automation records (ui_automation.h).
#pragma once

#include "platform/user/ui_automation.h"

#include <optional>

/// The next dialog script, if one is queued.
std::optional<DialogScript> nextDialogScript();
/// A queued answer of a message box and the script line it came from.
struct MessageBoxAnswer {
    int answer = 0;
    std::string origin;
};
/// Records the box; the next queued answer, if any.
std::optional<MessageBoxAnswer> recordMessageBox(MessageBoxRecord box);
void recordHelpCall(HelpCall call);
void recordProgramStart(std::string commandLine);
/// Records the call; the next queued answer, if any.
std::optional<OpenFileAnswer> recordOpenFileCall(OpenFileCall call);
