#include "fonts/truetype_pieces.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

/// The glyf data of a composite naming `components` (word arguments, no
/// scale), each flagged with more components but the last.
std::vector<BYTE> composite(const std::vector<WORD>& components) {
    std::vector<BYTE> data = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < components.size(); ++i) {
        const WORD flags = static_cast<WORD>(1 | (i + 1 < components.size() ? 0x20 : 0));
        for (WORD value : {flags, components[i], WORD{0}, WORD{0}}) {
            data.push_back(static_cast<BYTE>(value >> 8));
            data.push_back(static_cast<BYTE>(value));
        }
    }
    return data;
}

/// Walks from `first` over `font` (glyph -> glyf data), marking as it
/// sends; answers the glyphs sent with their depths.
std::vector<std::pair<WORD, int>> walkOver(const std::map<WORD, std::vector<BYTE>>& font, WORD first) {
    std::set<WORD> sent;
    std::vector<std::pair<WORD, int>> order;
    truetype::sendWithComponents(
        first, [&](WORD g) { return !sent.count(g); },
        [&](WORD g, int depth) -> std::span<const BYTE> {
            sent.insert(g);
            order.emplace_back(g, depth);
            const auto found = font.find(g);
            return found == font.end() ? std::span<const BYTE>() : std::span<const BYTE>(found->second);
        });
    return order;
}

}  // namespace

TEST(TrueTypePieces, ComponentWalkStopsAtTheGlyphsBytes) {
    const std::vector<BYTE> whole = composite({5, 6});
    EXPECT_EQ(truetype::componentGlyphs(whole), (std::vector<WORD>{5, 6}));
    // A component whose arguments run past the data still names its glyph;
    // nothing after it is read.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<WORD> parts = truetype::componentGlyphs(std::span(whole).first(cut));
        EXPECT_EQ(parts.size(), cut < 14 ? 0u : cut < 22 ? 1u : 2u);
    }
    // A forged "more components" flag on the last one ends at the data's end.
    std::vector<BYTE> forged = whole;
    forged[18 + 1] |= 0x20;
    EXPECT_EQ(truetype::componentGlyphs(forged), (std::vector<WORD>{5, 6}));
}

TEST(TrueTypePieces, CompositesNamingThemselvesOrEachOtherEndTheWalk) {
    const std::map<WORD, std::vector<BYTE>> font = {{1, composite({1, 2})}, {2, composite({1, 3})}, {3, {}}};
    EXPECT_EQ(walkOver(font, 1), (std::vector<std::pair<WORD, int>>{{1, 0}, {2, 1}, {3, 2}}));
}

TEST(TrueTypePieces, ComponentsNestedDeeperThanSixteenAreNotSent) {
    std::map<WORD, std::vector<BYTE>> font;
    for (WORD g = 0; g < 40; ++g)
        font[g] = composite({static_cast<WORD>(g + 1)});
    const auto order = walkOver(font, 0);
    ASSERT_EQ(order.size(), size_t{truetype::kMaxComponentDepth} + 1);
    EXPECT_EQ(order.back(), (std::pair<WORD, int>{truetype::kMaxComponentDepth, truetype::kMaxComponentDepth}));
}
