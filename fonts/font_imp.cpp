#include "fonts/font_imp.h"

#include "fonts/download_table.h"
#include "fonts/downloaded_font.h"
#include "fonts/text_string.h"
#include "framework/device/font_metrics.h"
#include "framework/services/os_factory.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <span>

namespace {

constexpr DWORD kFontImpVersion = 1;
constexpr DWORD kLastGeneration = 0xFFFFFFFF;

GFontMetrics* newMetricsService() {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->createFontMetrics() : nullptr;
}

/// Angles are stored as whole degrees, the fraction cut off.
LONG wholeDegrees(const GAngle& angle) {
    return realToLong(angle.degrees());
}

bool sameAngle(const GAngle& a, const GAngle& b) {
    return a.degrees() == b.degrees();
}

void saveDescription(RWvostream& out, const GFontDescriptionRecord& d) {
    out << d.yResolution << d.xResolution << d.ascent << d.internalLeading << d.externalLeading << d.italic
        << d.underline << d.strikeOut << d.weight << d.charSet << d.widthScale << d.heightScale << d.emHeight
        << d.fixedPitch << d.family << d.averageCharWidth << d.maxCharWidth << d.firstChar << d.lastChar
        << d.defaultChar << d.breakChar << d.faceName << d.vertical << d.unitsPerEm;
}

void restoreDescription(RWvistream& in, GFontDescriptionRecord& d) {
    in >> d.yResolution >> d.xResolution >> d.ascent >> d.internalLeading >> d.externalLeading >> d.italic >>
        d.underline >> d.strikeOut >> d.weight >> d.charSet >> d.widthScale >> d.heightScale >> d.emHeight >>
        d.fixedPitch >> d.family >> d.averageCharWidth >> d.maxCharWidth >> d.firstChar >> d.lastChar >>
        d.defaultChar >> d.breakChar >> d.faceName >> d.vertical >> d.unitsPerEm;
}

void saveRendering(RWvostream& out, const GFontRenderingRecord& r) {
    out << wholeDegrees(r.angle) << wholeDegrees(r.glyphAngle) << r.renderedWeight << r.renderedItalic
        << r.renderedUnderline << r.renderedStrikeOut << r.kindFlags << wholeDegrees(r.baselineAngle)
        << r.sourceCodeType << r.renderMode;
}

void restoreRendering(RWvistream& in, GFontRenderingRecord& r) {
    LONG angle = 0;
    LONG glyphAngle = 0;
    LONG baselineAngle = 0;
    in >> angle >> glyphAngle >> r.renderedWeight >> r.renderedItalic >> r.renderedUnderline >>
        r.renderedStrikeOut >> r.kindFlags >> baselineAngle >> r.sourceCodeType >> r.renderMode;
    r.angle = GAngle(real(angle));
    r.glyphAngle = GAngle(real(glyphAngle));
    r.baselineAngle = GAngle(real(baselineAngle));
}

bool sameRendering(const GFontRenderingRecord& a, const GFontRenderingRecord& b) {
    // The kind flags and the baseline angle are the use's, not the font's.
    return sameAngle(a.angle, b.angle) && sameAngle(a.glyphAngle, b.glyphAngle) &&
           a.renderedWeight == b.renderedWeight && a.renderedItalic == b.renderedItalic &&
           a.renderedUnderline == b.renderedUnderline && a.renderedStrikeOut == b.renderedStrikeOut &&
           a.sourceCodeType == b.sourceCodeType && a.renderMode == b.renderMode;
}

}  // namespace

/// The default character's width, fetched from the service on first need.
struct GFontImp::DefaultWidth {
    GFontImp& font;
    bool known = false;
    SHORT width = 0;

    bool get(SHORT& out) {
        if (!known) {
            known = font.fMetrics && font.fMetrics->widthOf(font.fPlatformFont, font.fDescription.defaultChar, width);
            if (!known)
                return false;
        }
        out = width;
        return true;
    }
};

GFontImp::GFontImp() = default;

GFontImp::GFontImp(const GFontCreationRecord& record)
    : fPlatformFont(record.platformFont),
      fFontId(GDownloadTable::nextFontId()),
      fDescription(record.description),
      fRendering(record.rendering),
      fMetrics(newMetricsService()) {}

GFontImp::GFontImp(const GFontImp& other) : MPersistent(other) {}

GFontImp::~GFontImp() {
    delete fMetrics;
    delete fDownloadedFont;
}

void GFontImp::markStored(DWORD) {
    fStoredMark = 1;
}

void GFontImp::adoptResources(GFontImp*) {}

DWORD GFontImp::raiseGeneration() {
    if (fGeneration != kLastGeneration)
        ++fGeneration;
    return fGeneration;
}

int GFontImp::measureText(const GTextString& text, GArrayHolder<SHORT>& widths) {
    if (!widths.makeOwned())
        return 0;
    DefaultWidth fallback{*this};
    for (DWORD i = 0; i < text.length(); ++i) {
        SHORT width = 0;
        if (!(fMetrics && fMetrics->widthOf(fPlatformFont, text.codeAt(i), width)) && !fallback.get(width))
            return 0;
        if (i < widths.fCount)
            widths.fData[i] = width;
    }
    return 1;
}

