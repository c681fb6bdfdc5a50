// The media built for custom paper sizes: margins from the margin pool, from
// the margin settings, or none, at the orientations that choose between them.
#include "framework/device/custom_media.h"
#include "framework/device/margin_pool.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Micrometres per orientation group, chosen so that each group gives other
// dots: 1000 µm is 394 ten-thousandths of an inch, 23 dots at 600 dpi.
const GMarginRecord kRecord = {
    1000, 2000, 3000, 4000,   // 0: 23, 47, 70, 94 dots
    5000, 6000, 7000, 8000,   // 90: 118, 141, 165, 189 dots
    100,  200,  300,  400,    // 180
    900,  800,  700,  600,    // 270: 21, 18, 16, 14 dots
};

// Returns a bare pointer because the configuration it is added to takes ownership.
MPersistent* customMarginPool() {
    auto* pool = new GMarginPool();
    pool->addRecord(kRecord);
    return pool;
}

// 1/10000 inch: 100, 120, 150 and 180 dots at 600 dpi.
MPersistent* marginSettings(bool complete = true) {
    // Expressed in dots, 332 is the left margin (100), 333 the top (120), 334 the right (150) and
    // 335 the bottom (180): 1667 x 600 / 10000 is 100.02, cut to 100. Without 335 the group is
    // incomplete, which the cases use to show that margins apply together or not at all.
    auto* settings = new GAttributeComposite(setting::customMarginGroup);
    settings->add(new GValueAttribute(1667, 332));
    settings->add(new GValueAttribute(2000, 333));
    settings->add(new GValueAttribute(2500, 334));
    if (complete)
        settings->add(new GValueAttribute(3000, 335));
    return settings;
}

// Takes functions that make the parts, not the parts themselves, since each configuration owns
// what is added and one object cannot go into two. The parts are added in the order given.
std::unique_ptr<GConfiguration> configurationOf(std::initializer_list<std::function<MPersistent*()>> parts) {
    auto configuration = std::make_unique<GConfiguration>(353);
    for (const auto& part : parts)
        configuration->add(part());
    return configuration;
}

// Paper of 8.5 by 11 inches, which makes 5100 by 6600 dots at 600 dpi.
GCustomMediaSize customLetter() {
    return GCustomMediaSize(16400, "My customLetter", kUnitHundredthsOfInch, 850, 1100, 0);
}

// The configuration is a function so that the static table below holds no objects; each test
// builds its own when it runs. The three pairs are the expected results in dots.
struct MediaCase {
    const char* what;
    std::function<std::unique_ptr<GConfiguration>()> configuration;
    LONG orientation;
    GShortPair size, printableSize, origin;
};

// For the pool at 0, the left margin of 1000 µm is 394 ten-thousandths, or 23.64 dots, cut to 23;
// with 70 on the right the printable width is 5100 - 93 = 5007. At 90 and 270 the paper's sides
// change places but the margins do not. A pool takes precedence over the settings even when it has
// no margins for the orientation, as the case at 45 shows.
const MediaCase kMediaCases[] = {
    {"pool at 0", [] { return configurationOf({customMarginPool, [] { return marginSettings(); }}); }, 0,
     {5100, 6600}, {5100 - 23 - 70, 6600 - 47 - 94}, {23, 47}},
    {"pool at 90: size swapped, margins of the 90 group as they are",
     [] { return configurationOf({customMarginPool}); }, 90, {6600, 5100}, {6600 - 118 - 165, 5100 - 141 - 189},
     {118, 141}},
    {"pool at 270", [] { return configurationOf({customMarginPool}); }, 270, {6600, 5100},
     {6600 - 21 - 16, 5100 - 18 - 14}, {21, 18}},
    {"pool at 45: no margins, settings not consulted",
     [] { return configurationOf({customMarginPool, [] { return marginSettings(); }}); }, 45, {5100, 6600},
     {5100, 6600}, {0, 0}},
    {"pool without records", [] { return configurationOf({[] { return new GMarginPool(); }}); }, 0,
     {5100, 6600}, {5100, 6600}, {0, 0}},
    {"settings at 0", [] { return configurationOf({[] { return marginSettings(); }}); }, 0, {5100, 6600},
     {5100 - 100 - 150, 6600 - 120 - 180}, {100, 120}},
    {"settings at 90: size swapped, margins not", [] { return configurationOf({[] { return marginSettings(); }}); },
     90, {6600, 5100}, {6600 - 100 - 150, 5100 - 120 - 180}, {100, 120}},
    {"settings lacking one margin", [] { return configurationOf({[] { return marginSettings(false); }}); }, 0,
     {5100, 6600}, {5100, 6600}, {0, 0}},
    {"no margins at all", [] { return configurationOf({}); }, 180, {5100, 6600}, {5100, 6600}, {0, 0}},
};

class CustomMediaCase : public ::testing::TestWithParam<MediaCase> {};

TEST_P(CustomMediaCase, BuildsTheImageableArea) {
    const MediaCase& c = GetParam();
    // The configuration and the paper size are temporaries that end with this statement, so the
    // checks below rely on the medium keeping its own values.
    auto media = makeCustomMedia(customLetter(), *c.configuration(), 600, 600, c.orientation);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->size(), c.size);
    EXPECT_EQ(media->printableSize(), c.printableSize);
    EXPECT_EQ(media->printableOrigin(), c.origin);
    EXPECT_EQ(media->orientation(), c.orientation);
    EXPECT_EQ(media->name(), RWCString("My customLetter"));
    EXPECT_EQ(media->mediaId(), 16400);
    EXPECT_EQ(media->objectId(), 190u);
    EXPECT_EQ(media->xResolution(), 600);
    EXPECT_EQ(media->auxValue(), 0);
    EXPECT_TRUE(media->auxName().isNull());
    EXPECT_TRUE(media->mediaType().isNull());
}

