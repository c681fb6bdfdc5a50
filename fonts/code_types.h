// The character-set kinds of text codes: one numbering shared by text
// strings, font records, the code conversion service and the TrueType
// character mapping. A kind names the set a code belongs to; the code pages
// behind the kinds belong to the code conversion service.
#pragma once

#include "platform/win32/windows_types.h"

#include <utility>

enum : int {
    kGlyphIndexCodes = 1,           ///< glyph indices of the font itself
    kAllocatorCodes = 2,            ///< codes a writer's code allocator assigned
    kSymbolCodes = 3,               ///< the symbol set
    kUnicodeCodes = 16,
    kShiftJisCodes = 17,            ///< Japanese, code page 932
    kSimplifiedChineseCodes = 18,   ///< code page 936
    kSimplifiedChineseCodesB = 19,  ///< code page 936
    kKoreanCodes = 20,              ///< code page 949
    kKoreanCodesB = 21,             ///< code page 949
    kJohabCodes = 22,               ///< code page 1361
    kTraditionalChineseCodes = 23,  ///< code page 950
};

/// Whether `kind` is one of the single-byte sets: 4 to 12, 14, 15 and 24 to
/// 52.
constexpr bool isSingleByteCodeType(int kind) {
    return (kind >= 4 && kind <= 12) || kind == 14 || kind == 15 || (kind >= 24 && kind <= 52);
}

/// Whether `kind` is one of the East Asian double-byte sets, 17 to 23.
constexpr bool isDoubleByteCodeType(int kind) {
    return kind >= kShiftJisCodes && kind <= kTraditionalChineseCodes;
}

/// The code type in which a PCL writer addresses a download for text of
/// `kind`: its code allocator's codes for glyph indices and for the Unicode
/// and double-byte sets, else the text's own.
constexpr LONG downloadCodeType(LONG kind) {
    return kind == kGlyphIndexCodes || (kind >= kUnicodeCodes && kind <= kTraditionalChineseCodes) ? kAllocatorCodes
                                                                                                   : kind;
}

/// Each kind that a PCL symbol set holds, with the symbol set (number x 32
/// + letter - 64).
inline constexpr std::pair<LONG, WORD> kPclSymbolSets[] = {
    {1, 1},     {2, 2},     {3, 621},   {4, 629},   {5, 293},   {6, 180},   {7, 295},     {8, 296},
    {9, 310},   {12, 620},  {14, 306},  {15, 628},  {16, 590},  {17, 619},  {18, 579},    {19, 643},
    {20, 616},  {21, 616},  {22, 584},  {23, 596},  {53, 18540}, {54, 18604}, {55, 460},
};

/// The PCL symbol set that holds the codes of `kind`; 0 for a kind without
/// one.
constexpr WORD pclSymbolSet(LONG kind) {
    for (const auto& [setKind, symbolSet] : kPclSymbolSets) {
        if (setKind == kind)
            return symbolSet;
    }
    return 0;
}
