// Text output on the device surface: one engine text call becomes a text
// graphic holding the opaque rectangle, the string in a font object that
// stands for the engine's font (TrueType outlines, a printer font standing
// in, or glyph bitmaps) and the underline and strike-out rectangles.
#include "winnt/device/render_device_nt.h"

#include "fonts/bitmap_font.h"
#include "fonts/sfnt_directory.h"
#include "fonts/sfnt_tag.h"
#include "fonts/resource_dictionary.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/core/counted_ptr.h"
#include "framework/services/os_factory.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_operation.h"
#include "graphics/text_graphic.h"
#include "pipeline/pdl.h"
#include "platform/gdi/code_page_conversion.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "platform/win32/code_pages.h"
#include "winnt/services/setting_values.h"
#include "winnt/fonts/font_record_nt.h"
#include "winnt/device/text_output.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#ifdef PD_KERNEL
#include "platform/win32k/engine_images.h"
#endif

namespace {

// The system's ANSI code page, as the engine tells it to a kernel-mode driver.
UINT ansiCodePage() {
#ifdef PD_KERNEL
    USHORT ansi = 0;
    EngGetCurrentCodePage(nullptr, &ansi);
    return ansi;
#else
    return GetACP();
#endif
}

// This is what textOut returns when sending the finished graphic fails. It differs from FALSE,
// which textOut returns when the font or the string cannot be handled.
constexpr BOOL kTextOutputRefused = static_cast<BOOL>(0xFFFFFFFF);
constexpr MIX kTextOutputNoMix = 0xFFFF;
constexpr WORD kCopyPenMix = 13;
constexpr WORD kOpaqueRop = 0xF0;
constexpr WORD kExtraRop = 0xFC;
// A code index says how the characters of a string are named, and it also selects the entry of the
// font record. 0 to 15 are positions in the font's character set list, 16 is Unicode, 17 is
// Unicode text that the standing-in printer font covers completely, and 18 is glyph handles.
constexpr int kTextOutputUnicodeIndex = 16;
constexpr int kCoveredUnicodeIndex = 17;
constexpr int kGlyphIndex = 18;
// The value serves twice: as the character set in a font description and as the code type of a
// string graphic.
constexpr LONG kSymbolCode = 3;
// The font's own transform is sampled with vectors this long, so that the
// rounding of the engine's integer transform costs no precision.
constexpr LONG kProbe = 5760;

// 0 means not asked yet. Two threads may both find 0 and ask, which is harmless because both store
// the same answer.
std::atomic<int> gMajorVersion{0};

// The major version is the high word of the factory's version, so 0x00040000 gives 4. Without a
// factory 5 is assumed, and that assumption is stored as well, so a factory that appears later is
// not asked.
int textOutputMajorVersion() {
    int major = gMajorVersion.load();
    if (major == 0) {
        GOSFactory* factory = GOSFactory::instance();
        major = factory ? static_cast<int>(factory->osVersion().version >> 16) : 5;
        gMajorVersion.store(major);
    }
    return major;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536. The
// 64-bit parameter lets callers add and multiply before the limit is applied.
SHORT clampShort(std::int64_t value) {
    return static_cast<SHORT>(std::clamp<std::int64_t>(value, std::numeric_limits<SHORT>::min(),
                                                       std::numeric_limits<SHORT>::max()));
}

// The engine's corners may come in either order; taking the minimum and maximum guarantees left <=
// right and top <= bottom in the result.
GRect orderedRect16(const RECTL& rect) {
    return GRect{clampShort(std::min(rect.left, rect.right)), clampShort(std::min(rect.top, rect.bottom)),
                 clampShort(std::max(rect.left, rect.right)), clampShort(std::max(rect.top, rect.bottom))};
}

// Applies the transform to one point. A missing transform or a failed call gives the zero vector,
// so lengths become 0 and textAngle reports no mirroring, instead of working with undefined
// numbers.
POINTL transformed(FONTOBJ* font, POINTL point) {
    POINTL out{};
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
    if (!xform || !XFORMOBJ_bApplyXform(xform, XF_LTOL, 1, &point, &out))
        return POINTL{};
    return out;
}

/// The length of a vector after the font's transform.
LONG transformedLength(FONTOBJ* font, LONG x, LONG y) {
    const POINTL out = transformed(font, POINTL{x, y});
    return vectorLength(out.x, out.y);
}

// The offset counts bytes from the start of the metrics. Zero, a negative value or one at or past
// cjThis gives an empty string, so callers need no null test.
const WCHAR* ifiString(const IFIMETRICS& ifi, PTRDIFF offset) {
    if (offset <= 0 || static_cast<ULONG>(offset) >= ifi.cjThis)
        return u"";
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&ifi) + offset);
}

