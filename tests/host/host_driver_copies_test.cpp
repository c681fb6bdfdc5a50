// Copies the driver makes itself (heavy paper, where the printer is short
// of memory to repeat a page) under each layout the sheets offer, played on
// the three printers as installed and read back as each printer reads
// them: the sheets every stage makes, and the copies each asks the printer
// for. The same job with the printer making the copies is the measure.
#include "host/install.h"

#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/sheet_count.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// What a printer makes of a job: each sheet side it prints with the
/// copies that side asks for, and the copies of the whole job that the job
/// language asks for.
struct Printout {
    std::string fault;
    std::vector<long> sheetCopies;
    long jobCopies = 1;

    /// Every side the printer puts on paper, copies counted.
    long sides() const {
        long total = 0;
        for (const long copies : sheetCopies)
            total += copies;
        return total * jobCopies;
    }
};

/// The job language's copies of the whole job (QTY), 1 when it asks none.
long pjlQuantity(std::string_view header) {
    constexpr std::string_view kQuantity = "@PJL SET QTY=";
    const size_t at = header.find(kQuantity);
    return at == std::string_view::npos ? 1 : std::strtol(header.data() + at + kQuantity.size(), nullptr, 10);
}

// A page's copies hold from the copies command before its form feed on; a
// reset brings back one.
Printout readPcl5eSheets(const Framed& job) {
    Printout printout;
    const PclReadResult read = readPcl5e(job.body);
    if (!read.ok) {
        printout.fault = "PCL 5e: " + read.error + " at " + std::to_string(read.errorAt);
        return printout;
    }
    long copies = 1;
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C)
            printout.sheetCopies.push_back(copies);
        else if (token.kind == PclToken::Kind::Escape && token.parameter == 0 && token.terminator == 'E')
            copies = 1;
        else if (token.kind == PclToken::Kind::Escape && token.parameter == '&' && token.group == 'l' &&
                 token.terminator == 'X')
            copies = static_cast<long>(token.number());
    }
    return printout;
}

Printout readXLSheets(const Framed& job) {
    Printout printout;
    const SheetCount whole = readXLJob(job);
    if (!whole.fault.empty()) {
        printout.fault = whole.fault;
        return printout;
    }
    const XLReadResult read = readXL(std::span(reinterpret_cast<const uint8_t*>(job.body.data()), job.body.size()));
    for (const XLOp& op : read.ops) {
        if (op.code != xlop::kEndPage)
            continue;
        long copies = 1;
        for (const XLAttr& attribute : op.attributes) {
            if (attribute.id == xlattr::kPageCopies && !attribute.value.elements.empty())
                copies = static_cast<long>(attribute.value.elements.front());
        }
        printout.sheetCopies.push_back(copies);
    }
    return printout;
}

// Ghostscript tells the copies of each page it ends: the page device's
// count, which the job's own settings change.
constexpr std::string_view kCopiesProbe =
    "<< /EndPage { exch pop 2 ne dup { currentpagedevice /NumCopies get dup null eq { pop 1 } if "
    "(%%[Copies: ) print =only (]%%) = flush } if } bind >> setpagedevice\n";

Printout readPostScriptSheets(const std::string& bytes) {
    Printout printout;
    if (const std::string dsc = dscFault(postScriptOf(bytes)); !dsc.empty()) {
        printout.fault = "PostScript: " + dsc;
        return printout;
    }
    const GhostscriptRun run = runGhostscript(std::string(kCopiesProbe) + postScriptOf(bytes));
    if (!run.fault().empty()) {
        printout.fault = "PostScript: " + run.fault();
        return printout;
    }
    constexpr std::string_view kMark = "%%[Copies: ";
    for (size_t at = run.output.find(kMark); at != std::string::npos; at = run.output.find(kMark, at + 1))
        printout.sheetCopies.push_back(std::strtol(run.output.c_str() + at + kMark.size(), nullptr, 10));
    return printout;
}

Printout printoutOf(std::string_view printer, const std::string& bytes) {
    const Framed parts = framed(bytes);
    Printout printout = printer.ends_with("PS") ? readPostScriptSheets(bytes)
                        : printer.find("XL") != std::string_view::npos ? readXLSheets(parts)
                                                                       : readPcl5eSheets(parts);
    printout.jobCopies = pjlQuantity(parts.header);
    return printout;
}

/// The three printers, the PCL XL one on the kernel-mode graphics library.
constexpr const char* kPrinters[] = {"Office Laser", "Office Laser XL", "Office Laser PS"};

/// A job of `pages` equal pages, two copies asked for, on plain paper (the
/// printer makes the copies) or on heavy paper (media type 17: the driver
/// makes them), with `layout`'s lines.
std::string copiesJob(const std::string& layout, int pages, bool driverCopies, int copies = 2) {
    return "document \"M\"\npaper Letter\ncopies " + std::to_string(copies) + "\nmedia " +
           (driverCopies ? "17" : "1") + "\n" + layout + "page " + std::to_string(pages) +
           "\nrect 100 100 2000 2000 grey 30\n";
}

class HostDriverCopiesUnderLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    Printout print(const std::string& script, const char* printer) {
        const PlayedJob played = playOnPrinter(fRoot.path(), script, printer);
        if (played.exitCode != 0)
            return {"the play failed: " + played.errors, {}, 1};
        return printoutOf(printer, played.bytes);
    }

    TemporaryRoot fRoot;
};

// The sheet the n-up filter closes at the document's end reached the writer
// with the document's copies still in it: each of the driver's repeats of
// it asked the printer for two more. A booklet's sides and the manual
// duplex passes lost the driver's copies on some printers, and pages placed
// two to a side of a two-sided sheet were repeated side by side, one
// copy's front on another's back. Every sheet any stage makes is repeated
// by the driver as often as the printer repeats it, and asks for one copy.
TEST_F(HostDriverCopiesUnderLayouts, EveryLayoutPrintsAsManySheetsAsWhenThePrinterMakesTheCopies) {
    const struct {
        const char* name;
        const char* lines;
    } layouts[] = {
        {"two per sheet", "nup 2\n"},
        {"four per sheet", "nup 4\n"},
        {"booklet", "booklet\n"},
        {"reversed booklet", "booklet\nreverse\n"},
        {"manual duplex, long edge", "duplex long manual\n"},
        {"manual duplex, short edge", "duplex short manual\n"},
        {"two-sided, two per sheet", "duplex long\nnup 2\n"},
        {"reversed, two per sheet", "reverse\nnup 2\n"},
        {"half size", "scale 50\n"},
    };
    for (const char* printer : kPrinters) {
        for (const auto& layout : layouts) {
            for (const int pages : {3, 5}) {
                SCOPED_TRACE(std::string(printer) + ", " + layout.name + ", " + std::to_string(pages) + " pages");
                const Printout byPrinter = print(copiesJob(layout.lines, pages, false), printer);
                const Printout byDriver = print(copiesJob(layout.lines, pages, true), printer);
                ASSERT_EQ(byPrinter.fault, "");
                ASSERT_EQ(byDriver.fault, "");
                EXPECT_EQ(byDriver.jobCopies, 1) << "the printer asked for the job's copies";
                EXPECT_EQ(byDriver.sheetCopies, std::vector<long>(byDriver.sheetCopies.size(), 1))
                    << "a sheet asks the printer for copies";
                EXPECT_EQ(byDriver.sides(), byPrinter.sides());
            }
        }
    }
}

}  // namespace
