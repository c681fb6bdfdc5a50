// `host play JOB`: plays a job script (host/job_script.h) on an installed
// printer as the engine and the spooler would: opens the printer, starts a
// spooler document, loads and enables the printer's graphics library,
// enables a PDEV with the job's DEVMODE (host/job_devmode.h), its surface, and drives the document and its pages
// through the DDI; then disables everything, ends the spooler document and
// prints the path of the job file. Each page sent is reported on the
// error stream.
#pragma once

#include "host/job_script.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/// Answers the process exit code: 0 when the job was played to its end (an
/// abandoned document included), 1 when the script, the printer or the
/// library refused it, with a message on `errors`. `render`, when given,
/// replaces the script's own `render`.
int playJob(const std::string& printer, const std::string& scriptPath, std::optional<JobRender> render,
            std::ostream& out, std::ostream& errors);
/// Where the job's DEVMODE comes from.
struct JobDevmodeSource {
    /// A file's (as `host properties --script` writes it) in place of the
    /// one the script's setting words build; empty builds that one.
    std::string path;
    /// None at all, as an application that makes its DC without one: the
    /// printer's stored settings hold, and the script's setting words are
    /// not used.
    bool none = false;
};

/// The same with the DEVMODE from `source`.
int playJob(const std::string& printer, const std::string& scriptPath, std::optional<JobRender> render,
            const JobDevmodeSource& source, std::ostream& out, std::ostream& errors);

/// The job's DEVMODE as the application hands it to CreateDC: empty when
/// the job goes without one, or after a message when it cannot be had
/// (`failure` set to the exit status). A script that sets no DEVMODE value takes the printer's
/// own; `scriptPath` names the script in messages.
std::vector<BYTE> applicationDevmode(HANDLE printer, const std::u16string& printerName, const JobScript& script,
                                     std::optional<JobRender> rendering, const std::string& scriptPath,
                                     const JobDevmodeSource& source, std::ostream& errors, int& failure);
