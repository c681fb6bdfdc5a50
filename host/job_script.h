// A print job for the host to play, written as a small script read whole
// before anything plays:
//
//   # a comment
//   document "Quarterly report"      the document's name ("" for none)
//   paper A4                         optional: Letter, Legal, Executive,
//   orientation landscape            A4, A5, B5, Com10, DL, C5, Monarch;
//   copies 2                         portrait or landscape; 1 to 999
//   setting 269 75                   optional: a driver setting by its
//   setting 383 "Draft"              id, a whole number of 16 bits
//                                    (-32768 to 65535) or a text in
//                                    double quotes; the id must name a
//                                    value or text setting of the printer
//   nup 4 order 1 borders            optional: pages per sheet (1 to
//                                    32767), their order (0 right then
//                                    down, 1 down then right, 2 left then
//                                    down, 3 down then left) and borders
//   scale 75                         optional: % of normal size, 1 to 1000
//   fit A5 noscale                   optional: print on another paper,
//                                    scaled to it or, with noscale,
//                                    centred at its own size
//   reverse                          optional: the pages last to first
//   media 17                         optional: the media type's code (1
//                                    plain, 17 heavy), which tells the
//                                    driver whether to make the copies;
//                                    a built-in type's code also names
//                                    the type of every page (261, 262)
//   booklet right inner              optional: a booklet, two pages a
//                                    side, folded; right binds on the
//                                    other edge, inner stacks the
//                                    innermost sheet first
//   duplex long manual               optional: both sides, turned on the
//                                    long or the short edge; manual
//                                    prints them in two passes
//   render graphics                  optional: how the driver renders the
//                                    job: vector (commands), graphics
//                                    (graphics in bands, text as
//                                    commands), all (everything in bands)
//                                    or whole (everything, one band a page)
//   page 3                           pages, each a count of equal pages
//                                    (1 when left out; 10000 pages in all
//                                    at most, copies included) with the
//                                    drawings under it,
//                                    in device pixels:
//   rect 100 100 900 400 grey 50     a filled rectangle
//   ellipse 100 500 900 900 hatch cross   a filled ellipse
//   line 0 0 1200 0 width 4 dash 3 1 a line; width 1 is the thinnest line,
//                                    dashes in 1/25 inch for it, else in
//                                    pixels
//   path                             a path of figures: moveto x y,
//   moveto 10 10                     lineto x y, curveto x1 y1 x2 y2 x3 y3,
//   lineto 200 10                    close; then draw with a fill, a stroke
//   close                            width or both, and optionally the
//   draw fill grey 20 stroke 3 rule winding join miter cap square
//   clip region 0 0 50 10 0 10 80 20 the clip of the drawings after it on
//                                    the page: none, rect x0 y0 x1 y1, or
//                                    region and its rectangles
//   paint pattern 81 42 24 18 18 24 42 81   fills the clip
//   image 100 100 600 400 "logo.png" an image (PNG, or binary PBM, PGM or
//                                    PPM; a relative name is found beside
//                                    the script) placed in the box, stretched
//                                    when the sizes differ; y1 above y0
//                                    turns it upside down
//   text 300 400 "Grüße" font "DejaVu Sans" size 12 bold italic angle 90
//                                    a line of UTF-8 text from its baseline
//                                    origin, in a DejaVu family (Sans, Serif,
//                                    Sans Mono) at 1 to 720 points; bold
//                                    takes the Bold face, italic slants it,
//                                    angle turns it counter-clockwise by
//                                    0 to 359 whole degrees
//   abort                            optional: the application abandons
//                                    the document here
//   jobinfo user "alice"             escapes, before the first page or
//   query 19                         among a page's drawings: see
//                                    host/job_escape.h
//   atend duplexpass                 an escape sent after the last page's
//                                    end, before the document ends (where
//                                    the user-interface library sends the
//                                    end of a manual-duplex first pass)
//
// A fill is grey 0..100 (black to white), hatch horizontal, vertical,
// fdiagonal, bdiagonal, cross or diagcross, or pattern and eight rows of
// an 8 x 8 one-bit image in hex. `document` comes first, the settings
// before the first page, drawings after a page; nothing but comments
// follows `abort`. Words are separated by spaces or tabs; a line may end
// without a newline. A script is UTF-8 of at most 1 MiB; a byte-order mark
// before its first line is skipped.
#pragma once

