#include "tests/support/printed_pages.h"

#include "tests/pclxl/xl_font_reader.h"
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/language_part.h"
#include "tests/support/pcl5e_page_painter.h"

namespace {

PrintedPages xlPages(const std::string& job) {
    PrintedPages printed;
    const XLReadResult read = readXL(xlPart(job));
    if (!read.fault.empty())
        printed.faults += "the stream does not read: " + read.fault + " at " + std::to_string(read.faultOffset) + "\n";
    printed.faults += checkNesting(read.ops);
    const XLFontTable fonts = readFontTable(read.ops);
    if (!fonts.fault.empty())
        printed.faults += "fonts: " + fonts.fault + "\n";
    XLPaintedPages painted = paintXLPages(read.ops);
    if (!painted.fault.empty())
        printed.faults += "the painter: " + painted.fault + "\n";
    for (const std::string& code : painted.bitmapDefaults)
        printed.defaults += "a bitmap font lacks the character of a Text: " + code + "\n";
    printed.pages = std::move(painted.pages);
    return printed;
}

}  // namespace

PrintedPages printedPages(const std::string& printer, const std::string& job, int dpi) {
    PrintedPages printed;
    std::string fault;
    if (printer == "Office Laser PS") {
        printed.pages = renderGreyPages(onRamDisk(postScriptOf(job)), dpi, fault);
        printed.faults = fault;
    } else if (printer == "Office Laser XL") {
        printed = xlPages(job);
    } else {
        printed.pages = paintPcl5ePages(languagePart(job, "@PJL ENTER LANGUAGE=PCL\r\n"), dpi, fault);
        if (!fault.empty())
            printed.faults = "the painter: " + fault + "\n";
    }
    return printed;
}
