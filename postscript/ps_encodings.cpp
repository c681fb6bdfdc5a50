/*
 * Maps single-byte character codes to PostScript glyph names, and Windows Latin 1 codes to Unicode
 * values, from constant tables indexed by the code itself. Most code-page mappings are not stored
 * whole: a copy of the Latin 1 table gets three entries changed and may then take a short list of
 * differences, while the Symbol mapping is a complete table of its own. An encoding from either
 * route can then be turned into PostScript name text. The functions keep no state and change no
 * table, so they can be called in any order.
 */
#include "postscript/ps_encodings.h"

#include <utility>

namespace {

// The position of a name is its character code: with eight names to a row, row r, counted from 0,
// starts at code 8 * r, so "Euro", which opens row 16, is code 128. Adding or dropping a name in
// the middle shifts the later ones to wrong codes; too many names fail to compile, but too few
// leave empty names at the end without an error. A name may stand at more than one code, as
// "hyphen" does at 45 and 173, so a name does not lead back to a single code.
constexpr GPSEncoding kLatin1 = {
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "grave", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", ".notdef",
    "Euro", ".notdef", "quotesinglbase", "florin", "quotedblbase", "ellipsis", "dagger", "daggerdbl",
    "circumflex", "perthousand", "Scaron", "guilsinglleft", "OE", ".notdef", ".notdef", ".notdef",
    ".notdef", "quoteleft", "quoteright", "quotedblleft", "quotedblright", "bullet", "endash", "emdash",
    "tilde", "trademark", "scaron", "guilsinglright", "oe", ".notdef", ".notdef", "Ydieresis",
    ".notdef", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply",
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide",
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};

// Indexed by the same codes as kLatin1. Outside 128 to 159 an entry is either 0 or the code
// itself; inside that range the values follow no formula, for example 128 gives 0x20AC and 150
// gives 0x2013. The values belong to Latin 1 alone: code 163 gives 0x00A3 even where code-page
// mapping 1 names it "Lslash".
constexpr WORD kLatin1Unicode[256] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x0000,
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x0000, 0x0000,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x0000, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// The standard Symbol font's own encoding.
constexpr GPSEncoding kSymbol = {
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    "space", "exclam", "universal", "numbersign", "existential", "percent", "ampersand", "suchthat",
    "parenleft", "parenright", "asteriskmath", "plus", "comma", "minus", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "congruent", "Alpha", "Beta", "Chi", "Delta", "Epsilon", "Phi", "Gamma",
    "Eta", "Iota", "theta1", "Kappa", "Lambda", "Mu", "Nu", "Omicron",
    "Pi", "Theta", "Rho", "Sigma", "Tau", "Upsilon", "sigma1", "Omega",
    "Xi", "Psi", "Zeta", "bracketleft", "therefore", "bracketright", "perpendicular", "underscore",
    "radicalex", "alpha", "beta", "chi", "delta", "epsilon", "phi", "gamma",
    "eta", "iota", "phi1", "kappa", "lambda", "mu", "nu", "omicron",
    "pi", "theta", "rho", "sigma", "tau", "upsilon", "omega1", "omega",
    "xi", "psi", "zeta", "braceleft", "bar", "braceright", "similar", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", "Upsilon1", "minute", "lessequal", "fraction", "infinity", "florin", "club",
    "diamond", "heart", "spade", "arrowboth", "arrowleft", "arrowup", "arrowright", "arrowdown",
    "degree", "plusminus", "second", "greaterequal", "multiply", "proportional", "partialdiff", "bullet",
    "divide", "notequal", "equivalence", "approxequal", "ellipsis", "arrowvertex", "arrowhorizex", "carriagereturn",
    "aleph", "Ifraktur", "Rfraktur", "weierstrass", "circlemultiply", "circleplus", "emptyset", "intersection",
    "union", "propersuperset", "reflexsuperset", "notsubset", "propersubset", "reflexsubset", "element", "notelement",
    "angle", "gradient", "registerserif", "copyrightserif", "trademarkserif", "product", "radical", "dotmath",
    "logicalnot", "logicaland", "logicalor", "arrowdblboth", "arrowdblleft", "arrowdblup", "arrowdblright", "arrowdbldown",
    "lozenge", "angleleft", "registersans", "copyrightsans", "trademarksans", "summation", "parenlefttp", "parenleftex",
    "parenleftbt", "bracketlefttp", "bracketleftex", "bracketleftbt", "bracelefttp", "braceleftmid", "braceleftbt", "braceex",
    ".notdef", "angleright", "integral", "integraltp", "integralex", "integralbt", "parenrighttp", "parenrightex",
    "parenrightbt", "bracketrighttp", "bracketrightex", "bracketrightbt", "bracerighttp", "bracerightmid", "bracerightbt", ".notdef",
};

using Difference = std::pair<int, std::string_view>;

// Central European letters.
constexpr Difference kArray1[] = {
    {131, ".notdef"},
    {136, ".notdef"},
    {140, "Sacute"},
    {141, "Tcaron"},
    {143, "Zacute"},
    {152, ".notdef"},
    {156, "sacute"},
    {157, "tcaron"},
    {159, "zacute"},
    {161, "caron"},
    {162, "breve"},
    {163, "Lslash"},
    {165, "Aogonek"},
    {170, "Scedilla"},
    {173, "softhyphen"},
    {175, "Zdotaccent"},
    {178, "ogonek"},
    {179, "lslash"},
    {185, "aogonek"},
    {186, "scedilla"},
    {188, "Lcaron"},
    {189, "hungarumlaut"},
    {190, "lcaron"},
    {191, "zdotaccent"},
    {192, "Racute"},
    {195, "Abreve"},
    {197, "Lacute"},
    {198, "Cacute"},
    {200, "Ccaron"},
    {202, "Eogonek"},
    {204, "Ecaron"},
    {207, "Dcaron"},
    {208, "Dcroat"},
    {209, "Nacute"},
    {210, "Ncaron"},
    {213, "Ohungarumlaut"},
    {216, "Rcaron"},
    {217, "Uring"},
    {219, "Uhungarumlaut"},
    {222, "Tcommaaccent"},
    {224, "racute"},
    {227, "abreve"},
    {229, "lacute"},
    {230, "cacute"},
    {232, "ccaron"},
    {234, "eogonek"},
    {236, "ecaron"},
    {239, "dcaron"},
    {240, "dcroat"},
    {241, "nacute"},
    {242, "ncaron"},
    {245, "ohungarumlaut"},
    {248, "rcaron"},
    {249, "uring"},
    {251, "uhungarumlaut"},
    {254, "tcommaaccent"},
    {255, "dotaccent"},
};

// Turkish letters.
constexpr Difference kArray2[] = {
    {142, ".notdef"},
    {158, ".notdef"},
    {173, "softhyphen"},
    {175, "overscore"},
    {208, "Gbreve"},
    {221, "Idotaccent"},
    {222, "Scedilla"},
    {240, "gbreve"},
    {253, "dotlessi"},
    {254, "scedilla"},
};

// Baltic letters.
constexpr Difference kArray3[] = {
    {131, ".notdef"},
    {136, ".notdef"},
    {138, ".notdef"},
    {140, ".notdef"},
    {141, "dieresis"},
    {142, "caron"},
    {143, "cedilla"},
    {152, ".notdef"},
    {154, ".notdef"},
    {156, ".notdef"},
    {157, "macron"},
    {158, "ogonek"},
    {159, ".notdef"},
    {161, ".notdef"},
    {165, ".notdef"},
    {168, "Oslash"},
    {170, "Rcommaaccent"},
    {173, "softhyphen"},
    {175, "AE"},
    {184, "oslash"},
    {186, "rcommaaccent"},
    {191, "ae"},
    {192, "Aogonek"},
    {193, "Iogonek"},
    {194, "Amacron"},
    {195, "Cacute"},
    {198, "Eogonek"},
    {199, "Emacron"},
    {200, "Ccaron"},
    {202, "Zacute"},
    {203, "Edotaccent"},
    {204, "Gcommaaccent"},
    {205, "Kcommaaccent"},
    {206, "Imacron"},
    {207, "Lcommaaccent"},
    {208, "Scaron"},
    {209, "Nacute"},
    {210, "Ncommaaccent"},
    {212, "Omacron"},
    {216, "Uogonek"},
    {217, "Lslash"},
    {218, "Sacute"},
    {219, "Umacron"},
    {221, "Zdotaccent"},
    {222, "Zcaron"},
    {224, "aogonek"},
    {225, "iogonek"},
    {226, "amacron"},
    {227, "cacute"},
    {230, "eogonek"},
    {231, "emacron"},
    {232, "ccaron"},
    {234, "zacute"},
    {235, "edotaccent"},
    {236, "gcommaaccent"},
    {237, "kcommaaccent"},
    {238, "imacron"},
    {239, "lcommaaccent"},
    {240, "scaron"},
    {241, "nacute"},
    {242, "ncommaaccent"},
    {244, "omacron"},
    {248, "uogonek"},
    {249, "lslash"},
    {250, "sacute"},
    {251, "umacron"},
    {253, "zdotaccent"},
    {254, "zcaron"},
    {255, "dotaccent"},
};

// Overwrites the listed codes and leaves the others as they were. The encoding is taken by value,
// so the changes land in a private copy and no constant table is touched. N is deduced from the
// list, so a list can grow or shrink with no count to keep in step. Codes must lie in 0 to 255,
// because the write is not range-checked and a negative code would become a huge index. If a code
// were listed twice, the later entry would win.
template <size_t N>
GPSEncoding withDifferences(GPSEncoding encoding, const Difference (&differences)[N]) {
    // With the first list, {163, "Lslash"} replaces "sterling", while code 164, which is not
    // listed, keeps "currency".
    for (const auto& [code, name] : differences)
        encoding[static_cast<size_t>(code)] = name;
    return encoding;
}

}  // namespace

