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

/// Answers the process exit code: 0 when the job was played to its end (an
/// abandoned document included), 1 when the script, the printer or the
/// library refused it, with a message on `errors`. `render`, when given,
/// replaces the script's own `render`.
int playJob(const std::string& printer, const std::string& scriptPath, std::optional<JobRender> render,
            std::ostream& out, std::ostream& errors);
/// The same with the DEVMODE of a file (as `host properties --script`
/// writes it) in place of the one the script's setting words build; an
/// empty path builds it as above.
int playJob(const std::string& printer, const std::string& scriptPath, std::optional<JobRender> render,
            const std::string& devmodePath, std::ostream& out, std::ostream& errors);