#include "host/job_image.h"
#include "host/job_escape.h"
#include "host/job_text.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What an area is filled with.
struct JobFill {
    enum class Kind { kGrey, kHatch, kPattern };
    Kind kind = Kind::kGrey;
    /// 0 black to 100 white.
    LONG grey = 0;
    /// The hatch style, horizontal 0 to diagcross 5.
    ULONG hatch = 0;
    /// The pattern's rows, top first, most significant bit leftmost.
    std::array<BYTE, 8> rows{};
};

/// One step of a path figure.
struct JobPathStep {
    enum class Kind { kMoveTo, kLineTo, kCurveTo, kClose };
    Kind kind = Kind::kMoveTo;
    /// x, y pairs: one for a move or a line, three for a curve.
    std::vector<LONG> coordinates;
};

struct JobRect {
    LONG x0 = 0;
    LONG y0 = 0;
    LONG x1 = 0;
    LONG y1 = 0;
};

struct JobDrawing {
    enum class Kind { kRect, kLine, kEllipse, kPath, kClip, kPaint, kImage, kText };
    enum class Rule { kEvenOdd, kWinding };
    enum class Join { kRound, kBevel, kMiter };
    enum class Cap { kRound, kSquare, kButt };
    enum class Clip { kNone, kRect, kRegion };

    Kind kind = Kind::kRect;
    /// The corners of a rectangle, an ellipse's box, a line's ends.
    JobRect box;
    /// A line's or a path's stroke width; 0 for a path without stroke.
    LONG width = 0;
    /// A line's dash lengths.
    std::vector<LONG> dashes;
    /// A rectangle's, an ellipse's, a paint's or a path's fill.
    std::optional<JobFill> fill;
    std::vector<JobPathStep> steps;
    Rule rule = Rule::kEvenOdd;
    Join join = Join::kRound;
    Cap cap = Cap::kRound;
    Clip clip = Clip::kNone;
    std::vector<JobRect> region;
    /// An image's file, whose pixels a page holds while it plays.
    std::shared_ptr<const JobImage> image;
    /// A text's string and font; its origin is the box's first corner.
    std::shared_ptr<const JobText> text;
    /// The script line it came from (a path's: its draw line).
    int line = 0;
};

struct JobPage {
    DWORD count = 1;
    std::vector<JobDrawing> drawings;
    /// Escapes among the drawings, each with its place.
    std::vector<JobEscape> escapes;
};

/// A driver setting the job gives by id: a 16-bit value or a text.
struct JobSetting {
    DWORD id = 0;
    std::optional<SHORT> value;
    std::optional<std::string> text;
    /// The script line it came from.
    int line = 0;
};

/// The rendering the job asks the driver for.
enum class JobRender { kVector, kGraphics, kAll, kWhole };

/// The rendering named by a script word or a `--render` value (lower case),
/// or nothing for any other word.
std::optional<JobRender> renderNamed(std::string_view name);

/// The platform's paper code of a paper a script names (in any case), or
/// nothing for a paper the scripts do not know.
std::optional<SHORT> paperNamed(std::string_view name);

/// The DEVMODE orientation (1 portrait, 2 landscape) a script names (in
/// any case), or nothing for any other word.
std::optional<SHORT> orientationNamed(std::string_view name);

struct JobScript {
    std::u16string documentName;
    /// Public DEVMODE values: paper (the platform's paper code),
    /// orientation (1 portrait, 2 landscape) and copies.
    std::optional<SHORT> paper;
    std::optional<SHORT> orientation;
    std::optional<SHORT> copies;
    /// The public two-sided value: 2 on the long edge, 3 on the short.
    std::optional<SHORT> duplex;
    std::optional<JobRender> render;
    /// The driver settings of `setting`, `nup`, `scale`, `fit`, `reverse`,
    /// `media`, `booklet` and `duplex manual`, in the script's order.
    std::vector<JobSetting> settings;
    std::vector<JobPage> pages;
    /// Escapes sent once the document has started, before its first page.
    std::vector<JobEscape> escapes;
    /// Escapes of `atend`, sent after the last page's end.
    std::vector<JobEscape> endingEscapes;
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