// Converts to code page 1252. The buffer allows two bytes for each character plus one, so it is
// not empty even for empty text; a failed conversion gives an empty string.
std::string ansiOf(const WCHAR* text) {
    std::u16string wide(text);
    std::string out(wide.size() * 2 + 1, '\0');
    const int written = EngWideCharToMultiByte(1252, wide.data(), static_cast<int>(wide.size() * sizeof(WCHAR)),
                                               out.data(), static_cast<int>(out.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

// The list must lie wholly inside the metrics. The offset is compared with cjThis first, because
// the unsigned subtraction that follows would wrap for a larger offset. An empty span means there
// is no usable list.
std::span<const BYTE> charSetsOf(const IFIMETRICS& ifi) {
    if (ifi.dpCharSets <= 0 || static_cast<ULONG>(ifi.dpCharSets) > ifi.cjThis ||
        ifi.cjThis - static_cast<ULONG>(ifi.dpCharSets) < kIfiCharSets)
        return {};
    return {reinterpret_cast<const BYTE*>(&ifi) + ifi.dpCharSets, kIfiCharSets};
}

bool isSymbolFont(const IFIMETRICS& ifi) {
    return ifi.jWinCharSet == SYMBOL_CHARSET;
}

const GCapabilities* capabilitySetOf(const MPersistent* group, DWORD id) {
    const MPersistent* set = group ? group->findById(id) : nullptr;
    return set && set->isKindOf(GCapabilities::kClassNumber) ? static_cast<const GCapabilities*>(set) : nullptr;
}

bool textOutputHolds(const GCapabilities* set, DWORD bit) {
    return set && set->isSet(bit);
}

// Reads the code page from the font file's names once and keeps it in the record. While there is
// no file image nothing is marked as known, so a later call with an image still looks.
DWORD namesCodePageOf(GFontRecordNT& record) {
    if (!record.namesCodePageKnown && record.fileImage) {
        record.namesCodePage = codePageFromNames(std::span(record.fileImage, record.fileSize));
        record.namesCodePageKnown = 1;
    }
    return record.namesCodePage;
}

}  // namespace

// Gives 1 for a TrueType font with a nonzero iTTUniq, 0 for a raster font and -1 for any other,
// which textOut refuses. The TrueType test comes first, and a TrueType font whose iTTUniq is 0
// must pass the raster test to be accepted.
int GRenderDeviceNT::fontKind(FONTOBJ* font) {
    if (!font)
        return -1;
    if (font->flFontType & FO_TYPE_TRUETYPE && font->iTTUniq != 0)
        return 1;
    if (font->flFontType & FO_TYPE_RASTER)
        return 0;
    return -1;
}

// Splits the transform into an angle and two mirrorings, judged by where the vertical and
// horizontal probes land. Only a slanting vertical probe needs angleOf. A half turn sends the
// probes to (0, -5760) and (-5760, 0), so it leaves the degrees alone and sets both mirrors, which
// fontForText turns into negative scales.
GRenderDeviceNT::TextAngle GRenderDeviceNT::textAngle(FONTOBJ* font) {
    const POINTL v = transformed(font, POINTL{0, kProbe});
    const POINTL h = transformed(font, POINTL{kProbe, 0});
    TextAngle angle;
    if (v.x != 0 && v.y != 0) {
        angle.degrees = angleOf(v.x, v.y);
    } else if (v.y == 0 && v.x != 0) {
        // The vertical probe lies flat, so this is a quarter turn. Both directions are reported as
        // 90 degrees, and the signs of h.y and v.x tell them apart through the mirrors.
        angle.degrees = 90;
        angle.mirrorX = h.y > 0;
        angle.mirrorY = v.x < 0;
    } else {
        angle.mirrorX = h.x < 0;
        angle.mirrorY = v.y < 0;
    }
    return angle;
}

// Unlike textAngle this keeps the whole turn in one number and reports no mirroring; fontForText
// stores both results in the rendering record.
int GRenderDeviceNT::baselineAngle(FONTOBJ* font) {
    const POINTL v = transformed(font, POINTL{0, kProbe});
    return angleOf(v.x, v.y);
}

// Fills a description from the engine's metrics, with lengths measured after the font's transform.
// The code index affects the character set and, for glyph handles, the character range, so one
// font has a different description for each index. Without metrics the record comes back with its
// defaults.
GFontDescriptionRecord GRenderDeviceNT::describeFont(FONTOBJ* font, int codeIndex) const {
    GFontDescriptionRecord d;
    const IFIMETRICS* metrics = FONTOBJ_pifi(font);
    if (!metrics)
        return d;
    const IFIMETRICS& ifi = *metrics;
    d.yResolution = clampShort(font->sizLogResPpi.cy);
    d.xResolution = clampShort(font->sizLogResPpi.cx);
    d.ascent = clampShort(transformedLength(font, 0, ifi.fwdWinAscender));
    d.internalLeading =
        clampShort(transformedLength(font, 0, ifi.fwdWinAscender + ifi.fwdWinDescender - ifi.fwdUnitsPerEm));
    d.emHeight = clampShort(transformedLength(font, 0, ifi.fwdUnitsPerEm));
    // A face that gives no units per em has no leading to scale.
    const LONG gap = ifi.fwdMacAscender + ifi.fwdMacLineGap - ifi.fwdWinAscender - ifi.fwdWinDescender -
                     ifi.fwdMacDescender;
    // The division rounds up: a gap of 100 units at an em height of 50 and 2048 units per em is
    // (5000 + 2047) / 2048 = 3, where the exact value is 2.44. The product is formed in 64 bits to
    // avoid overflow.
    if (gap > 0 && ifi.fwdUnitsPerEm > 0)
        d.externalLeading = clampShort((std::int64_t{gap} * d.emHeight + ifi.fwdUnitsPerEm - 1) / ifi.fwdUnitsPerEm);
    d.italic = ifi.fsSelection & FM_SEL_ITALIC ? 1 : 0;
    d.underline = ifi.fsSelection & FM_SEL_UNDERSCORE ? 1 : 0;
    d.strikeOut = ifi.fsSelection & FM_SEL_STRIKEOUT ? 1 : 0;
    d.weight = ifi.usWinWeight;
    const std::string family = ansiOf(ifiString(ifi, ifi.dpwszFamilyName));
    const bool symbol = isSymbolFont(ifi);
    if (codeIndex >= 0 && codeIndex < kTextOutputUnicodeIndex) {
        const std::span<const BYTE> sets = charSetsOf(ifi);
        // The symbol character set overrides the font's list. An index past the end of the list,
        // as with an empty list, gives 0.
        d.charSet = symbol ? kSymbolCode
                           : (static_cast<size_t>(codeIndex) < sets.size() ? characterSetCode(sets[codeIndex], family)
                                                                          : 0);
    } else if (codeIndex == kTextOutputUnicodeIndex) {
        // A symbol font asked for by Unicode keeps the symbol code before major version 5 and is
        // described as 16 from version 5 on.
        d.charSet = symbol && textOutputMajorVersion() < 5 ? kSymbolCode : 16;
    } else {
        d.charSet = codeIndex == kCoveredUnicodeIndex ? 16 : 1;
    }
    d.widthScale = 1.0f;
    d.heightScale = 1.0f;
    if (fontKind(font) == 1) {
        // Both probes are halved until the transformed vectors fit 16 bits.
        LONG probe = 10000;
        POINTL w = transformed(font, POINTL{probe, 0});
        POINTL h = transformed(font, POINTL{0, probe});
        // With a transform that enlarges ten times, 10000 gives 100000 and 5000 gives 50000, both
        // too long; 2500 gives 25000 and ends the loop. Both probes must shrink together, since
        // widthScale is the ratio of their lengths.
        while (probe > 1 && std::max({std::abs(w.x), std::abs(w.y), std::abs(h.x), std::abs(h.y)}) > 0x7FFF) {
            probe /= 2;
            w = transformed(font, POINTL{probe, 0});
            h = transformed(font, POINTL{0, probe});
        }
        const LONG height = vectorLength(h.x, h.y);
        if (height != 0)
            d.widthScale = real(vectorLength(w.x, w.y)) / real(height);
    }
    d.fixedPitch = (ifi.jWinPitchAndFamily & 0x0F) == FIXED_PITCH ? 1 : 0;
    const LONG familyBits = ifi.jWinPitchAndFamily & 0xF0;
    // Family values from 0x10 to 0x50 pass unchanged; a larger one such as 0x60 becomes 0.
    d.family = familyBits >= 16 && familyBits <= 80 ? familyBits : 0;
    d.averageCharWidth = clampShort(transformedLength(font, ifi.fwdAveCharWidth, 0));
    d.maxCharWidth = clampShort(transformedLength(font, ifi.fwdMaxCharInc, 0));
    d.firstChar = ifi.wcFirstChar;
    d.lastChar = ifi.wcLastChar;
    d.defaultChar = ifi.wcDefaultChar;
    d.breakChar = ifi.wcBreakChar;
    // Glyph handles are not characters, so the range taken from the metrics is replaced by the
    // range of glyph numbers in the font file.
    if (codeIndex == kGlyphIndex && fontKind(font) == 1)
        lastGlyphRange(font, d);
    // A leading @ marks the vertical-writing variant of a face on Windows. It is cut from the face
    // name and survives only as this flag, which makes fontForText choose glyph bitmaps.
    d.vertical = family.starts_with('@') ? 1 : 0;
    d.faceName = RWCString(d.vertical ? family.substr(1) : family);
    d.unitsPerEm = ifi.fwdUnitsPerEm;
    return d;
}

// The first character becomes 0 even when the file cannot be read; the last one then keeps the
// value from the metrics.
void GRenderDeviceNT::lastGlyphRange(FONTOBJ* font, GFontDescriptionRecord& description) {
    description.firstChar = 0;
    const GFontRecordNT* record = fontRecordOf(font);
    if (!record || !record->fileImage)
        return;
    const std::optional<GSfntDirectory> directory =
        GSfntDirectory::open(std::span(record->fileImage, record->fileSize), record->directoryOffset);
    const std::span<const BYTE> maxp = directory ? directory->table(sfntTag("maxp")) : std::span<const BYTE>{};
    // The glyph count is the big-endian word at bytes 4 and 5, hence the minimum of 6 bytes. Bytes
    // 0x01 0x2C give 300 glyphs and a last character of 299. A count of 1 is a special case and
    // gives 0xFFFE.
    if (maxp.size() < 6)
        return;
    const WORD glyphs = static_cast<WORD>(maxp[4] << 8 | maxp[5]);
    description.lastChar = glyphs == 1 ? 0xFFFE : static_cast<WORD>(glyphs - 1);
}

// Asks the output writer how it would treat the described font; the result is 1 when its answer
// has the bit of value 8. If the writer is no GPdl the result is 0 and writerFlags stays as it
// was. The first code table received is kept in the font record, and substituteCovers later tests
// strings against it.
int GRenderDeviceNT::askSubstitute(const GFontDescriptionRecord& description, int mode, FONTOBJ* font,
                                   DWORD& writerFlags) {
    auto* writer = dynamic_cast<GPdl*>(pdlWriter());
    if (!writer)
        return 0;
    const bool simItalic = font->flFontType & FO_SIM_ITALIC;
    const bool simBold = font->flFontType & FO_SIM_BOLD;
    // Italic is passed on only when the engine simulates it on an upright face; a face that is
    // italic itself is already described so.
    const LONG italic = simItalic && !description.italic ? 1 : 0;
    // Simulated bold raises a weight of 400 to 700 but leaves 600 alone. This differs from the
    // rendered weight in fontForText, which adds 300 to whatever weight the face has, up to 1000.
    const WORD weight =
        static_cast<WORD>(description.weight + (simBold && description.weight <= 400 ? 300 : 0));
    const RWCString* name = nullptr;
    const RWCString* codeTable = nullptr;
    const GDeviceFontDescription* deviceFont = nullptr;
    writerFlags = writer->fontRecordTreatment(description, mode, 0, name, codeTable, italic, weight, deviceFont);
    GFontRecordNT* record = fontRecordOf(font);
    if (codeTable && record && !record->substituteTableKnown) {
        record->substituteTable = codeTableFromText(std::string_view(codeTable->data(), codeTable->length()));
        record->substituteTableKnown = 1;
    }
    return writerFlags & 8 ? 1 : 0;
}

// Tells whether the standing-in font has all characters of the string. With `full` set, the record
// must also be marked fullSubstitute. A record without a known table counts as covering, as there
// is nothing to test against, while an empty table or a string without character codes does not.
int GRenderDeviceNT::substituteCovers(STROBJ* string, FONTOBJ* font, int full) const {
    const GFontRecordNT* record = fontRecordOf(font);
    if (!record)
        return 0;
    if (full && !record->fullSubstitute)
        return 0;
    if (!record->substituteTableKnown)
        return 1;
    if (record->substituteTable.empty() || !string->pwszOrg)
        return 0;
    for (ULONG i = 0; i < string->cGlyphs; ++i)
        if (!rangeCovers(string->pwszOrg[i], record->substituteTable))
            return 0;
    return 1;
}

// Decides how the string's characters are named and returns the code index. The writer's answers
// go into the record's entries, which fontForText reads, so this must run before it. It may also
// set SO_GLYPHINDEX_TEXTOUT on the string, which textStringGraphic reads afterwards.
int GRenderDeviceNT::codeIndexForText(FONTOBJ* font, STROBJ* string) {
    GFontRecordNT* record = fontRecordOf(font);
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!record || !ifi)
        return kTextOutputUnicodeIndex;
    bool doubleByte = false;
    BYTE charSet = SYMBOL_CHARSET;
    if (!isSymbolFont(*ifi)) {
        DWORD codePage = STROBJ_dwGetCodePage(string);
        // A TrueType font whose string has no code page falls back on the font file's names. A
        // page found that way counts as double-byte whatever its number, while one given by the
        // string must be among the four listed below.
        if (codePage == 0 && fontKind(font) == 1) {
            codePage = namesCodePageOf(*record);
            doubleByte = codePage != 0;
        }
        doubleByte = doubleByte || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
        charSet = charsetForCodePage(codePage);
    }
    // The index is the position of the character set in the font's list: with a list of 0, 204,
    // 238, set 204 gives 1. A set not in the list, and 255, which is not looked up, leave the
    // Unicode index.
    int index = kTextOutputUnicodeIndex;
    const std::span<const BYTE> sets = charSetsOf(*ifi);
    if (charSet != 255)
        if (auto at = std::find(sets.begin(), sets.end(), charSet); at != sets.end())
            index = static_cast<int>(at - sets.begin());
    if (string->flAccel & SO_GLYPHINDEX_TEXTOUT)
        return kGlyphIndex;
    if (string->flAccel & SO_DO_NOT_SUBSTITUTE_DEVICE_FONT)
        return doubleByte ? index : kTextOutputUnicodeIndex;
    GFontRecordNT::Entry& entry = record->entries[index];
    // Each entry is put to the writer at most once for a font record. It is marked as asked even
    // when the font is of a kind the writer is not asked about, and then its substitute value is
    // left untouched.
    if (!entry.asked) {
        entry.asked = 1;
        if (fontKind(font) == 1 || ((ifi->flInfo & FM_INFO_TECH_TYPE1) && (ifi->flInfo & FM_INFO_DSIG))) {
            GFontDescriptionRecord description = describeFont(font, index);
            entry.substitute = static_cast<BYTE>(askSubstitute(description, 1, font, entry.writerFlags));
            GFontRecordNT::Entry& unicode = record->entries[kTextOutputUnicodeIndex];
            // The Unicode entry is asked along with the first character set, using the same
            // description with character set 16, because its answer decides whether the substitute
            // may serve the font's text as Unicode.
            if (index < kTextOutputUnicodeIndex && !unicode.asked) {
                unicode.asked = 1;
                description.charSet = 16;
                unicode.substitute = static_cast<BYTE>(askSubstitute(description, 1, font, unicode.writerFlags));
            }
            if (unicode.substitute == 1 && charSet != SYMBOL_CHARSET)
                record->fullSubstitute = 1;
        }
    }
    const int major = textOutputMajorVersion();
    // Without a substitute, double-byte text keeps its character set and other text goes as
    // Unicode. Symbol fonts keep theirs before version 5; from version 5 they switch to glyph
    // handles, and the string is flagged so that textStringGraphic takes its codes from the
    // glyphs.
    if (entry.substitute != 1) {
        if ((major < 5 && charSet == SYMBOL_CHARSET) || doubleByte)
            return index;
        if (major < 5 || charSet != SYMBOL_CHARSET)
            return kTextOutputUnicodeIndex;
        string->flAccel |= SO_GLYPHINDEX_TEXTOUT;
        return kGlyphIndex;
    }
    if (record->fullSubstitute) {
        if (substituteCovers(string, font, 1)) {
            // Entry 17 is not asked on its own. It borrows the Unicode entry's flags here because
            // fontForText looks up the writer's flags by the returned index.
            record->entries[kCoveredUnicodeIndex].writerFlags = record->entries[kTextOutputUnicodeIndex].writerFlags;
            return kCoveredUnicodeIndex;
        }
    } else if (substituteCovers(string, font, 0)) {
        return index;
    }
    if (index > 15 || doubleByte)
        return index;
    return kTextOutputUnicodeIndex;
}

// Creates the font object: either glyph bitmaps or an outline, which may stand for a printer font.
// The choice is built up in `bitmap`, and later steps may overrule earlier ones, so their order
// matters. The caller owns the result; null means missing font data or no memory.
GFont* GRenderDeviceNT::fontForText(FONTOBJ* font, int codeIndex, int bitmapWanted) {
    // The dictionary keeps the font, and the download table its body, for
    // the rest of the job.
    const GPageArena::HeapScope heap;
    const GFontRecordNT* record = fontRecordOf(font);
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!record || !ifi)
        return nullptr;
    const bool trueType = fontKind(font) == 1;
    const bool raster = fontKind(font) == 0;
    const GFontRecordNT::Entry& entry = record->entries[codeIndex];
    // Below 16 the writer's answer decides, 17 stands for a substitute by definition, and 16 and
    // 18 do not use one.
    bool substitute = codeIndex < kTextOutputUnicodeIndex ? entry.substitute == 1 : codeIndex == kCoveredUnicodeIndex;
    bool bitmap = bitmapWanted != 0;

    GFontCreationRecord creation;
    creation.platformFont = font;
    creation.description = describeFont(font, codeIndex);
    GFontDescriptionRecord& d = creation.description;
    GFontRenderingRecord& r = creation.rendering;
    const TextAngle angle = textAngle(font);
    if (angle.mirrorX)
        d.widthScale = -d.widthScale;
    if (angle.mirrorY)
        d.heightScale = -d.heightScale;
    r.angle = GAngle(real(angle.degrees));
    r.glyphAngle = r.angle;
    r.baselineAngle = GAngle(real(baselineAngle(font)));
    const bool simBold = font->flFontType & FO_SIM_BOLD;
    const bool simItalic = font->flFontType & FO_SIM_ITALIC;
    r.renderedWeight = static_cast<WORD>(std::min(1000, d.weight + (simBold ? 300 : 0)));
    r.renderedItalic = simItalic ? 1 : d.italic;
    r.italicSlant = real(simulatedItalicSlant(font));
    r.renderedUnderline = d.underline;
    r.renderedStrikeOut = d.strikeOut;
    r.kindFlags = codeIndex == kCoveredUnicodeIndex ? 2 : 1;
    r.sourceCodeType = 16;
    r.renderMode = 4;

    // A printer without the capability group is granted nothing: text it
    // might not turn, scale or simulate goes as bitmaps.
    const MPersistent* group = configuration() ? configuration()->findById(setting::capabilitiesGroup) : nullptr;
    const GCapabilities* printerSet = capabilitySetOf(group, setting::textCapabilities);
    const GCapabilities* writerSet = capabilitySetOf(group, setting::bitmapTextCapabilities);
    const bool c19 = textOutputHolds(printerSet, 19);
    const bool c20 = textOutputHolds(printerSet, 20);
    const bool c11 = textOutputHolds(printerSet, 11);
    const bool c10 = textOutputHolds(printerSet, 10);
    const bool c22 = textOutputHolds(printerSet, 22);
    bool c21 = textOutputHolds(writerSet, 21);
    // A missing capability set reads as having no bits, so once the group exists a missing writer
    // set adds 0x10000 too. Without the group the mode stays 4.
    if (group && (textOutputHolds(writerSet, 23) || !(textOutputHolds(writerSet, 8) && textOutputHolds(writerSet, 9) && textOutputHolds(writerSet, 7))))
        r.renderMode += 0x10000;

    // Without capability 20, uneven or mirrored scaling needs bitmaps, for example a width scale
    // of 0.5 beside a height scale of 1.
    if (!c20 && (d.widthScale != d.heightScale || d.widthScale < 0 || d.heightScale < 0))
        bitmap = true;
    if (substitute) {
        // The document setting can forbid the substitute. The kind flag must then return from 2 to
        // 1, since the tests below and the font objects go by the flags as well as by
        // `substitute`.
        if (substitutionMode() == 1) {
            substitute = false;
            r.kindFlags = (r.kindFlags | 1) & ~DWORD{2};
        } else {
            r.kindFlags = (r.kindFlags & ~DWORD{1}) | 2;
        }
    }
    if (entry.writerFlags & 128 || (!(r.kindFlags & 2) && c22))
        r.kindFlags |= 4;
    // Glyph numbers above 255 need bit 0 of the writer's capabilities. Here a missing set does not
    // force bitmaps, unlike the printer capabilities tested below.
    if (codeIndex == kGlyphIndex && trueType && d.lastChar > 255) {
        const GCapabilities* wide = capabilitySetOf(group, setting::writerCapabilities);
        if (wide && !wide->isSet(0))
            bitmap = true;
    }
    const bool rotated = angle.degrees != 0;
    if (!substitute) {
        if ((rotated && !c19) || (simItalic && !c11) || (simBold && !c10) || r.kindFlags & 4) {
            bitmap = true;
            const MPersistent* writer = pdlWriter();
            if (writer && writer->isKindOf(setting::postScriptWriter))
                c21 = isColourForced();
        }
        if (!c21 && rotated && (simBold || simItalic)) {
            bitmap = true;
            c21 = false;
        }
    }
    // Vertical faces go as bitmaps without exception; clearing c21 keeps the size test that
    // follows from overturning this.
    if (d.vertical) {
        bitmap = true;
        c21 = false;
    }
    // This replaces the decision made so far, even a bitmap asked for by the caller. At 600 dots
    // per inch the limits are 600 * 10 / 72 = 83 and 600 * 50 / 72 = 416: an em height up to 83
    // goes as bitmaps, and one up to 416 does so when sizeThresholdMode is 1.
    if (c21 && !substitute) {
        const SHORT small = static_cast<SHORT>(d.yResolution * 10 / 72);
        const SHORT threshold = static_cast<SHORT>(d.yResolution * 50 / 72);
        bitmap = small >= d.emHeight || (sizeThresholdMode() == 1 && threshold >= d.emHeight) ||
                 isSymbolFont(*ifi);
    }
    if (isSymbolFont(*ifi) && textOutputMajorVersion() == 4) {
        const UINT ansi = ansiCodePage();
        bitmap = bitmap || ansi == 1256 || ansi == 1255;
    }
    // Raster fonts have no outline and go as bitmaps whatever was decided above. The one exception
    // is a substitute whose writer flags contain 64. If the bitmap font cannot be allocated, the
    // outline path below is tried.
    if ((bitmap || raster) && !(substitute && entry.writerFlags & 64)) {
        if (trueType)
            r.kindFlags = (r.kindFlags | 1) & ~DWORD{2};
        if (auto* made = new (std::nothrow) GBitmapFont(creation, this))
            return made;
    }
    std::unique_ptr<GFont> outline(new (std::nothrow) GTTFont(creation, this));
    // An outline font that proves unusable is replaced by glyph bitmaps. A substitute is exempt
    // from this test.
    if (outline && !(r.kindFlags & 2) && !outline->isUsable()) {
        r.kindFlags = 1;
        return new (std::nothrow) GBitmapFont(creation, this);
    }
    return outline.release();
}

