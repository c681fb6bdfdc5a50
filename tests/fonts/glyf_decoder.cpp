#include "tests/fonts/glyf_decoder.h"

#include "framework/services/byte_cursor.h"

namespace {

void decodeCoordinates(GByteCursor& in, const std::vector<BYTE>& flags, BYTE shortBit, BYTE sameBit,
                       std::vector<int>& values) {
    int value = 0;
    for (BYTE flag : flags) {
        if (flag & shortBit)
            value += (flag & sameBit) ? in.u8() : -int(in.u8());
        else if (!(flag & sameBit))
            value += in.sbe16();
        values.push_back(value);
    }
}

void decodeSimple(GByteCursor& in, DecodedGlyph& glyph) {
    for (int i = 0; i < glyph.contours; ++i)
        glyph.contourEnds.push_back(in.be16());
    const size_t count = glyph.contourEnds.empty() ? 0 : size_t(glyph.contourEnds.back()) + 1;
    in.skip(in.be16());  // instructions
    std::vector<BYTE> flags;
    while (flags.size() < count && in.ok()) {
        const BYTE flag = in.u8();
        size_t repeat = (flag & 0x08) ? in.u8() : 0;
        for (flags.push_back(flag); repeat > 0; --repeat)
            flags.push_back(flag);
    }
    flags.resize(count);
    std::vector<int> xs, ys;
    decodeCoordinates(in, flags, 0x02, 0x10, xs);
    decodeCoordinates(in, flags, 0x04, 0x20, ys);
    for (size_t i = 0; i < count; ++i) {
        glyph.points.emplace_back(xs[i], ys[i]);
        glyph.onCurve.push_back(flags[i] & 0x01);
    }
}

void decodeComposite(GByteCursor& in, DecodedGlyph& glyph) {
    WORD flags = 0x20;
    while ((flags & 0x20) && in.ok()) {
        flags = in.be16();
        const unsigned index = in.be16();
        int arg1 = 0, arg2 = 0;
        if (flags & 0x0001) {
            arg1 = (flags & 0x0002) ? in.sbe16() : in.be16();
            arg2 = (flags & 0x0002) ? in.sbe16() : in.be16();
        } else {
            arg1 = (flags & 0x0002) ? int(std::int8_t(in.u8())) : in.u8();
            arg2 = (flags & 0x0002) ? int(std::int8_t(in.u8())) : in.u8();
        }
        DecodedGlyph::Component component{index, arg1, arg2, flags};
        const auto scale = [&in] { return in.sbe16() / 16384.0; };
        if (flags & 0x0080) {
            component.a = scale();
            component.b = scale();
            component.c = scale();
            component.d = scale();
        } else if (flags & 0x0040) {
            component.a = scale();
            component.d = scale();
        } else if (flags & 0x0008) {
            component.a = component.d = scale();
        }
        glyph.components.push_back(component);
    }
}

}  // namespace

DecodedGlyph decodeGlyph(std::span<const BYTE> data) {
    DecodedGlyph glyph;
    GByteCursor in(data);
    glyph.contours = in.sbe16();
    glyph.xMin = in.sbe16();
    in.skip(6);
    if (glyph.contours >= 0)
        decodeSimple(in, glyph);
    else
        decodeComposite(in, glyph);
    glyph.ok = in.ok();
    return glyph;
}
