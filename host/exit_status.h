// The host's exit statuses, the same for every command: a person or a
// script can tell input to mend from a printer or system that failed.
#pragma once

/// The command did what it was asked.
inline constexpr int kExitDone = 0;
/// The command was understood but could not be done: no such printer, the
/// driver or the spooler refused, a sheet script's step failed, an output
/// could not be written.
inline constexpr int kExitFailed = 1;
/// The input is at fault, and nothing was done: a command line the host
/// does not take, or a file it was given that is missing, not a regular
/// file, too long, or does not parse or load.
inline constexpr int kExitBadInput = 2;
