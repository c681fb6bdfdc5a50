/*
 * Maps a symbol set from a font selection string, or a PFM character set byte, to the code stored
 * in a font DIMM's entries. symbolSetValue() reduces the string to a number that symbolSetCode()
 * looks up; both lookups share lookUp() and differ in the answer for unknown input.
 */
#include "ui/fontdimm/character_set_codes.h"

namespace {

struct CodePair {
    DWORD from;
    WORD code;
};

constexpr CodePair kSymbolSets[] = {
    {180, 212}, {293, 208}, {295, 211}, {296, 213}, {306, 209}, {310, 214}, {460, 7},
    {579, 203}, {584, 216}, {590, 207}, {596, 206}, {616, 205}, {619, 202}, {620, 215},
    {621, 5},   {628, 201}, {629, 210}, {643, 204}, {18540, 6}, {18604, 8},
};

constexpr CodePair kCharacterSets[] = {
    {2, 5},     {128, 202}, {129, 205}, {130, 216}, {134, 204}, {136, 206}, {161, 211},
    {162, 212}, {177, 213}, {178, 214}, {186, 215}, {204, 209}, {222, 201}, {238, 208},
};

constexpr WORD kOtherCharacterSet = 210;
/// Far beyond any symbol set; a longer number stops growing here.
constexpr DWORD kLargestNumber = 1u << 20;

template <size_t N>
WORD lookUp(const CodePair (&table)[N], DWORD from, WORD otherwise) {
    for (const CodePair& pair : table) {
        if (pair.from == from)
            return pair.code;
    }
    return otherwise;
}

}  // namespace

DWORD symbolSetValue(std::string_view selection, bool bangForm) {
    const size_t skip = bangForm ? 1 : 2;
    if (selection.size() <= skip)
        return 0;
    std::string_view part = selection.substr(skip);
    part = part.substr(0, part.find(bangForm ? '!' : '\x1b'));
    if (part.empty())
        return 0;
    DWORD number = 0;
    // The bound keeps the number at 10485759 at most, so the product with 32 fits a DWORD.
    for (size_t i = 0; i < part.size() && part[i] >= '0' && part[i] <= '9' && number < kLargestNumber; ++i)
        number = number * 10 + static_cast<DWORD>(part[i] - '0');
    // For an escape followed by "(19U" the part is "19U": 19 * 32 + 85 - 64 = 629, which
    // symbolSetCode() turns into 210.
    return number * 32 + static_cast<BYTE>(part.back()) - 64;
}

WORD symbolSetCode(DWORD value) {
    return lookUp(kSymbolSets, value, 0);
}

WORD pfmCharacterSetCode(BYTE charSet) {
    return lookUp(kCharacterSets, charSet, kOtherCharacterSet);
}
