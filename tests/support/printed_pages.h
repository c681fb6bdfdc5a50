#pragma once

// The pages a printer prints from the whole job file it receives, as the
// public references have them: Ghostscript runs the PostScript printer's
// program, the test-side painters paint the PCL 5e and PCL XL printers'
// streams. Every judge of printed pages goes through here, so that they all
// see a job file alike.

#include "tests/support/grey_page.h"

#include <string>
#include <vector>

struct PrintedPages {
    std::vector<GreyPage> pages;
    /// What does not read or does not paint exactly, a line each; the
    /// pages may then stop short.
    std::string faults;
    /// Each Text code a PCL XL bitmap font lacks, printed as the font's
    /// default character (painted exactly, but rarely what the job meant).
    std::string defaults;
};

/// The pages of `job` as `printer` ("Office Laser", "Office Laser XL" or
/// "Office Laser PS") prints them, at `dpi` (the PCL XL painter paints at
/// the stream's own units). Ghostscript keeps the PostScript printer's
/// forms in memory.
PrintedPages printedPages(const std::string& printer, const std::string& job, int dpi);
