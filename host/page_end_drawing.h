// What the user-interface library draws on the application's DC while it
// hears a page end (its watermark): the escapes and text it sends there,
// kept in their order and drawn into the page before the engine hands the
// page to the driver, as the engine would have recorded them for the page.
// Text becomes the `text` word's drawing: the DC's font face (a family the
// host does not know is DejaVu Sans), its size, weight, slant and
// escapement; the reference point is the text cell's top-left corner.
#pragma once

#include "host/job_script.h"
#include "platform/gdi/logfont.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/// One thing drawn at a page's end: an escape or a drawing.
struct PageEndItem {
    ULONG code = 0;
    std::vector<BYTE> input;
    /// Set for text; an escape has none.
    std::shared_ptr<JobDrawing> drawing;
};

class PageEndDrawing {
public:
    /// `dotsPerInch` is the page's vertical resolution.
    explicit PageEndDrawing(LONG dotsPerInch) : fDotsPerInch(dotsPerInch) {}

    /// Keeps what is drawn from now on, forgetting the last page's.
    void start();
    void stop() { fRecording = false; }
    bool recording() const { return fRecording; }
    /// Keeps an escape; answers 1, as the driver's private escapes do.
    int keepEscape(int code, int inSize, const char* in);
    /// Keeps text drawn at `x`, `y` (the cell's top-left) in `font`.
    void keepText(LONG x, LONG y, const std::u16string& text, const LOGFONTW& font);
    const std::vector<PageEndItem>& items() const { return fItems; }

private:
    std::shared_ptr<const std::vector<BYTE>> fontFile(const std::string& path);

    LONG fDotsPerInch;
    bool fRecording = false;
    std::vector<PageEndItem> fItems;
    std::map<std::string, std::shared_ptr<const std::vector<BYTE>>> fFontFiles;
};
