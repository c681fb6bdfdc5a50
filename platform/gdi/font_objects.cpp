#include "platform/gdi/font_objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr WORD kFamilyNameId = 1;
constexpr WORD kStyleNameId = 2;
constexpr WORD kUniqueNameId = 3;
constexpr WORD kFullNameId = 4;
constexpr WORD kEnglishUnitedStates = 0x409;
// The engine's simulated italic leans about 12 degrees.
constexpr double kItalicSlant = 0.2126;

std::atomic<ULONG> gNextUniq{1};

struct EngineXform : XFORMOBJ {
    XFORML matrix{};
};

struct PathDeleter {
    void operator()(PATHOBJ* path) const { EngDeletePath(path); }
};

/// A glyph as `FONTOBJ_cGetGlyphs` hands it out, with what `gdf` points to.
/// Made once per glyph and mode, never changed after, freed with its font
/// object: a driver that asks for the same glyph on every page gets it
/// without another trip through FreeType's hinting.
struct CachedGlyph {
    GLYPHDATA data{};
    std::unique_ptr<BYTE[]> bits;  // GLYPHBITS
    std::unique_ptr<PATHOBJ, PathDeleter> path;
};

/// The characters of one block of 256 UTF-16 units, each mapped on its
/// first request.
struct CharacterBlock {
    CharacterGlyph glyphs[256];
    bool mapped[256];
};

struct EngineFont : FONTOBJ {
    EngineFont() : FONTOBJ{} {}
    ~EngineFont() {
        // The cached paths and bits go before the face they were read from.
        bitmaps.clear();
        outlines.clear();
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::span<const BYTE> image;
    std::unique_ptr<BYTE[]> metrics;  // IFIMETRICS and its strings
    EngineXform xform;
    // What FreeType applies to each glyph it loads, in design units (y up):
    // the shape and the simulated italic for bits and advances, which come
    // out in device space; only the italic for paths, which the font's
    // transform takes to the device afterwards. Null for none.
    std::optional<FT_Matrix> deviceTransform;
    std::optional<FT_Matrix> pathTransform;
    std::atomic<ULONG> calls{0};
    std::atomic<ULONG> loads{0};
    // The face and the caches below. Entries never move once made (the
    // maps keep their nodes in place), so what was handed out stays valid
    // while other glyphs join.
    std::mutex glyphsLock;
    std::unordered_map<HGLYPH, CachedGlyph> bitmaps;
    std::unordered_map<HGLYPH, CachedGlyph> outlines;
    std::unordered_map<HGLYPH, FT_Vector> advances;  // hinted, 26.6, y up
    // Made on the first character of each block: a text page asks for the
    // same few hundred characters again on every line.
    std::unique_ptr<CharacterBlock> characters[256];
};

// Font objects and their transforms by address, so that a call given an
// object the engine did not make fails instead of reading stray memory.
std::mutex gFontsLock;
std::map<const void*, EngineFont*> gFonts;

EngineFont* fontOf(const void* object) {
    std::lock_guard guard(gFontsLock);
    auto found = gFonts.find(object);
    return found == gFonts.end() ? nullptr : found->second;
}

EngineFont* countedFontOf(FONTOBJ* pfo) {
    EngineFont* font = pfo ? fontOf(pfo) : nullptr;
    if (font)
        font->calls.fetch_add(1, std::memory_order_relaxed);
    return font;
}

/// The name record's string (platform 3, Unicode BMP), US English first.
std::u16string sfntName(FT_Face face, WORD nameId) {
    std::u16string chosen;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.platform_id != TT_PLATFORM_MICROSOFT ||
            name.encoding_id != TT_MS_ID_UNICODE_CS || name.name_id != nameId)
            continue;
        std::u16string text;
        for (FT_UInt at = 0; at + 1 < name.string_len; at += 2)
            text.push_back(static_cast<char16_t>((name.string[at] << 8) | name.string[at + 1]));
        if (chosen.empty() || name.language_id == kEnglishUnitedStates)
            chosen = text;
        if (name.language_id == kEnglishUnitedStates)
            break;
    }
    return chosen;
}

std::u16string asciiName(const char* name) {
    std::u16string text;
    for (const char* c = name; c && *c; ++c)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return text;
}

