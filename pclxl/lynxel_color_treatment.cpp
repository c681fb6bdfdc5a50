// The page's colour treatment: the choices of the page's colour-control
// attribute, each turned into the printer's value through the mapping
// tables of the writer's configuration.
#include "pclxl/lynxel.h"

#include "framework/settings/configuration.h"
#include "graphics/huewise_attribute.h"
#include "graphics/rendering_value_attribute.h"
#include "pclxl/xl_paint_operators.h"

namespace {

enum : int { kTextKind = 0, kVectorKind = 1, kRasterKind = 2, kDeviceKind = 3 };
enum : int { kNeutralSetting = 0, kTreatmentHalftoneSetting = 1, kEdgeSetting = 2, kSRGBSetting = 3 };

}  // namespace

void GLynxel::writeColorTreatment(GHuewiseEnhancedAttribute* treatment) {
    if (!treatment || !fStream)
        return;
    const GCountedRef holder(configuration());
    auto choice = [&](int kind, int setting) {
        BYTE value = 0;
        treatment->value(kind, setting, value);
        return static_cast<SHORT>(value);
    };
    auto device = [&](const GRenderingValueAttribute& attribute) {
        return static_cast<uint8_t>(attribute.applyValue(holder));
    };
    auto neutral = [&](int kind) { return device(GNeutralGrays(choice(kind, kNeutralSetting), 0)); };
    auto halftone = [&](int kind) { return device(GHalftoneEnhanced(choice(kind, kTreatmentHalftoneSetting), 0)); };
    xlSetNeutralAxis(fStream, neutral(kTextKind), neutral(kVectorKind), neutral(kRasterKind));
    xlSetHalftoneMethodObjects(fStream, halftone(kTextKind), halftone(kVectorKind), halftone(kRasterKind));
    const uint8_t edge = device(GEdgeControl(choice(kDeviceKind, kEdgeSetting), 0));
    const uint8_t adaptive = edge != 0 ? 1 : 0;
    xlSetAdaptiveHalftoning(fStream, adaptive, adaptive, adaptive);
    xlSetColorTrapping(fStream, edge);
    xlSetColorTreatment(fStream, device(GSRGBColor(choice(kDeviceKind, kSRGBSetting), 0)));
}
