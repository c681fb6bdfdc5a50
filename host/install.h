// `host install`: puts the driver and one printer into the stand-in
// spooler. The driver names the graphics library and the printer model's
// data file, and the user-interface library as its configuration file; installing again updates the driver and moves the printer to
// the given port, keeping its printer data. A missing file, an agent file
// that cannot be read and a data file the graphics library cannot enable a
// PDEV with are refused before anything is stored.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

struct InstallRequest {
    std::string printer;
    std::string port;
    std::string library;
    std::string dataFile;
    std::string driver = "PD Laser PCL 5e";
    /// The user-interface library, the driver's configuration file; empty
    /// for none.
    std::string ui{};
    /// The configuration-management library's settings (a text file),
    /// imported when the printer is set up; empty for none.
    std::string dmcFile{};
    /// A file of the printer-registry agent's answers: the stand-in agent
    /// answers the set-up's auto-configuration from it; empty for no agent.
    std::string agent{};
};

/// The printer, port, library, data file and driver of a plain `host
/// install`: the PCL 5e printer.
InstallRequest defaultInstallRequest();
/// The same for `host install --model MODEL`: "pcl5e" gives the PCL 5e
/// printer "Office Laser", "pclxl" the PCL XL printer "Office Laser XL",
/// "postscript" the PostScript printer "Office Laser PS", each with a driver
/// of its own name, since a driver name stands for one data file; nothing
/// for another model.
std::optional<InstallRequest> modelInstallRequest(const std::string& model);

/// Answers the process exit status (host/exit_status.h): a request at
/// fault (a name, a file, a library or data file the engine cannot use)
/// is refused as bad input, a spooler that refuses as a failure, each
/// after a message on `errors`, the stored printers and drivers left as
/// they were.
int installPrinter(const InstallRequest& request, std::ostream& out, std::ostream& errors);
