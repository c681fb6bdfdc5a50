#pragma once
// Seeded job scripts that between them use every drawing word of the host's
// job scripts, application data among the drawings (PostScript, bytes
// passed through, raw PCL XL, forms defined, placed and removed), much of
// it changing the printer's state and leaving it so, pens and brushes that
// change between calls and that stay, several pages, every page filter and
// layout the scripts can ask for, both orientations and several papers:
// the input of the output-identity check
// (scripts/compare_outputs.sh) and of the output digests in the host tests.
// Job N is the same text on every run, compiler and library.

#include <string>

namespace pages {

struct GeneratedJob {
    /// The script's file name, "gen-007-booklet.job": its number and layout.
    std::string name;
    /// The script; its images ("photo.png", "logo.pbm", the host's shipped
    /// ones) are found beside it.
    std::string text;
    /// The job is meant to print with a watermark, which only a DEVMODE the
    /// document sheet saves can choose (`host play --devmode`); the script
    /// then sets no DEVMODE value of its own.
    bool watermark = false;
};

/// How many layouts the jobs go through: jobs N and N + kGeneratedLayouts
/// share one.
inline constexpr int kGeneratedLayouts = 32;

/// Job script number `index` (0 and up).
GeneratedJob generatedJob(int index);

}  // namespace pages