// Returns the table itself, not a copy; it has static storage, so the reference stays valid for
// the whole run. The three changes codePageMapping makes to its base are absent here: code 160,
// for example, is .notdef.
const GPSEncoding& stdWinLatin1Encoding() {
    return kLatin1;
}

// Builds a fresh array on each call, so the caller owns the result and may change it without
// affecting later calls. The names inside are views of string literals, which outlive any copy of
// the array.
GPSEncoding codePageMapping(int index) {
    GPSEncoding base = kLatin1;
    // These three changes come before the switch so that the difference lists are applied over
    // them and have the last word. List 1 does not mention 142, which stays "Zcaron"; list 2 puts
    // it back to .notdef and list 3 makes it "caron". None of the lists names 160, so "space"
    // survives in all three mappings.
    base[142] = "Zcaron";
    base[158] = "zcaron";
    base[160] = "space";
    switch (index) {
    case 1: return withDifferences(base, kArray1);
    case 2: return withDifferences(base, kArray2);
    case 3: return withDifferences(base, kArray3);
    // Symbol takes nothing from the base, so the three changes above do not reach it: codes 142,
    // 158 and 160 are .notdef in this mapping.
    case 4: return kSymbol;
    // Index 0 comes here, and so does every number outside 1 to 4, negative ones included: an
    // unknown index gives the adjusted Latin 1 names, not an error.
    default: return base;
    }
}

// Writes the 256 codes in order, so a name's place in the text is what gives its code; undefined
// codes are therefore written as /.notdef and not skipped. The text holds names only, with no
// array brackets or definition around them. An empty name would come out as a bare slash.
std::string encodingText(const GPSEncoding& encoding) {
    std::string text;
    for (size_t code = 0; code < encoding.size(); ++code) {
        text.append("/").append(encoding[code]);
        // Codes 7, 15, 23 and so on close a line; the others are followed by a space. The last
        // code, 255, is 31 * 8 + 7, so the text has 32 full lines and ends in CR LF with no
        // trailing space.
        text.append(code % 8 == 7 ? "\r\n" : " ");
    }
    return text;
}

WORD latin1Unicode(BYTE code) {
    // A BYTE cannot exceed 255 and the table has 256 entries, so the index needs no range check.
    // For example, 65 gives 0x0041, 131 gives 0x0192 and 129 gives 0.
    return kLatin1Unicode[code];
}
