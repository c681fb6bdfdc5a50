/*
 * Keeps the escapes and text of one page end as a single list in call order, which the player
 * later replays into the page. Escapes are copied as raw bytes, while text is turned at once into
 * a drawing with a font file, a point size, a whole-degree angle and a baseline start. The keep
 * methods don't look at the recording flag, so the caller tests recording() first. Font files stay
 * cached from page to page, because start() empties only the list.
 */
#include "host/page_end_drawing.h"

#include "host/job_text.h"
#include "platform/win32/code_pages.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace {

/// DejaVu's ascent in ems: from the cell's top to the baseline.
constexpr double kAscent = 0.928;
constexpr LONG kBold = 700;
constexpr const char* kFallbackFamily = "DejaVu Sans";

std::u16string faceOf(const LOGFONTW& font) {
    std::u16string face;
    for (const WCHAR c : font.lfFaceName) {
        // A name that fills the array has no terminator; the loop then ends with the array.
        if (c == u'\0')
            break;
        face.push_back(c);
    }
    return face;
}

}  // namespace

void PageEndDrawing::start() {
    fItems.clear();
    fRecording = true;
}

int PageEndDrawing::keepEscape(int code, int inSize, const char* in) {
    PageEndItem item;
    item.code = static_cast<ULONG>(code);
    // With no input the bytes stay empty; the unset drawing is what marks the item as an escape at
    // replay.
    if (in && inSize > 0)
        item.input.assign(in, in + inSize);
    fItems.push_back(std::move(item));
    return 1;
}

void PageEndDrawing::keepText(LONG x, LONG y, const std::u16string& text, const LOGFONTW& font) {
    const bool bold = font.lfWeight >= kBold;
    std::string file = fontFileName(narrowText(faceOf(font), CP_UTF8), bold);
    if (file.empty())
        file = fontFileName(kFallbackFamily, bold);
    auto line = std::make_shared<JobText>();
    line->text = text;
    line->fontPath = fontDirectory() + "/" + file;
    line->fontFile = fontFile(line->fontPath);
    // Text without a readable font file is dropped silently, and the division below needs a
    // positive resolution.
    if (!line->fontFile || fDotsPerInch <= 0)
        return;
    const LONG pixels = std::abs(font.lfHeight);
    // The height counts by magnitude, whatever its sign: 100 pixels at 600 dots per inch give 100
    // * 72 / 600 = 12 points. Fractions are cut off, and the minimum is 1.
    line->points = std::max<LONG>(1, pixels * 72 / fDotsPerInch);
    line->italic = font.lfItalic != 0;
    // Tenths of a degree become 0 to 359: -900 gives -90, then 270.
    line->angle = ((font.lfEscapement / 10) % 360 + 360) % 360;
    // The text's baseline starts one ascent below the cell's corner, along
    // the turned text's downward side.
    const double radians = line->angle * std::numbers::pi / 180.0;
    const double ascent = pixels * kAscent;
    auto drawing = std::make_shared<JobDrawing>();
    drawing->kind = JobDrawing::Kind::kText;
    // For 100 pixels the ascent is 92.8: unturned text moves down 93, text at 90 degrees moves
    // right 93.
    drawing->box.x0 = x + static_cast<LONG>(std::lround(std::sin(radians) * ascent));
    drawing->box.y0 = y + static_cast<LONG>(std::lround(std::cos(radians) * ascent));
    drawing->box.x1 = drawing->box.x0;
    drawing->box.y1 = drawing->box.y0;
    drawing->text = std::move(line);
    PageEndItem item;
    item.drawing = std::move(drawing);
    fItems.push_back(std::move(item));
}

std::shared_ptr<const std::vector<BYTE>> PageEndDrawing::fontFile(const std::string& path) {
    // A failed open leaves a null entry here, so the next call for that path tries again.
    auto& kept = fFontFiles[path];
    if (!kept) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return nullptr;
        kept = std::make_shared<const std::vector<BYTE>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    }
    return kept;
}