// Turns the engine's string into codes and positions for `font`. More than 0xFFFF glyphs are
// refused because the graphic takes its count as a WORD. On null the font still belongs to the
// caller; on success the graphic owns it, which is why textOut releases its pointer only
// afterwards.
GTextStringGraphic* GRenderDeviceNT::textStringGraphic(STROBJ* string, GFont* font) {
    const ULONG count = string->cGlyphs;
    if (count == 0 || count > 0xFFFF)
        return nullptr;
    std::vector<GLYPHPOS> enumerated;
    const GLYPHPOS* glyphs = string->pgp;
    if (!glyphs) {
        if (!enumerateGlyphs(string, enumerated))
            return nullptr;
        glyphs = enumerated.data();
    }
    // Codes come from the glyph handles when the string already holds glyph indexes, when the font
    // type is below 2, or when kind flag 4 is set. Otherwise the original characters are required.
    const bool glyphHandles = string->flAccel & SO_GLYPHINDEX_TEXTOUT || font->fontType() < 2 || font->kindFlags() & 4;
    const bool symbolCodes = font->charSet() == kSymbolCode;
    if (!glyphHandles && !string->pwszOrg)
        return nullptr;
    std::unique_ptr<WORD[]> codes(new (std::nothrow) WORD[count]);
    std::unique_ptr<GPoint[]> positions(new (std::nothrow) GPoint[count]);
    if (!codes || !positions)
        return nullptr;
    for (ULONG i = 0; i < count; ++i) {
        // Symbol characters usually sit in the private range at 0xF000, and the mask brings them
        // down: 0xF041 becomes 0x041. Up to version 4 the glyph handles are used instead.
        if (glyphHandles || (symbolCodes && textOutputMajorVersion() <= 4))
            codes[i] = static_cast<WORD>(glyphs[i].hg);
        else if (symbolCodes)
            codes[i] = static_cast<WORD>(string->pwszOrg[i] & 0xFFF);
        else
            codes[i] = string->pwszOrg[i];
    }
    placeGlyphs(*string, glyphs, positions.get());
    LONG codeType = 16;
    if (glyphHandles && font->kindFlags() != 2)
        codeType = 1;
    else if (symbolCodes)
        codeType = kSymbolCode;
    const LONG defaultPlacement = string->flAccel & SO_FLAG_DEFAULT_PLACEMENT ? 1 : 0;
    // The codes are owned by the graphic: a page kept for replay outlives the
    // engine's string.
    return new (std::nothrow) GTextStringGraphic(font, codes.release(), 1, codeType, positions.get(),
                                                 defaultPlacement, static_cast<WORD>(count), nullptr);
}

