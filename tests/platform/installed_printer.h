// Installs a printer with its driver in the spooler stand-in, for tests of
// what reads and writes printers.
#pragma once

#include <string>

struct InstalledPrinter {
    std::u16string name = u"Office Laser";
    std::u16string driver = u"PD Laser";
    std::u16string dataFile = u"C:\\drivers\\pdlaser.pmd";
    std::u16string port = u"LPT1:";
};

/// Answers whether the printer and its driver were installed.
bool installPrinter(const InstalledPrinter& printer = {});