void fillFromTables(FT_Face face, IFIMETRICS& ifi) {
    ifi.fwdUnitsPerEm = static_cast<FWORD>(face->units_per_EM);
    ifi.fwdMaxCharInc = static_cast<FWORD>(face->max_advance_width);
    ifi.rclFontBox = RECTL{static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                           static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
    ifi.usWinWeight = 400;
    ifi.wcBreakChar = u' ';
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        ifi.fsSelection = os2->fsSelection;
        ifi.fsType = os2->fsType;
        ifi.usWinWeight = os2->usWeightClass;
        ifi.fwdWinAscender = static_cast<FWORD>(os2->usWinAscent);
        ifi.fwdWinDescender = static_cast<FWORD>(os2->usWinDescent);
        ifi.fwdTypoAscender = os2->sTypoAscender;
        ifi.fwdTypoDescender = os2->sTypoDescender;
        ifi.fwdTypoLineGap = os2->sTypoLineGap;
        ifi.fwdAveCharWidth = os2->xAvgCharWidth;
        ifi.fwdStrikeoutSize = os2->yStrikeoutSize;
        ifi.fwdStrikeoutPosition = os2->yStrikeoutPosition;
        ifi.wcFirstChar = os2->usFirstCharIndex;
        ifi.wcLastChar = os2->usLastCharIndex;
        if (os2->version >= 2) {
            ifi.wcDefaultChar = os2->usDefaultChar;
            ifi.wcBreakChar = os2->usBreakChar;
        }
    }
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        ifi.fwdMacAscender = hhea->Ascender;
        ifi.fwdMacDescender = hhea->Descender;
        ifi.fwdMacLineGap = hhea->Line_Gap;
    }
    ifi.flInfo = FM_INFO_TECH_TRUETYPE;
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
        ifi.fwdUnderscoreSize = post->underlineThickness;
        ifi.fwdUnderscorePosition = post->underlinePosition;
        ifi.jWinPitchAndFamily = post->isFixedPitch ? 1 : 2;
    }
}

/// The character sets of the OS/2 table's code-page ranges, in the order
/// of their bits; a face without ranges is taken for ANSI.
void fillCharSets(FT_Face face, BYTE* sets) {
    static constexpr struct {
        int bit;
        BYTE charSet;
    } kRanges[] = {{0, 0},    {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},  {6, 178}, {7, 186},
                   {16, 222}, {17, 128}, {18, 134}, {19, 129}, {20, 136}, {21, 130}, {31, SYMBOL_CHARSET}};
    std::memset(sets, DEFAULT_CHARSET, kIfiCharSets);
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const FT_ULong ranges = os2 && os2->version >= 1 ? os2->ulCodePageRange1 : 1;
    size_t used = 0;
    for (const auto& range : kRanges)
        if (ranges >> range.bit & 1 && used < kIfiCharSets)
            sets[used++] = range.charSet;
    if (used == 0)
        sets[0] = ANSI_CHARSET;
}

/// The IFIMETRICS with its four names and its character sets after it.
std::unique_ptr<BYTE[]> buildMetrics(FT_Face face, bool vertical) {
    const std::u16string prefix = vertical ? u"@" : u"";
    std::u16string family = sfntName(face, kFamilyNameId);
    if (family.empty())
        family = asciiName(face->family_name);
    const std::u16string names[4] = {prefix + family, sfntName(face, kStyleNameId),
                                     prefix + sfntName(face, kFullNameId), sfntName(face, kUniqueNameId)};
    size_t size = sizeof(IFIMETRICS) + kIfiCharSets;
    for (const std::u16string& name : names)
        size += (name.size() + 1) * sizeof(WCHAR);
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]());
    if (!block)
        return nullptr;
    auto& ifi = *reinterpret_cast<IFIMETRICS*>(block.get());
    ifi.cjThis = static_cast<ULONG>(size);
    PTRDIFF* offsets[4] = {&ifi.dpwszFamilyName, &ifi.dpwszStyleName, &ifi.dpwszFaceName, &ifi.dpwszUniqueName};
    ifi.dpCharSets = static_cast<PTRDIFF>(sizeof(IFIMETRICS));
    fillCharSets(face, block.get() + sizeof(IFIMETRICS));
    size_t at = sizeof(IFIMETRICS) + kIfiCharSets;
    for (int i = 0; i < 4; ++i) {
        *offsets[i] = static_cast<PTRDIFF>(at);
        std::memcpy(block.get() + at, names[i].c_str(), (names[i].size() + 1) * sizeof(WCHAR));
        at += (names[i].size() + 1) * sizeof(WCHAR);
    }
    fillFromTables(face, ifi);
    ifi.jWinCharSet = block[sizeof(IFIMETRICS)] == SYMBOL_CHARSET ? SYMBOL_CHARSET : ANSI_CHARSET;
    return block;
}