// Gathers the engine's batches into one array, so that placeGlyphs can index the whole string. It
// succeeds only when exactly cGlyphs entries were collected.
bool GRenderDeviceNT::enumerateGlyphs(STROBJ* string, std::vector<GLYPHPOS>& glyphs) {
    const ULONG count = string->cGlyphs;
    glyphs.reserve(count);
    STROBJ_vEnumStart(string);
    BOOL more = TRUE;
    // The comparison with TRUE is deliberate, since DDI_ERROR is nonzero too. A batch that arrives
    // together with FALSE is the last one and is still copied.
    while (more == TRUE && glyphs.size() < count) {
        ULONG batch = 0;
        GLYPHPOS* first = nullptr;
        more = STROBJ_bEnum(string, &batch, &first);
        if (more == DDI_ERROR || (batch != 0 && !first))
            return false;
        if (batch == 0 && more == TRUE)
            return false;  // an enumeration that gives nothing would never end
        for (ULONG i = 0; i < batch && glyphs.size() < count; ++i)
            glyphs.push_back(first[i]);
    }
    return glyphs.size() == count;
}

// Expects at least one glyph and room for cGlyphs positions, both ensured by textStringGraphic.
void GRenderDeviceNT::placeGlyphs(const STROBJ& string, const GLYPHPOS* glyphs, GPoint* positions) {
    const ULONG count = string.cGlyphs;
    const POINTL first = glyphs[0].ptl;
    const bool horizontal = string.flAccel & SO_HORIZONTAL;
    if (string.ulCharInc != 0) {
        // A fixed advance from the first glyph along the baseline.
        const std::int64_t step = string.flAccel & SO_REVERSED ? -std::int64_t{string.ulCharInc} : string.ulCharInc;
        // From (100, 200) with an advance of 50, horizontal text gets x = 100, 150, 200, and
        // reversed text 100, 50, 0. Only the first glyph's position is read here. The 64-bit
        // product cannot overflow before it is clamped.
        for (ULONG i = 0; i < count; ++i) {
            const std::int64_t along = step * i;
            positions[i] = GPoint{clampShort(first.x + (horizontal ? along : 0)),
                                  clampShort(first.y + (horizontal ? 0 : along))};
        }
        return;
    }
    // On a horizontal (vertical) baseline every glyph keeps the first one's y (x).
    const bool vertical = !horizontal && string.flAccel & SO_VERTICAL;
    for (ULONG i = 0; i < count; ++i) {
        const POINTL at = glyphs[i].ptl;
        positions[i] = GPoint{clampShort(vertical ? first.x : at.x), clampShort(horizontal ? first.y : at.y)};
    }
}