int GFontImp::measureRange(WORD first, WORD last, GArrayHolder<SHORT>& widths) {
    if (last < first)
        return 1;
    const DWORD count = DWORD{last} - first + 1;
    if (widths.fCount < count || !widths.fData || !widths.makeOwned())
        return 0;
    SHORT* entries = widths.fData;
    DefaultWidth fallback{*this};
    SHORT defaultWidth = 0;
    const WORD firstChar = fDescription.firstChar;
    const WORD lastChar = fDescription.lastChar;
    if ((first < firstChar || last > lastChar) && !fallback.get(defaultWidth))
        return 0;
    for (DWORD c = first; c <= last && c < firstChar; ++c)
        entries[c - first] = defaultWidth;
    for (DWORD c = std::max<DWORD>(first, DWORD{lastChar} + 1); c <= last; ++c)
        entries[c - first] = defaultWidth;
    if (last < firstChar || first > lastChar)
        return 1;
    const WORD low = std::max(first, firstChar);
    const WORD high = std::min(last, lastChar);
    std::span<SHORT> range(entries + (low - first), DWORD{high} - low + 1);
    if (fMetrics && fMetrics->widthsOfRange(fPlatformFont, low, high, range))
        return 1;
    if (!fallback.get(defaultWidth))
        return 0;
    for (DWORD c = low; c <= high; ++c) {
        SHORT width = 0;
        const bool measured = fMetrics && fMetrics->widthOf(fPlatformFont, static_cast<WORD>(c), width);
        entries[c - first] = measured ? width : defaultWidth;
    }
    return 1;
}

int GFontImp::underlineMetrics(SHORT& position, SHORT& thickness) {
    const auto cell = static_cast<SHORT>(fDescription.emHeight + fDescription.internalLeading);
    return fMetrics ? fMetrics->underlineMetrics(fPlatformFont, cell, position, thickness) : 0;
}

int GFontImp::strikeoutMetrics(SHORT& position, SHORT& thickness) {
    const auto cell = static_cast<SHORT>(fDescription.emHeight + fDescription.internalLeading);
    return fMetrics ? fMetrics->strikeoutMetrics(fPlatformFont, cell, position, thickness) : 0;
}

int GFontImp::markUsedCodes(const GTextString& text) {
    for (DWORD i = 0; i < text.length(); ++i)
        fUsedCodes.set(text.codeAt(i));
    return text.length();
}

int GFontImp::reproduceUsedGlyphs() {
    struct Pass {
        GFontImp& font;
        bool allCame = true;
    } pass{*this};
    fUsedCodes.forEach(
        [](DWORD code, void* user) {
            auto& p = *static_cast<Pass*>(user);
            if (!p.font.hasGlyph(static_cast<WORD>(code), p.font.fDescription.charSet))
                p.allCame = false;
            return 1;
        },
        &pass);
    return pass.allCame ? cachesGlyphs() : 0;
}

void GFontImp::setDownloadedFont(GDownloadedFontRef* reference) {
    if (reference == fDownloadedFont)
        return;
    delete fDownloadedFont;
    fDownloadedFont = reference;
}

GDownloadedFontRef* GFontImp::takeDownloadedFont() {
    GDownloadedFontRef* reference = fDownloadedFont;
    fDownloadedFont = nullptr;
    return reference;
}

bool GFontImp::equalContents(const MPersistent* other) const {
    const auto* font = dynamic_cast<const GFontImp*>(other);
    if (!font || !MPersistent::equalContents(other) || !(fDescription == font->fDescription) ||
        !sameRendering(fRendering, font->fRendering))
        return false;
    if (fMetrics == font->fMetrics)
        return true;
    return fMetrics && font->fMetrics && fMetrics->equalContents(font->fMetrics);
}

std::uint32_t GFontImp::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 114 + fDescription.faceName.binaryStoreSize() + rwStoreSize(fMetrics);
}

void GFontImp::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kFontImpVersion;
    saveDescription(out, fDescription);
    saveRendering(out, fRendering);
    rwWriteObject(out, fMetrics);
    out << fFontId << fGeneration;
}

// Read into locals first, so that a restore that fails leaves the body as
// it was and the metrics service it read goes back to the reader.
void GFontImp::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kFontImpVersion))
        return;
    GFontDescriptionRecord description;
    GFontRenderingRecord rendering;
    restoreDescription(in, description);
    restoreRendering(in, rendering);
    GFontMetrics* metrics = in.good() ? rwReadObjectAs<GFontMetrics>(in) : nullptr;
    DWORD fontId = 0;
    DWORD generation = 0;
    in >> fontId >> generation;
    if (in.bad()) {
        discardRestored(in, metrics);
        return;
    }
    fDescription = description;
    fRendering = rendering;
    delete fMetrics;
    fMetrics = metrics;
    fFontId = fontId;
    fGeneration = generation;
    fPlatformFont = nullptr;
}