FT_Fixed fixed(double value) {
    return static_cast<FT_Fixed>(std::lround(value * 65536.0));
}

bool isIdentity(const XFORML& shape) {
    return shape.eM11 == 1 && shape.eM12 == 0 && shape.eM21 == 0 && shape.eM22 == 1;
}

bool openFace(EngineFont& font, const FontRealization& realization) {
    if (FT_Init_FreeType(&font.library) != 0 ||
        FT_New_Memory_Face(font.library, realization.image.data(), static_cast<FT_Long>(realization.image.size()),
                           static_cast<FT_Long>(realization.faceIndex), &font.face) != 0) {
        font.face = nullptr;
        return false;
    }
    if (!FT_IS_SFNT(font.face) || font.face->units_per_EM == 0 ||
        FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(realization.emHeight)) != 0)
        return false;
    // FreeType's outlines grow upward and the engine's device space downward:
    // the shape's off-diagonal terms change sign on the way. A simulated
    // italic slants the upright glyph before the shape turns it.
    const bool slanted = (realization.simulations & FO_SIM_ITALIC) != 0;
    const double slant = slanted ? kItalicSlant : 0.0;
    if (!isIdentity(realization.shape) || slanted) {
        const XFORML& s = realization.shape;
        font.deviceTransform = FT_Matrix{fixed(s.eM11), fixed(s.eM11 * slant - s.eM21), fixed(-s.eM12),
                                         fixed(s.eM22 - s.eM12 * slant)};
    }
    if (slanted)
        font.pathTransform = FT_Matrix{fixed(1), fixed(slant), fixed(0), fixed(1)};
    return true;
}

void fillFontObject(EngineFont& font, const FontRealization& realization) {
    const double scale = static_cast<double>(realization.emHeight) / font.face->units_per_EM;
    const XFORML& s = realization.shape;
    font.xform.matrix = XFORML{static_cast<FLOATL>(s.eM11 * scale), static_cast<FLOATL>(s.eM12 * scale),
                               static_cast<FLOATL>(s.eM21 * scale), static_cast<FLOATL>(s.eM22 * scale), 0, 0};
    font.iUniq = gNextUniq.fetch_add(1);
    font.iFace = realization.faceIndex + 1;
    font.cxMax = static_cast<ULONG>(std::lround(font.face->max_advance_width * scale));
    font.flFontType = FO_TYPE_TRUETYPE | (realization.simulations & (FO_SIM_BOLD | FO_SIM_ITALIC));
    font.iTTUniq = font.iUniq;
    font.iFile = reinterpret_cast<ULONG_PTR>(realization.image.data());
    font.sizLogResPpi = realization.resolution;
    font.pvProducer = &font;
}

FIX toFix(double value) {
    return static_cast<FIX>(std::lround(value * 16.0));
}

/// Loads a glyph into the face's slot, turned by `transform` (none when
/// empty); the caller holds the font's lock.
bool loadGlyph(EngineFont& font, HGLYPH glyph, FT_Int32 flags, const std::optional<FT_Matrix>& transform) {
    font.loads.fetch_add(1, std::memory_order_relaxed);
    FT_Matrix matrix = transform.value_or(FT_Matrix{});
    FT_Set_Transform(font.face, transform ? &matrix : nullptr, nullptr);
    return FT_Load_Glyph(font.face, glyph, flags) == 0;
}

// --- glyph bits -------------------------------------------------------------