int GRenderDeviceNT::substitutionMode() const {
    return isPostScriptWriter() && settings::valueOr(documentSettings(), setting::deviceFontRestriction, 0) == 1;
}

// Gives 1 on a PostScript writer when the document setting is 1, or when it is 0 and the
// configuration names a double-byte code page. In fontForText this raises the bitmap limit from 10
// to 50 points.
int GRenderDeviceNT::sizeThresholdMode() const {
    const std::optional<SHORT> setting = settings::value(documentSettings(), setting::fontDownloadFormat);
    if (!isPostScriptWriter() || !setting)
        return 0;
    return *setting == 1 || (*setting == 0 && settings::valueOr(configuration(), setting::doubleByteCodePage, 0) != 0);
}

// On a PostScript writer the document setting decides if there is one, and only the value 1 means
// bitmaps; in all other cases the device's general answer applies.
int GRenderDeviceNT::isTrueTypeSentAsBitmaps() const {
    const std::optional<SHORT> setting = settings::value(documentSettings(), setting::fontDownloadFormat);
    if (isPostScriptWriter() && setting)
        return *setting == 1;
    return isTrueTypeAsBitmaps();
}

// Keeps one font in the dictionary for each realization and code index, and hands out copies that
// the caller owns. `bitmapWanted` therefore counts only when the font is first made. A font with
// iUniq 0, or a device without a dictionary, gets a new object each time.
std::unique_ptr<GFont> GRenderDeviceNT::textFont(FONTOBJ* font, int codeIndex, int bitmapWanted) {
    std::unique_ptr<GFont> made;
    GResourceDictionary* dictionary = resourceDictionary();
    if (font->iUniq != 0 && dictionary) {
        const GResourceKey key = GResourceKey{font->iUniq} * kKeysPerRealization;
        made = dictionary->copyFont(key, codeIndex);
        if (!made) {
            GFont* stored = fontForText(font, codeIndex, bitmapWanted);
            if (!stored)
                return nullptr;
            dictionary->putFont(key, stored, codeIndex);
            made = dictionary->copyFont(key, codeIndex);
        }
    } else {
        made.reset(fontForText(font, codeIndex, bitmapWanted));
    }
    // A copy may stem from a font stored during an earlier call, so it is pointed at the FONTOBJ
    // of this one.
    if (made)
        made->setPlatformFont(font);
    return made;
}

