// `host install`: puts the driver and one printer into the stand-in
// spooler. The driver names the graphics library and the printer model's
// data file; installing again updates the driver and moves the printer to
// the given port, keeping its printer data. A data file the graphics
// library cannot enable a PDEV with is refused before anything is stored.
#pragma once

#include <iosfwd>
#include <string>

struct InstallRequest {
    std::string printer;
    std::string port;
    std::string library;
    std::string dataFile;
};

/// The printer, port, library and data file of a plain `host install`.
InstallRequest defaultInstallRequest();

/// Answers the process exit code: 0 when installed, else 1 after a message
/// on `errors`, the stored printers and drivers left as they were.
int installPrinter(const InstallRequest& request, std::ostream& out, std::ostream& errors);
