#pragma once

// What a printer's GDIINFO reports for a paper and orientation, read from
// the lines `host probe` prints: where its printable area starts on the
// paper and how large it is, in device pixels.

#include "host/job_script.h"
#include "host/probe.h"

#include <optional>
#include <sstream>
#include <string>

struct PrintableArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

/// The printable area `host probe` reports for `printer` on `paper` in
/// `orientation` (as a job script names them); nothing, with the probe's
/// messages in `fault`, when it reports none.
inline std::optional<PrintableArea> probedArea(const std::string& printer, const std::string& paper,
                                               const std::string& orientation, std::string& fault) {
    std::ostringstream out, errors;
    const ProbePage page{paperNamed(paper), orientationNamed(orientation)};
    const int exitCode = probePrinter(printer, page, out, errors);
    std::istringstream lines(out.str());
    std::optional<double> x, y, width, height;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        double a = 0, b = 0;
        if (!(words >> a >> b))
            continue;
        if (first == "physical" && second == "offset")
            x = a, y = b;
        else if (first == "printable" && second == "size")
            width = a, height = b;
    }
    if (exitCode != 0 || !x || !width) {
        fault = "host probe answered " + std::to_string(exitCode) + ": " + errors.str() + out.str();
        return std::nullopt;
    }
    return PrintableArea{*x, *y, *width, *height};
}
