#pragma once

// How each printer reads a played job: the job language's frame around the
// printer language, what is wrong with the stream and how many sheets it
// prints, read by the test-side readers (Ghostscript for PostScript).

#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/support/dsc_checker.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/pcl5e_reader.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::string_view kUniversalExit = "\x1B%-12345X";

/// How a printer reads a played job: what is wrong with its stream (empty
/// when nothing is) and how many sheets it prints.
struct SheetCount {
    std::string fault;
    int sheets = 0;
};

/// The job language's framing around the printer language: the header up
/// to its language switch, the footer from the closing universal exit on.
struct Framed {
    std::string_view header, body, footer;
};

inline Framed framed(std::string_view bytes) {
    const size_t enter = bytes.find("@PJL ENTER LANGUAGE=");
    const size_t bodyStart = enter == std::string_view::npos ? enter : bytes.find("\r\n", enter);
    const size_t footer = bytes.rfind(std::string(kUniversalExit) + "@PJL EOJ");
    if (bodyStart == std::string_view::npos || footer == std::string_view::npos || footer < bodyStart)
        return {};
    return {bytes.substr(0, bodyStart + 2), bytes.substr(bodyStart + 2, footer - bodyStart - 2), bytes.substr(footer)};
}

inline SheetCount readPcl5eJob(const Framed& job) {
    const PclReadResult read = readPcl5e(job.body);
    if (!read.ok)
        return {"PCL 5e: " + read.error + " at " + std::to_string(read.errorAt)};
    const auto sheets = std::count_if(read.tokens.begin(), read.tokens.end(), [](const PclToken& token) {
        return token.kind == PclToken::Kind::Byte && token.byte == 0x0C;
    });
    return {"", static_cast<int>(sheets)};
}

inline SheetCount readXLJob(const Framed& job) {
    const XLReadResult read = readXL(std::span(reinterpret_cast<const uint8_t*>(job.body.data()), job.body.size()));
    if (!read.fault.empty())
        return {"PCL XL: " + read.fault + " at " + std::to_string(read.faultOffset)};
    if (const std::string nesting = checkNesting(read.ops); !nesting.empty())
        return {"PCL XL: " + nesting};
    if (read.ops.empty() || read.ops.back().code != xlop::kEndSession)
        return {"PCL XL: the session is not closed"};
    const auto sheets =
        std::count_if(read.ops.begin(), read.ops.end(), [](const XLOp& op) { return op.code == xlop::kEndPage; });
    return {"", static_cast<int>(sheets)};
}

inline SheetCount readPostScriptJob(const std::string& bytes) {
    if (const std::string dsc = dscFault(postScriptOf(bytes)); !dsc.empty())
        return {"PostScript: " + dsc};
    const GhostscriptRun run = runJob(bytes);
    if (!run.fault().empty())
        return {"PostScript: " + run.fault()};
    return {"", run.pages};
}

/// The job `bytes` as the printer named `printer` reads it: its name tells
/// the language ("Office Laser PS", "Office Laser XL", "Office Laser XL
/// User", else PCL 5e).
inline SheetCount sheetCount(std::string_view printer, const std::string& bytes) {
    if (printer.ends_with("PS"))
        return readPostScriptJob(bytes);
    const Framed parts = framed(bytes);
    return printer.find("XL") != std::string_view::npos ? readXLJob(parts) : readPcl5eJob(parts);
}
