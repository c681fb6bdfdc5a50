// A font body in either flavour of `real`. This file is built into two
// programs, one of them with PD_KERNEL, where the scales are the engine's
// numbers: both must store the bytes written out below, so a settings file
// or spooled page from one graphics library reads back in the other.
#include "fonts/bitmap_font_imp.h"
#include "fonts/fonts_classes.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

using stored::operator+;

GFontCreationRecord sampleRecord() {
    GFontCreationRecord record;
    GFontDescriptionRecord& d = record.description;
    d.yResolution = 600;
    d.xResolution = 600;
    d.weight = 400;
    d.widthScale = 1.5f;
    d.heightScale = -0.75f;
    d.emHeight = 48;
    d.unitsPerEm = 2048;
    GFontRenderingRecord& r = record.rendering;
    r.angle = GAngle(30.75f);
    r.glyphAngle = GAngle(real(std::int32_t{-90}));
    r.baselineAngle = GAngle(359.5f);
    r.renderMode = 4;
    return record;
}

// The object head (new object, class 858, version, id 0, stamp 77), then the
// body: version; resolutions, ascent and leadings; italic, underline and
// strike-out; weight 400; character set; width scale 1.5 and height scale
// -0.75 as floats; em height 48; pitch, family; two widths, four codes; the
// empty face name; vertical; 2048 units per em. The rendering keeps whole
// degrees: 30, glyph angle 270, weight, three flags, kind flags, baseline
// 359, source code type, mode 4. No metrics service, then the font id.
constexpr const char* kHead =
    "01 5A03 01000000 00000000 4D000000"
    " 01000000 5802 5802 0000 0000 0000 00000000 00000000 00000000 9001 00000000"
    " 0000C03F 000040BF 3000 00000000 00000000 0000 0000 0000 0000 0000 0000"
    " 00000000 00000000 0008"
    " 1E000000 0E010000 0000 00000000 00000000 00000000 00000000 67010000 00000000 04000000"
    " 00";
// The generation, then the bitmap font's version and no glyph source.
constexpr const char* kTail = "00000000 01000000 00";

std::vector<std::uint8_t> expectedImage(DWORD fontId) {
    return hexBytes(kHead) + stored::bytesOf(fontId) + hexBytes(kTail);
}

}  // namespace

TEST(FontFlavours, AFontStoresTheSameBytesInBothFlavours) {
    GBitmapFontImp font(sampleRecord());
    font.setStamp(77);
    EXPECT_EQ(hexText(storeToBytes(&font)), hexText(expectedImage(font.fontId())));
}

TEST(FontFlavours, AStoredFontRestoresItsScalesAndWholeAngles) {
    registerFontsClasses();
    GBitmapFontImp font(sampleRecord());
    font.setStamp(77);
    const std::vector<std::uint8_t> image = storeToBytes(&font);
    const auto restored = restoreFromBytes<GBitmapFontImp>(image);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(realToFloat(restored->metrics().widthScale), 1.5f);
    EXPECT_EQ(realToFloat(restored->metrics().heightScale), -0.75f);
    EXPECT_EQ(realToFloat(restored->renderingValues().angle.degrees()), 30.0f);
    EXPECT_EQ(realToFloat(restored->renderingValues().glyphAngle.degrees()), 270.0f);
    EXPECT_EQ(hexText(storeToBytes(restored.get())), hexText(image));
    unregisterFontsClasses();
}
