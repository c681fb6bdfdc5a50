// Runs PostScript through Ghostscript for the tests, as a printer would run
// the job: the PJL framing around the PostScript is taken off, and nothing
// else, and a job under the tagged binary protocol is un-quoted first (0x01
// and a byte stand for that byte XOR 0x40; the Ctrl-D bytes that end a job
// go). A run fails on a non-zero exit code, on an error report in
// Ghostscript's output, or when the job leaves operands on the stack or the
// dictionary stack or the save level other than it found them (a probe
// after the job reports them, with the memory Ghostscript has in use then).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct GhostscriptRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
    /// The pages the job reported as printed ("%%[Page: n]%%").
    int pages = 0;
    /// After the job: operands left, dictionaries and save levels more than
    /// at its start (-1 when the probe did not run), and the bytes of
    /// virtual memory in use (vmstatus).
    long operandsLeft = -1;
    long dictionariesAdded = -1;
    long saveLevelsAdded = -1;
    long memoryUsed = -1;

    /// Empty when Ghostscript ran the job cleanly, else what went wrong.
    std::string fault() const;
};

/// The PostScript program inside `job` as the printer's interpreter gets
/// it: everything after the job language's ENTER LANGUAGE line (the whole
/// job when there is none) up to the universal exit that closes it (or the
/// end), un-quoted when it begins with the switch to the tagged binary
/// protocol, without the Ctrl-D bytes at its ends.
std::string postScriptOf(std::string_view job);

/// Runs `program` (PostScript, already taken out of any framing) with
/// `gs -q -dSAFER -dNOPAUSE -dBATCH` on `device`, plus `arguments`.
GhostscriptRun runGhostscript(std::string_view program, std::string_view device = "nullpage",
                              const std::vector<std::string>& arguments = {});

/// postScriptOf, then runGhostscript on the null device.
GhostscriptRun runJob(std::string_view job);

/// `program` with the printer's disk ("%disk0%", where forms are stored)
/// moved to Ghostscript's RAM disk ("%ram%").
std::string onRamDisk(std::string program);
