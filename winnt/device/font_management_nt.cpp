// The font-management escapes' side of text output: the font object that
// stands for an engine font by itself (its Unicode form), the face name a
// document refers to it by, and its download ahead of the text.
#include "winnt/device/render_device_nt.h"

#include "fonts/bitmap_font.h"
#include "fonts/download_face.h"
#include "fonts/resource_dictionary.h"
#include "fonts/tt_font.h"
#include "framework/device/device_font_description.h"
#include "pipeline/pdl.h"
#include "platform/gdi/font_objects.h"
#include "winnt/fonts/font_record_nt.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

// The code index managementFont files its fonts under in the dictionary and copies them back by.
constexpr int kUnicodeIndex = 16;

}  // namespace

// Fills a creation record from the engine font and makes an outline or a bitmap font of it. The
// caller owns the result, which is null when memory runs out: managementFont either puts it in the
// dictionary or keeps it for one call.
GFont* GRenderDeviceNT::fontForManagement(FONTOBJ* font, int codeIndex, int forceBitmap) {
    // The dictionary keeps the font, and the download table its body, for
    // the rest of the job.
    const GPageArena::HeapScope heap;
    GFontCreationRecord creation;
    creation.platformFont = font;
    creation.description = describeFont(font, codeIndex);
    GFontRenderingRecord& r = creation.rendering;
    const TextAngle angle = textAngle(font);
    // A mirrored axis goes into the record as a scale of opposite sign, apart from the rotation
    // set below.
    if (angle.mirrorX)
        creation.description.widthScale = -creation.description.widthScale;
    if (angle.mirrorY)
        creation.description.heightScale = -creation.description.heightScale;
    r.angle = GAngle(real(angle.degrees));
    r.glyphAngle = r.angle;
    r.baselineAngle = GAngle(real(baselineAngle(font)));
    const GFontDescriptionRecord& d = creation.description;
    // Simulated bold adds 300, held to 1000: a weight of 400 becomes 700, and 800 becomes 1000
    // rather than 1100.
    r.renderedWeight = static_cast<WORD>(std::min(1000, d.weight + (font->flFontType & FO_SIM_BOLD ? 300 : 0)));
    r.renderedItalic = font->flFontType & FO_SIM_ITALIC ? 1 : d.italic;
    r.renderedUnderline = d.underline;
    r.renderedStrikeOut = d.strikeOut;
    r.kindFlags = GFontRenderingRecord::kSendOwnData;
    r.sourceCodeType = 16;
    r.renderMode = 4;
    if (forceBitmap || fontKind(font) == 0)
        return new (std::nothrow) GBitmapFont(creation, this);
    std::unique_ptr<GFont> outline(new (std::nothrow) GTTFont(creation, this));
    // Only an outline font that was made but is unusable gives way to a bitmap font; when the
    // outline font could not be allocated, the answer is null.
    if (outline && !outline->isUsable())
        return new (std::nothrow) GBitmapFont(creation, this);
    return outline.release();
}

// Answers a font the caller owns, or null. `standIn` is null unless the writer names a device font
// to use instead, and `wasRaster` is written only when a font is answered.
std::unique_ptr<GFont> GRenderDeviceNT::managementFont(FONTOBJ* font, int* wasRaster,
                                                       const GDeviceFontDescription*& standIn) {
    standIn = nullptr;
    const int kind = fontKind(font);
    if (kind < 0 || !refreshFontRecord(font) || !FONTOBJ_pifi(font))
        return nullptr;
    std::unique_ptr<GFont> made;
    GResourceDictionary* dictionary = resourceDictionary();
    // Without a unique number there is no key to file the font under, so it is made for this call
    // alone.
    if (font->iUniq != 0 && dictionary) {
        // The number is widened before it is multiplied: 0x08000000 times 32 is 2^32, which would
        // wrap to 0 in 32 bits and share a key with other realizations.
        const GResourceKey key = GResourceKey{font->iUniq} * kKeysPerRealization;
        made = dictionary->copyFont(key, kUnicodeIndex);
        if (!made) {
            GFont* stored = fontForManagement(font, kUnicodeIndex, 0);
            if (!stored)
                return nullptr;
            dictionary->putFont(key, stored, kUnicodeIndex);
            made = dictionary->copyFont(key, kUnicodeIndex);
            // The copy shares the stored font's body, which keeps the number.
            if (made && made->fontNumber() == 0) {
                // Numbered only while the number is 0, so later copies of the same stored font
                // give the same face name. Reading the next number does not use it up; the raise
                // after it does.
                made->setFontNumber(static_cast<SHORT>(dictionary->nextFontNumber()));
                dictionary->raiseFontNumber();
            }
            // Zero stands for not yet downloaded, which downloadFace tests. It is set only for a
            // font just stored, so one found in the dictionary keeps its value.
            if (made)
                made->setWriterValue(0);
        }
    } else {
        made.reset(fontForManagement(font, kUnicodeIndex, 0));
    }
    if (!made)
        return nullptr;
    // A copy from the dictionary may stem from an earlier call, so it is pointed at this call's
    // engine font.
    made->setPlatformFont(font);
    if (auto* writer = dynamic_cast<GPdl*>(pdlWriter())) {
        const GFontDescriptionRecord& d = made->metrics();
        const LONG italic = font->flFontType & FO_SIM_ITALIC && !d.italic ? 1 : 0;
        // The writer is asked for extra weight only where the font has none of its own: 400
        // becomes 700 under simulated bold, while 700 stays. Italic above follows the same rule.
        const WORD weight = static_cast<WORD>(d.weight + (font->flFontType & FO_SIM_BOLD && d.weight <= 400 ? 300 : 0));
        const RWCString* name = nullptr;
        const RWCString* codeTable = nullptr;
        writer->fontRecordTreatment(d, 1, 0, name, codeTable, italic, weight, standIn);
    }
    if (wasRaster)
        *wasRaster = kind == 0;
    return made;
}

int GRenderDeviceNT::getFaceName(FONTOBJ* font, ULONG outSize, char* out) {
    if (!out || outSize == 0)
        return 1;
    const GDeviceFontDescription* standIn = nullptr;
    const std::unique_ptr<GFont> made = managementFont(font, nullptr, standIn);
    std::string name;
    if (standIn) {
        name = standIn->selectionString().data();
    } else if (made) {
        char number[16];
        // At least three digits: font 7 gives "F007000", font 1234 gives "F1234000".
        std::snprintf(number, sizeof number, "F%03d000", made->fontNumber());
        name = number;
    }
    // One byte is kept for the terminator: with outSize 4, "F007000" is cut to "F00".
    const size_t length = std::min<size_t>(name.size(), outSize - 1);
    std::copy_n(name.data(), length, out);
    out[length] = '\0';
    return 1;
}

int GRenderDeviceNT::downloadFace(FONTOBJ* font, int, int) {
    const GDeviceFontDescription* standIn = nullptr;
    std::unique_ptr<GFont> made = managementFont(font, nullptr, standIn);
    // Nothing is sent for a font the device stands in for, or for one already marked as sent.
    if (!made || standIn || made->writerValue() != 0)
        return 1;
    made->setWriterValue(1);
    // Read before the send, because made.release() leaves `made` empty and the order in which
    // arguments are evaluated is not fixed.
    const LONG codeType = made->charSet();
    if (const WORD status = sendDrawingCommand(std::make_unique<GDownloadFace>(made.release(), codeType)))
        failWith(status);
    return 1;
}