bool loadBits(EngineFont& font, HGLYPH glyph, CachedGlyph& made) {
    if (!loadGlyph(font, glyph, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME, font.deviceTransform))
        return false;
    const FT_GlyphSlot slot = font.face->glyph;
    // A glyph without an outline (a space) has no bits at all; FreeType
    // would render it as one blank pixel.
    const bool empty = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points == 0;
    if (!empty && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    FT_Bitmap bitmap = slot->bitmap;
    if (empty)
        bitmap.width = bitmap.rows = 0;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows * bitmap.width != 0)
        return false;
    const size_t rowBytes = (bitmap.width + 7) / 8;
    const size_t size = offsetof(GLYPHBITS, aj) + rowBytes * bitmap.rows;
    made.bits.reset(new (std::nothrow) BYTE[std::max(size, sizeof(GLYPHBITS))]());
    if (!made.bits)
        return false;
    auto* bits = reinterpret_cast<GLYPHBITS*>(made.bits.get());
    bits->ptlOrigin = empty ? POINTL{0, 0} : POINTL{slot->bitmap_left, -slot->bitmap_top};
    bits->sizlBitmap = SIZEL{static_cast<LONG>(bitmap.width), static_cast<LONG>(bitmap.rows)};
    for (unsigned row = 0; row < bitmap.rows; ++row)
        std::memcpy(bits->aj + row * rowBytes, bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, rowBytes);
    made.data.gdf.pgb = bits;
    made.data.fxD = static_cast<FIX>((slot->advance.x + 2) / 4);  // 26.6 to 28.4
    made.data.rclInk = RECTL{bits->ptlOrigin.x, bits->ptlOrigin.y, bits->ptlOrigin.x + bits->sizlBitmap.cx,
                             bits->ptlOrigin.y + bits->sizlBitmap.cy};
    return true;
}

// --- glyph paths --------------------------------------------------------------

/// One contour in design units (y up) on its way into the engine path.
struct PathBuilder {
    const XFORML* matrix;  // design units (y down) to pixels
    PATHOBJ* path;
    FT_Vector start{};
    FT_Vector current{};
    bool open = false;
    bool failed = false;
    // The contour's segments are held back one at a time: FreeType closes
    // every contour with a line back to its start, which the engine's
    // closed figure leaves out.
    bool pendingLine = false;
    FT_Vector pendingTo{};

    POINTFIX device(double x, double yUp) const {
        const double y = -yUp;
        return POINTFIX{toFix(x * matrix->eM11 + y * matrix->eM21), toFix(x * matrix->eM12 + y * matrix->eM22)};
    }
    POINTFIX device(const FT_Vector& v) const { return device(static_cast<double>(v.x), static_cast<double>(v.y)); }

    void flushLine() {
        if (!pendingLine)
            return;
        POINTFIX to = device(pendingTo);
        failed |= !PATHOBJ_bPolyLineTo(path, &to, 1);
        pendingLine = false;
    }
    void closeContour() {
        if (!open)
            return;
        if (pendingLine && (pendingTo.x != start.x || pendingTo.y != start.y))
            flushLine();
        pendingLine = false;
        failed |= !PATHOBJ_bCloseFigure(path);
        open = false;
    }
    void moveTo(const FT_Vector& to) {
        closeContour();
        failed |= !PATHOBJ_bMoveTo(path, device(to));
        start = current = to;
        open = true;
    }
    void lineTo(const FT_Vector& to) {
        flushLine();
        pendingLine = true;
        pendingTo = current = to;
    }
    void cubicTo(double c1x, double c1y, double c2x, double c2y, const FT_Vector& to) {
        flushLine();
        POINTFIX points[3] = {device(c1x, c1y), device(c2x, c2y), device(to)};
        failed |= !PATHOBJ_bPolyBezierTo(path, points, 3);
        current = to;
    }
    /// A quadratic segment raised to the cubic that draws the same curve.
    void conicTo(const FT_Vector& control, const FT_Vector& to) {
        const double cx = static_cast<double>(control.x);
        const double cy = static_cast<double>(control.y);
        cubicTo(current.x + 2.0 / 3.0 * (cx - current.x), current.y + 2.0 / 3.0 * (cy - current.y),
                to.x + 2.0 / 3.0 * (cx - to.x), to.y + 2.0 / 3.0 * (cy - to.y), to);
    }
};

PathBuilder& builderOf(void* user) {
    return *static_cast<PathBuilder*>(user);
}

const FT_Outline_Funcs kPathFuncs = {
    [](const FT_Vector* to, void* user) { return builderOf(user).moveTo(*to), 0; },
    [](const FT_Vector* to, void* user) { return builderOf(user).lineTo(*to), 0; },
    [](const FT_Vector* control, const FT_Vector* to, void* user) {
        return builderOf(user).conicTo(*control, *to), 0;
    },
    [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        builderOf(user).cubicTo(static_cast<double>(c1->x), static_cast<double>(c1->y),
                                static_cast<double>(c2->x), static_cast<double>(c2->y), *to);
        return 0;
    },
    0,
    0,
};

