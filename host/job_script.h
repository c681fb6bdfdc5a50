// A print job for the host to play, written as a small script read whole
// before anything plays:
//
//   # a comment
//   document "Quarterly report"      the document's name ("" for none)
//   paper A4                         optional: Letter, Legal, Executive,
//   orientation landscape            A4, A5, B5, Com10, DL, C5, Monarch;
//   copies 2                         portrait or landscape; 1 to 999
//   page 3                           pages, each a count of equal pages
//   rect 100 100 900 400 grey 50     (1 when left out) with the drawings
//   line 0 0 1200 0 width 4          under it, in device pixels
//   abort                            optional: the application abandons
//                                    the document here
//
// `document` comes first, the settings before the first page, drawings
// after a page; nothing but comments follows `abort`. Words are separated
// by spaces or tabs; a line may end without a newline.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JobDrawing {
    enum class Kind { kRect, kLine };
    Kind kind = Kind::kRect;
    LONG x0 = 0;
    LONG y0 = 0;
    LONG x1 = 0;
    LONG y1 = 0;
    /// Grey level of a rectangle (0 black to 100 white), width of a line.
    LONG value = 0;
    /// The script line it came from.
    int line = 0;
};

struct JobPage {
    DWORD count = 1;
    std::vector<JobDrawing> drawings;
};

struct JobScript {
    std::u16string documentName;
    /// Public DEVMODE values: paper (the platform's paper code),
    /// orientation (1 portrait, 2 landscape) and copies.
    std::optional<SHORT> paper;
    std::optional<SHORT> orientation;
    std::optional<SHORT> copies;
    std::vector<JobPage> pages;
    bool abort = false;
};

/// The script, or "file:line: reason" for the first fault in it.
struct JobScriptReading {
    std::optional<JobScript> script;
    std::string error;
};

JobScriptReading readJobScript(std::string_view text, const std::string& fileName);

/// Reads the script file; a file that cannot be read is a fault at line 0.
JobScriptReading readJobScriptFile(const std::string& path);
