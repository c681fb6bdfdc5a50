/*
 * Checks a locale record's defaults, its binary round trip and its behaviour on streams that end
 * too early. The helpers build a German record and store it to bytes, and the tests restore from
 * all of those bytes or from part of them.
 */
#include "winnt/services/locale_info.h"

#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/vstream.h"

#include <gtest/gtest.h>

#include <span>

namespace {

// Country 49 and locale 407 differ from the defaults 1 and 409, so a restore that changed nothing
// cannot pass for a good one.
GLocaleInfo german() {
    GLocaleInfo info;
    info.setNumber(GLocaleInfo::kCountry, 49);
    info.setNumber(GLocaleInfo::kLocale, 407);
    info.setText(GLocaleInfo::kCountryName, "Deutschland");
    info.setText(GLocaleInfo::kDecimalSeparator, ",");
    info.setText(GLocaleInfo::kMorningSuffix, "");
    return info;
}

std::vector<BYTE> stored(const GLocaleInfo& info) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    info.saveGuts(out);
    return buffer.bytes();
}

TEST(LocaleInfo, DefaultsAreThoseOfAUnitedStatesSystem) {
    const GLocaleInfo info;
    EXPECT_EQ(info.country(), 1);
    EXPECT_EQ(info.number(GLocaleInfo::kLocale), 409);
    EXPECT_EQ(info.number(GLocaleInfo::kCurrencyDigits), 2);
    EXPECT_EQ(info.text(GLocaleInfo::kLongDateFormat).str(), "dddd, MMMM dd, yyyy");
    EXPECT_EQ(info.text(GLocaleInfo::kCountryName).str(), "United States");
}

TEST(LocaleInfo, ARestoredRecordEqualsTheStoredOne) {
    const GLocaleInfo original = german();
    const std::vector<BYTE> bytes = stored(original);
    // The announced size must match what `saveGuts` writes, since a caller may size its buffer
    // from it.
    EXPECT_EQ(bytes.size(), original.binaryStoreSize());
    RWMemoryReader source(bytes);
    RWbistream in(source);
    GLocaleInfo restored;
    restored.restoreGuts(in);
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(restored.equalContents(&original));
    // A default record must compare unequal, which shows that the check above does not pass for
    // just any two records.
    EXPECT_FALSE(restored.equalContents(std::make_unique<GLocaleInfo>().get()));
}

TEST(LocaleInfo, FailsCleanlyAtEveryTruncation) {
    const std::vector<BYTE> bytes = stored(german());
    // Runs over each length from 0 to one byte short of the full record. The full length is left
    // out because it restores well.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        RWMemoryReader source(std::span<const BYTE>(bytes).first(cut));
        RWbistream in(source);
        GLocaleInfo restored;
        restored.restoreGuts(in);
        EXPECT_TRUE(in.bad());
        // A failed restore must leave the record untouched. Even when the cut falls late in the
        // data, the country is still 1 and not 49.
        EXPECT_EQ(restored.country(), 1);
        EXPECT_EQ(restored.text(GLocaleInfo::kCountryName).str(), "United States");
    }
}

}  // namespace
