#include "fonts/code_types.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using SymbolSet = std::pair<LONG, WORD>;  // a kind and its symbol set
constexpr SymbolSet kSymbolSets[] = {
    {1, 1},     {2, 2},     {3, 621},   {4, 629},   {5, 293},   {6, 180},   {7, 295},     {8, 296},
    {9, 310},   {12, 620},  {14, 306},  {15, 628},  {16, 590},  {17, 619},  {18, 579},    {19, 643},
    {20, 616},  {21, 616},  {22, 584},  {23, 596},  {53, 18540}, {54, 18604}, {55, 460},
};

}  // namespace

WORD pclSymbolSet(LONG kind) {
    const SymbolSet* set = std::ranges::find(kSymbolSets, kind, &SymbolSet::first);
    return set != std::end(kSymbolSets) ? set->second : 0;
}
