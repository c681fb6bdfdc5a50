// Runs PostScript through Ghostscript for the tests, as a printer would run
// the job: the PJL framing around the PostScript is taken off, and a job
// under the tagged binary protocol is un-quoted first (0x01 and a byte stand
// for that byte XOR 0x40; the Ctrl-D bytes that end a job go). A run fails
// on a non-zero exit code or on an error report in Ghostscript's output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct GhostscriptRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
    /// The pages the job reported as printed ("%%[Page: n]%%").
    int pages = 0;

    /// Empty when Ghostscript ran the job cleanly, else what went wrong.
    std::string fault() const;
};

/// The PostScript program inside `job`: from "%!PS" to the universal exit
/// that closes it (or the end), un-quoted when the header switched on the
/// tagged binary protocol, without the Ctrl-D bytes at its ends.
std::string postScriptOf(std::string_view job);

/// Runs `program` (PostScript, already taken out of any framing) with
/// `gs -q -dSAFER -dNOPAUSE -dBATCH` on `device`, plus `arguments`.
GhostscriptRun runGhostscript(std::string_view program, std::string_view device = "nullpage",
                              const std::vector<std::string>& arguments = {});

/// postScriptOf, then runGhostscript on the null device.
GhostscriptRun runJob(std::string_view job);