// Collects clip and brush for the string and for the underline and strike-out rectangles. Each is
// set only when one was made.
std::unique_ptr<GGraphicBundle> GRenderDeviceNT::buildTextBundle(CLIPOBJ* clip, BRUSHOBJ* foreground) {
    const GDrawingContext context = drawingContextWithoutResolution(clip);
    auto bundle = std::make_unique<GGraphicBundle>();
    if (GClip* made = makeClip(context, clip))
        bundle->setClip(made);
    if (GBrush* brush = makeTextBrush(context, foreground))
        bundle->setBrush(brush);
    if (isColourForced()) {
        const WORD copy = writerRasterOperation(kCopyPenMix);
        // The bits 0xA0 are merged into the high byte and the low byte is kept: 0x0C0D would
        // become 0xAC0D.
        bundle->setRasterOperation(rawRopAttribute(static_cast<WORD>(((copy >> 8) | 0xA0) << 8 | (copy & 0xFF))).release());
    }
    return bundle;
}

// Draws one text call. An aborted job or a call out of order reports TRUE without drawing. The
// font record has to be refreshed before codeIndexForText, whose index then selects the font,
// which in turn decides how textStringGraphic reads the string.
BOOL GRenderDeviceNT::textOut(STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                              BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL*, MIX mix) {
    if (checkCallOrder(DdiOperation::kDrawing) != 0 || isAborted())
        return TRUE;
    textOutputMajorVersion();
    const int kind = fontKind(font);
    if (kind < 0 || !string || !refreshFontRecord(font) || !FONTOBJ_pifi(font))
        return FALSE;
    const int bitmapWanted = kind == 1 ? isTrueTypeSentAsBitmaps() : 0;
    const int codeIndex = codeIndexForText(font, string);
    std::unique_ptr<GFont> textFontMade = textFont(font, codeIndex, bitmapWanted);
    if (!textFontMade)
        return FALSE;
    std::unique_ptr<GTextStringGraphic> text(textStringGraphic(string, textFontMade.get()));
    if (!text)
        return FALSE;
    textFontMade.release();  // the string graphic took it over
    std::unique_ptr<GGraphicBundle> bundle = buildTextBundle(clip, foreground);
    // The foreground mix in the low byte is kept and the background mix is replaced by 9: 0x0D0D
    // becomes 0x090D.
    bundle->setRasterOperation(writerRopAttribute(static_cast<MIX>((mix & 0xFF) | 0x900)).release());
    text->setAttributes(bundle.release());

    auto group = std::make_unique<GTextGraphic>(nullptr, 0);
    // The opaque rectangle enters the group before the string, so that it lies behind the text
    // instead of covering it.
    if (opaque) {
        std::unique_ptr<GGraphicBundle> parts =
            buildDrawingBundle(clip, opaqueBrush, nullptr, nullptr, nullptr, nullptr, kTextOutputNoMix);
        parts->setRasterOperation(rawRopAttribute(kOpaqueRop).release());
        group->add(new GRectangleGraphic(orderedRect16(*opaque), parts.release(), 0));
    }
    group->add(text.release());
    // The array has no count; it ends at a rectangle of four zeros. Joining the coordinates with
    // OR gives 0 only when all four are 0, so a rectangle that merely starts at (0, 0) is still
    // drawn. A null pointer means there are none.
    for (RECTL* rect = extra; rect && (rect->left | rect->top | rect->right | rect->bottom) != 0; ++rect) {
        std::unique_ptr<GGraphicBundle> parts = buildTextBundle(clip, foreground);
        parts->setRasterOperation(rawRopAttribute(kExtraRop).release());
        group->add(new GRectangleGraphic(orderedRect16(*rect), parts.release(), 0));
    }
    // A nonzero status is a failure. It is recorded through failWith before the engine is told.
    if (const WORD status = sendDrawingCommand(std::move(group))) {
        failWith(status);
        return kTextOutputRefused;
    }
    return TRUE;
}
