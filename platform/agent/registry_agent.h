// A stand-in for the printer-registry agent: a top window of class "dozaz"
// that hears the registered message "RAVUR_EVAREV_IDEZOZU" (wParam 3) and,
// at the message with lParam 1, writes its answers into the printer's data
// over the placeholders the driver left, then answers 0. Switches make it
// refuse (answer 1), leave the placeholders, or hang (never answer). One
// agent per process, as the real one is one program.
//
// Answers come as text, one value a line (blank lines and lines starting
// with '#' are skipped; a line that does not parse spoils the whole text,
// which answers nothing):
//     NAME dword NUMBER           a REG_DWORD (decimal or 0x hex)
//     NAME sz TEXT                a REG_SZ, the rest of the line, no NUL
//     NAME binary HEX HEX ...     a REG_BINARY of those bytes
#pragma once

#include "platform/user/window_messages.h"
#include "platform/win32/windows_types.h"

#include <optional>
#include <string>
#include <vector>

enum class AgentBehaviour { answer, refuse, placeholders, hang };

struct AgentAnswer {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

/// The first line of a text that does not parse: its number (from 1) and
/// why; line 0 when every line parsed.
struct AgentTextFault {
    int line = 0;
    std::string reason;
};

/// The answers a text holds, in order; none when a line does not parse
/// (`fault`, when given, names it).
std::vector<AgentAnswer> parseAgentAnswers(const std::string& text, AgentTextFault* fault = nullptr);
/// The answers of a file; nothing when it is not a file that can be read
/// (`fault` empty) or a line does not parse (`fault` "FILE:LINE: reason").
std::optional<std::vector<AgentAnswer>> readAgentAnswers(const std::string& path, std::string& fault);

/// Opens the agent's window (replacing a running agent) to answer for the
/// printer with `answers`.
HWND startRegistryAgent(const std::u16string& printerName, std::vector<AgentAnswer> answers,
                        AgentBehaviour behaviour = AgentBehaviour::answer);
/// Closes the agent's window.
void stopRegistryAgent();
/// The lParam of each message the agent heard since it started.
std::vector<LPARAM> agentMessages();
