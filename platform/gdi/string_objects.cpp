#include "platform/gdi/string_objects.h"

#include "platform/gdi/font_objects.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <new>
#include <vector>

namespace {

struct EngineString : STROBJ {
    EngineString() : STROBJ{} {}

    std::vector<GLYPHPOS> positions;
    std::u16string text;
    ULONG batch = 8;
    ULONG next = 0;
    DWORD codePage = 0;
    bool failEnumeration = false;
};

// String objects by address, so that a call given an object the engine did
// not make fails instead of reading stray memory.
std::mutex gStringsLock;
std::map<const void*, std::unique_ptr<EngineString>> gStrings;

EngineString* stringOf(const STROBJ* pstro) {
    std::lock_guard guard(gStringsLock);
    auto found = gStrings.find(pstro);
    return found == gStrings.end() ? nullptr : found->second.get();
}

LONG roundedPixels(std::int64_t units) {
    return static_cast<LONG>(units >= 0 ? (units + 32) / 64 : -((-units + 32) / 64));
}

// The box is the string's background turned with it: the advances along
// the baseline, the font's widest advance above it and a quarter of that
// below, and the box on the page holds that turned rectangle whole.
RECTL backgroundBox(POINTL origin, std::int64_t advanceX, std::int64_t advanceY, LONG ascent) {
    const double length = std::hypot(static_cast<double>(advanceX), static_cast<double>(advanceY));
    // Along the baseline, and towards the glyphs' tops (y grows down).
    const double alongX = length > 0 ? advanceX / length : 1, alongY = length > 0 ? advanceY / length : 0;
    const double upX = alongY, upY = -alongX;
    const double endX = origin.x + roundedPixels(advanceX), endY = origin.y + roundedPixels(advanceY);
    const double descent = ascent / 4;
    double left = origin.x, top = origin.y, right = origin.x, bottom = origin.y;
    for (const auto& [baseX, baseY] : {std::pair<double, double>{origin.x, origin.y}, {endX, endY}}) {
        for (const double reach : {double(ascent), -descent}) {
            left = std::min(left, baseX + upX * reach);
            right = std::max(right, baseX + upX * reach);
            top = std::min(top, baseY + upY * reach);
            bottom = std::max(bottom, baseY + upY * reach);
        }
    }
    return RECTL{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                 static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
}

/// Places every glyph; false when the font object is not the engine's.
bool layOut(EngineString& string, FONTOBJ* pfo, const StringRealization& realization) {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::vector<CharacterGlyph> glyphs(string.text.size());
    if (!characterGlyphs(pfo, string.text, glyphs))
        return false;
    string.positions.reserve(glyphs.size());
    for (const CharacterGlyph& glyph : glyphs) {
        GLYPHPOS position{};
        position.hg = glyph.glyph;
        position.ptl = POINTL{realization.origin.x + roundedPixels(x), realization.origin.y + roundedPixels(y)};
        string.positions.push_back(position);
        x += glyph.advance.x;
        y += glyph.advance.y;
    }
    string.rclBkGround = backgroundBox(realization.origin, x, y, static_cast<LONG>(pfo->cxMax));
    return true;
}

}  // namespace

STROBJ* realizeStringObject(FONTOBJ* pfo, const StringRealization& realization) {
    auto string = std::unique_ptr<EngineString>(new (std::nothrow) EngineString);
    if (!string)
        return nullptr;
    string->text = realization.text;
    string->batch = std::max<ULONG>(realization.batch, 1);
    string->codePage = realization.codePage;
    string->failEnumeration = realization.failEnumeration;
    if (!layOut(*string, pfo, realization))
        return nullptr;
    string->cGlyphs = static_cast<ULONG>(string->positions.size());
    string->flAccel = realization.accel;
    string->pgp = realization.positionsGiven && !string->positions.empty() ? string->positions.data() : nullptr;
    string->pwszOrg = string->text.data();
    STROBJ* made = string.get();
    std::lock_guard guard(gStringsLock);
    gStrings[made] = std::move(string);
    return made;
}

void deleteStringObject(STROBJ* pstro) {
    std::lock_guard guard(gStringsLock);
    gStrings.erase(pstro);
}

void STROBJ_vEnumStart(STROBJ* pstro) {
    if (EngineString* string = stringOf(pstro))
        string->next = 0;
}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
    EngineString* string = stringOf(pstro);
    if (pc)
        *pc = 0;
    if (ppgpos)
        *ppgpos = nullptr;
    if (!string || !pc || !ppgpos || string->failEnumeration)
        return DDI_ERROR;
    const ULONG total = static_cast<ULONG>(string->positions.size());
    const ULONG count = std::min(string->batch, total - std::min(string->next, total));
    *pc = count;
    *ppgpos = count ? string->positions.data() + string->next : nullptr;
    string->next += count;
    return string->next < total ? TRUE : FALSE;
}

DWORD STROBJ_dwGetCodePage(STROBJ* pstro) {
    EngineString* string = stringOf(pstro);
    return string ? string->codePage : 0;
}
