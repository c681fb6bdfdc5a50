// `host render JOB DIR`: draws each page of a job script with the graphics
// engine alone, no driver loaded: an engine bitmap the size of the paper at
// the resolution (the script's paper and orientation, Letter portrait when
// it names none, or the size given), each drawing made with the engine call
// that corresponds to the driver call `host play` makes. Page N goes into
// DIR (made when missing) as page-N.pbm (1 bit a pixel) or page-N.pgm (8
// bits, grey): the reference picture that a printed page is compared with.
#pragma once

#include "platform/gdi/surface_object.h"
#include "platform/win32/windows_types.h"

#include <iosfwd>
#include <optional>
#include <string>

struct RenderRequest {
    std::string scriptPath;
    std::string directory;
    LONG resolution = 600;  ///< dots per inch, both ways
    int depth = 1;          ///< 1 or 8 bits a pixel
    /// The page's width and height in pixels, in place of the paper's.
    std::optional<std::pair<LONG, LONG>> size;
};

/// The page's size in pixels for a platform paper code (0: Letter) and
/// orientation (2: landscape) at `resolution`; nullopt for an unknown code.
std::optional<std::pair<LONG, LONG>> paperPixels(SHORT paper, SHORT orientation, LONG resolution);

struct JobPage;
class HostFonts;

/// Draws the page's drawings on `surface` (an engine bitmap, borrowed) with
/// the engine's calls, text in `fonts`; each drawing the engine answers
/// FALSE for is named on `errors` as from `scriptPath`.
void drawPageWithEngine(const JobPage& page, SURFOBJ* surface, HostFonts& fonts, const std::string& scriptPath,
                        std::ostream& errors);

/// Answers the process exit code: 0 when every page was drawn and written,
/// 1 when the script, a bitmap or a file could not be made, with a message
/// on `errors`. Each file written is named on `out`.
int renderJob(const RenderRequest& request, std::ostream& out, std::ostream& errors);
