// The texts the user-interface library tells the graphics library about a
// job as it starts, for the job-accounting lines of the job header: who
// prints, on which computer and domain, under which system, from which
// program. Each is narrow, in the ANSI code page.
#pragma once

#include <optional>
#include <string>

namespace jobstrings {

/// The name of the user the program runs as; nothing when it cannot be read.
std::optional<std::string> userName();
/// The computer's and the domain's names as the system's set-up recorded
/// them; nothing when they are not recorded.
std::optional<std::string> computerName();
std::optional<std::string> domainName();
/// "OS Info: " and the system's version, "major.minor;build;".
std::string operatingSystem();
/// "Application Info: " and the program's description, product name and
/// version from its version resource, each ended by ";".
std::string application();

}  // namespace jobstrings