bool loadPath(EngineFont& font, HGLYPH glyph, CachedGlyph& made) {
    if (!loadGlyph(font, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP, font.pathTransform) ||
        font.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    made.path.reset(EngCreatePath());
    if (!made.path)
        return false;
    PathBuilder builder{&font.xform.matrix, made.path.get()};
    if (FT_Outline_Decompose(&font.face->glyph->outline, &kPathFuncs, &builder) != 0)
        return false;
    builder.closeContour();
    if (builder.failed)
        return false;
    made.data.gdf.ppo = made.path.get();
    made.data.fxD = toFix(font.face->glyph->metrics.horiAdvance * static_cast<double>(font.xform.matrix.eM11));
    return true;
}

/// The glyph from the mode's cache, loaded on its first request; null when
/// FreeType cannot give it. The caller holds the font's lock.
GLYPHDATA* cachedGlyph(EngineFont& font, ULONG mode, HGLYPH glyph) {
    const bool bitmap = mode == FO_GLYPHBITS;
    if (!bitmap && mode != FO_PATHOBJ)
        return nullptr;
    auto& cache = bitmap ? font.bitmaps : font.outlines;
    auto found = cache.find(glyph);
    if (found == cache.end()) {
        CachedGlyph made;
        made.data.hg = glyph;
        if (!(bitmap ? loadBits(font, glyph, made) : loadPath(font, glyph, made)))
            return nullptr;
        found = cache.emplace(glyph, std::move(made)).first;
    }
    // A path handed out again is enumerated from its start, as a new one is.
    if (found->second.path)
        PATHOBJ_vEnumStart(found->second.path.get());
    return &found->second.data;
}

/// The glyph's hinted advance, loaded on its first request; null when
/// FreeType cannot load the glyph. The caller holds the font's lock.
const FT_Vector* glyphAdvance(EngineFont& font, HGLYPH glyph) {
    auto found = font.advances.find(glyph);
    if (found == font.advances.end()) {
        if (!loadGlyph(font, glyph, FT_LOAD_TARGET_MONO, font.deviceTransform))
            return nullptr;
        found = font.advances.emplace(glyph, font.face->glyph->advance).first;
    }
    return &found->second;
}

/// The character's glyph and advance from the font's character map, mapped
/// on its first request; null when its glyph cannot be loaded. The caller
/// holds the font's lock.
const CharacterGlyph* mappedCharacter(EngineFont& font, char16_t character) {
    std::unique_ptr<CharacterBlock>& block = font.characters[character >> 8];
    if (!block)
        block.reset(new (std::nothrow) CharacterBlock{});
    if (!block)
        return nullptr;
    const size_t at = character & 0xFF;
    if (!block->mapped[at]) {
        const HGLYPH glyph = FT_Get_Char_Index(font.face, character);
        const FT_Vector* step = glyphAdvance(font, glyph);
        if (!step)
            return nullptr;
        block->glyphs[at] = CharacterGlyph{glyph, POINTL{static_cast<LONG>(step->x), static_cast<LONG>(-step->y)}};
        block->mapped[at] = true;
    }
    return &block->glyphs[at];
}

}  // namespace

FONTOBJ* realizeFontObject(const FontRealization& realization) {
    if (realization.emHeight <= 0 || realization.image.empty())
        return nullptr;
    auto font = std::unique_ptr<EngineFont>(new (std::nothrow) EngineFont);
    if (!font || !openFace(*font, realization))
        return nullptr;
    font->image = realization.image;
    font->metrics = buildMetrics(font->face, realization.vertical);
    if (!font->metrics)
        return nullptr;
    fillFontObject(*font, realization);
    std::lock_guard guard(gFontsLock);
    gFonts[font.get()] = font.get();
    gFonts[&font->xform] = font.get();
    return font.release();
}

void deleteFontObject(FONTOBJ* pfo) {
    EngineFont* font = pfo ? fontOf(pfo) : nullptr;
    if (!font)
        return;
    {
        std::lock_guard guard(gFontsLock);
        gFonts.erase(font);
        gFonts.erase(&font->xform);
    }
    delete font;
}

