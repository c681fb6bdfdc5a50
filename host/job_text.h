// Text in job scripts: the `text` word's string and font, and the engine's
// side of it. Fonts come from the DejaVu families of fonts-dejavu-core,
// found in the directory named by PD_FONT_DIR or else in
// /usr/share/fonts/truetype/dejavu; a script names the family, and `bold`
// takes the family's Bold file.
//
// The engine realises each font once per job for every file, size, italic
// simulation and angle, with its own unique number, and destroys the
// realizations (telling the driver through DrvDestroyFont) when the job's
// fonts are released, before the PDEV is disabled.
#pragma once

#include "platform/gdi/ddi_functions.h"
#include "platform/win32/windows_types.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

/// A line of text as the script gives it.
struct JobText {
    std::u16string text;
    /// The font file's bytes, read with the script; shared by every line
    /// in the same file.
    std::shared_ptr<const std::vector<BYTE>> fontFile;
    std::string fontPath;
    LONG points = 0;
    bool italic = false;
    /// Counter-clockwise, whole degrees 0 to 359.
    LONG angle = 0;
};

/// The directory the DejaVu files are taken from.
std::string fontDirectory();
/// The file name of a family's regular or bold face; empty for a family
/// the host does not know.
std::string fontFileName(const std::string& family, bool bold);

/// The engine's realised fonts of one job.
class HostFonts {
public:
    /// Fonts at `resolution` dots per inch; `destroyFont` (null allowed) is
    /// told of each realization before it goes.
    HostFonts(LONG resolution, PFN_DrvDestroyFont destroyFont);
    ~HostFonts();
    HostFonts(const HostFonts&) = delete;
    HostFonts& operator=(const HostFonts&) = delete;

    /// The realization for the text's file, size, simulation and angle;
    /// null when the engine refuses the font.
    FONTOBJ* fontFor(const JobText& text);
    /// Destroys every realization.
    void release();

private:
    using Key = std::tuple<std::string, LONG, bool, LONG>;

    LONG fResolution;
    PFN_DrvDestroyFont fDestroyFont;
    struct Realized {
        FONTOBJ* font;
        // The engine reads the file while the font lives.
        std::shared_ptr<const std::vector<BYTE>> file;
    };

    std::map<Key, Realized> fFonts;
};