// Tests are named by index because the descriptions contain spaces and colons, which GoogleTest
// does not allow in names.
INSTANTIATE_TEST_SUITE_P(Margins, CustomMediaCase, ::testing::ValuesIn(kMediaCases), [](const auto& info) {
    return "case" + std::to_string(info.index);
});

// Attribute 323 carries the horizontal resolution and 324 the vertical one.
MPersistent* jobResolution(SHORT x, SHORT y) {
    auto* resolution = new GAttributeComposite(setting::resolutionGroup);
    resolution->add(new GValueAttribute(x, 323));
    resolution->add(new GValueAttribute(y, 324));
    return resolution;
}

TEST(CustomMedia, TheJobBuildersReadResolutionAndOrientationFromTheJob) {
    const auto configuration = configurationOf({[] { return marginSettings(); }});
    const auto job = configurationOf({[] { return jobResolution(300, 1200); },
                                      [] { return new GValueAttribute(90, 265); }});
    auto media = makeCustomMediaForJob(customLetter(), *job, *configuration);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->orientation(), 90);
    EXPECT_EQ(media->xResolution(), 300);
    EXPECT_EQ(media->yResolution(), 1200);
    // Resolution applies to the paper before it is turned: 8.5 inches x 300 = 2550 and 11 inches x
    // 1200 = 13200, then the two change places. The margins are not turned, so the origin is 1667
    // at 300 dpi, 50 dots, and 2000 at 1200 dpi, 240 dots.
    EXPECT_EQ(media->size(), (GShortPair{13200, 2550}));
    EXPECT_EQ(media->printableOrigin(), (GShortPair{50, 240}));

    // Here the resolution comes from the arguments and the job's 300 x 1200 is ignored; only the
    // orientation is still read from the job.
    media = makeCustomMediaWithResolution(customLetter(), *job, *configuration, 600, 600);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->orientation(), 90);
    EXPECT_EQ(media->size(), (GShortPair{6600, 5100}));
}

// Three jobs fall short in different ways: no resolution, no orientation, and a resolution group
// with nothing in it. The builders answer null and do not fall back on a default.
TEST(CustomMedia, AJobLackingASettingGetsNoMedium) {
    const auto configuration = configurationOf({});
    const std::function<std::unique_ptr<GConfiguration>()> jobs[] = {
        [] { return configurationOf({[] { return new GValueAttribute(0, 265); }}); },
        [] { return configurationOf({[] { return jobResolution(600, 600); }}); },
        [] {
            return configurationOf({[] { return new GValueAttribute(0, 265); },
                                    [] { return new GAttributeComposite(setting::resolutionGroup); }});
        },
    };
    for (const auto& job : jobs)
        EXPECT_EQ(makeCustomMediaForJob(customLetter(), *job(), *configuration), nullptr);
    // Passing a resolution does not make up for a missing orientation.
    EXPECT_EQ(makeCustomMediaWithResolution(customLetter(), *configurationOf({}), *configuration, 600, 600), nullptr);
}

TEST(CustomMedia, LengthsBeyondSixteenBitsAreClampedNotWrapped) {
    const GCustomMediaSize banner(16401, "Banner", kUnitMillimetres, 5000, 297, 0);  // 118110 dots wide
    auto media = makeCustomMedia(banner, *configurationOf({}), 600, 600, 0);
    // Sizes are held in 16 bits, where 118110 would wrap round to -12962. The height, 297 mm or
    // 7015 dots, fits and is untouched by the clamping of the width.
    EXPECT_EQ(media->size(), (GShortPair{32767, 7015}));
    EXPECT_EQ(media->printableSize(), (GShortPair{32767, 7015}));
}

TEST(CustomMedia, MarginsWiderThanThePaperLeaveNoPrintableArea) {
    const GCustomMediaSize stamp(16402, "Stamp", kUnitMillimetres, 3, 3, 0);  // 70 x 70 dots
    auto media = makeCustomMedia(stamp, *configurationOf({customMarginPool}), 600, 600, 90);
    EXPECT_EQ(media->size(), (GShortPair{70, 70}));
    // The margins of the 90 group take 118 + 165 = 283 dots across, far more than 70, so the width
    // would be -213. Each side stops at 0 instead.
    EXPECT_EQ(media->printableSize(), (GShortPair{0, 0}));
}

TEST(CustomMedia, NegativeMarginsCountAsNone) {
    auto* settings = new GAttributeComposite(setting::customMarginGroup);
    // All four margins are present, so the group is complete and it is their sign alone that is
    // tested. Used as they are, they would widen the printable area by 100 dots on every side and
    // put its origin off the paper.
    for (DWORD id = 332; id <= 335; ++id)
        settings->add(new GValueAttribute(-1667, id));
    GConfiguration configuration;
    configuration.add(settings);
    auto media = makeCustomMedia(customLetter(), configuration, 600, 600, 0);
    EXPECT_EQ(media->printableSize(), (GShortPair{5100, 6600}));
    EXPECT_EQ(media->printableOrigin(), (GShortPair{0, 0}));
}

}  // namespace