BOOL characterGlyphs(FONTOBJ* pfo, std::u16string_view characters, std::span<CharacterGlyph> glyphs) {
    EngineFont* font = pfo ? fontOf(pfo) : nullptr;
    if (!font || glyphs.size() < characters.size())
        return FALSE;
    std::lock_guard guard(font->glyphsLock);
    for (size_t i = 0; i < characters.size(); ++i) {
        const char16_t character = characters[i];
        const CharacterBlock* block = font->characters[character >> 8].get();
        if (block && block->mapped[character & 0xFF]) {
            glyphs[i] = block->glyphs[character & 0xFF];
            continue;
        }
        const CharacterGlyph* mapped = mappedCharacter(*font, character);
        if (!mapped)
            return FALSE;
        glyphs[i] = *mapped;
    }
    return TRUE;
}

FLOATL simulatedItalicSlant(FONTOBJ* pfo) {
    EngineFont* font = pfo ? fontOf(pfo) : nullptr;
    return font && (font->flFontType & FO_SIM_ITALIC) ? static_cast<FLOATL>(kItalicSlant) : 0;
}

ULONG fontObjectCalls(const FONTOBJ* pfo) {
    EngineFont* font = pfo ? fontOf(pfo) : nullptr;
    return font ? font->calls.load() : 0;
}

ULONG fontObjectGlyphLoads(const FONTOBJ* pfo) {
    EngineFont* font = pfo ? fontOf(pfo) : nullptr;
    return font ? font->loads.load() : 0;
}

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
    EngineFont* font = countedFontOf(pfo);
    return font ? reinterpret_cast<IFIMETRICS*>(font->metrics.get()) : nullptr;
}

void* FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
    EngineFont* font = countedFontOf(pfo);
    if (pcjFile)
        *pcjFile = font ? static_cast<ULONG>(font->image.size()) : 0;
    return font ? const_cast<BYTE*>(font->image.data()) : nullptr;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
    EngineFont* font = countedFontOf(pfo);
    return font ? &font->xform : nullptr;
}

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, void** ppvGlyph) {
    EngineFont* font = countedFontOf(pfo);
    if (ppvGlyph)
        *ppvGlyph = nullptr;
    if (!font || cGlyph != 1 || !phg || !ppvGlyph || *phg >= static_cast<HGLYPH>(font->face->num_glyphs))
        return 0;
    std::lock_guard guard(font->glyphsLock);
    GLYPHDATA* glyph = cachedGlyph(*font, iMode, *phg);
    if (!glyph)
        return 0;
    *ppvGlyph = glyph;
    return 1;
}

ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
    EngineFont* font = pxo ? fontOf(pxo) : nullptr;
    if (!font || !pxform)
        return GX_GENERAL;
    *pxform = font->xform.matrix;
    return pxform->eM12 == 0 && pxform->eM21 == 0 ? GX_SCALE : GX_GENERAL;
}

BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, void* pvIn, void* pvOut) {
    EngineFont* font = pxo ? fontOf(pxo) : nullptr;
    if (!font || (iMode != XF_LTOL && iMode != XF_INV_LTOL) || (cPoints > 0 && (!pvIn || !pvOut)))
        return FALSE;
    const XFORML& m = font->xform.matrix;
    double a = m.eM11, b = m.eM12, c = m.eM21, d = m.eM22;
    if (iMode == XF_INV_LTOL) {
        const double determinant = a * d - b * c;
        if (determinant == 0)
            return FALSE;
        const double inverse[4] = {d / determinant, -b / determinant, -c / determinant, a / determinant};
        a = inverse[0], b = inverse[1], c = inverse[2], d = inverse[3];
    }
    const auto* in = static_cast<const POINTL*>(pvIn);
    auto* out = static_cast<POINTL*>(pvOut);
    constexpr double kLow = std::numeric_limits<LONG>::min();
    constexpr double kHigh = std::numeric_limits<LONG>::max();
    for (ULONG i = 0; i < cPoints; ++i) {
        const double x = std::round(in[i].x * a + in[i].y * c);
        const double y = std::round(in[i].x * b + in[i].y * d);
        if (!(x >= kLow && x <= kHigh && y >= kLow && y <= kHigh))
            return FALSE;
        out[i] = POINTL{static_cast<LONG>(x), static_cast<LONG>(y)};
    }
    return TRUE;
}
