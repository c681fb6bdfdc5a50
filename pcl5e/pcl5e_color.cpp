// The colour output of the PCL 5e writer: pen and brush paints, the fills
// of GL/2 and PCL, the grey and raster patterns behind them, the printer
// palettes with their colour-rendering adjustments, and the logical
// operation and transparency modes.
#include "pcl5e/pcl5e.h"

#include "framework/core/iterator.h"
#include "framework/services/grey_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/color_paint.h"
#include "graphics/huewise_attribute.h"
#include "graphics/mapped_value.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "graphics/rendering_value_attribute.h"
#include "pcl5e/pcl_pattern_table.h"
#include "pipeline/render_device.h"
#include "raster/dither_matrix.h"

namespace {

// Pen numbers in GL/2 and colour indexes in the PCL palette; applyColorFill sends the same value
// for both uses.
constexpr LONG kPen = 1;
constexpr LONG kBrush = 2;

constexpr int kPcl5eColorCapabilityLogicalOperation = 2;

constexpr RWClassID kHuewiseClass = 792;

}  // namespace

// ---- grey levels ----

GGreyFunction GPcl5e::greyConversion() const {
    return renderDevice() ? renderDevice()->grayConversion() : greyFixed;
}

// With the fixed conversion the pattern grey is the plain weighted sum,
// which never reaches 255 and makes white 253.
BYTE GPcl5e::patternGrey(const GRGBTriple& c) const {
    const GGreyFunction conversion = greyConversion();
    if (conversion == greyFixed)
        return static_cast<BYTE>((76u * c.fRed + 150u * c.fGreen + 28u * c.fBlue) / 256u);
    return conversion(c.fRed, c.fGreen, c.fBlue);
}

// Applies the conversion directly even when it is the fixed one, unlike patternGrey. Grey output
// in colour mode 0 goes through here.
BYTE GPcl5e::deviceGrey(const GRGBTriple& c) const {
    return greyConversion()(c.fRed, c.fGreen, c.fBlue);
}

GDitherMatrix* GPcl5e::ditherMatrix() const {
    return static_cast<GDitherMatrix*>(fDitherMatrix.get());
}

// ---- palettes, pens and fill types ----

void GPcl5e::selectPalette(BYTE id) {
    // Colour mode 2 works without palettes, so nothing is sent or noted there.
    if (colorMode() == 2 || id == fHeld.palette)
        return;
    // The palette command is a PCL escape, so GL/2 has to be left for it. The mode is noted first
    // because enterPclMode changes it, and a caller that was in GL/2 gets GL/2 back.
    const bool wasGl2 = fHeld.inGl2;
    if (wasGl2)
        enterPclMode(0, false);
    fHeld.palette = id;
    // 255 matches neither pen 1 nor pen 2, so the next selectPen sends its command again after a
    // change to any palette but 2.
    if (id != 2)
        fHeld.pen = 255;
    send("#1B&p%fE%A0S", {0, 0, 0, 0, id});
    if (wasGl2)
        enterGl2Mode(0);
}

void GPcl5e::selectPen(BYTE number) {
    if (number == fHeld.pen)
        return;
    enterGl2Mode(0);
    fHeld.pen = number;
    sendNumbered("SP", number);
}

void GPcl5e::selectFillType(WORD number) {
    if (number == fHeld.fillType)
        return;
    enterGl2Mode(0);
    fHeld.fillType = number;
    sendNumbered("FT", number);
}

// Black and white look the same in every palette, so they stay in palette 1
// while it is in force; other colours of vector graphics need palette 2
// unless text and graphics share their rendering choices.
BYTE GPcl5e::wantedPalette(const GRGBTriple& color) const {
    // The condition groups as (shared, or black or white while palette 1 is held) ? 1 : 2. Black
    // with palette 2 in force therefore stays in palette 2 and causes no switch.
    return fSharedPalette || (isBlackOrWhite(color) && fHeld.palette == 1) ? 1 : 2;
}

// ---- paints ----

// A screen the printer already holds is not sent again: each drawing call
// brings its pen anew, mostly the same one.
void GPcl5e::sendScreen(LONG type, LONG value) {
    // SV is a GL/2 command and the mode is not entered here; both callers do so first.
    if (type == fHeld.screenType && value == fHeld.screenValue)
        return;
    send("SV%fA%A0,%fB%A0", {type, value});
    fHeld.screenType = type;
    fHeld.screenValue = value;
}

// The fill type with its value, in one piece; the same fill again costs
// nothing.
void GPcl5e::sendGl2Fill(WORD type, LONG value) {
    if (type == fHeld.fillType && value == fHeld.fillValue)
        return;
    enterGl2Mode(0);
    sendNumbered({{"FT", type}, {",", value}}, "CF2");
    fHeld.fillType = type;
    fHeld.fillValue = value;
}

// The pen colour goes to the printer at once, whereas setBrushColor only keeps its colour for the
// next fill. A null paint, or one without a colour, sends nothing but still resets the pen's fill
// kind and forgets the fills.
WORD GPcl5e::setPenColor(GColorPaint* paint) {
    fPenFillKind = 0;
    if (GColor* color = paint ? paint->color() : nullptr) {
        GRGBTriple triple = rgbTripleOf(color);
        if (colorMode() == 2) {
            // Pattern id 0 covers black, white and a grey for which no pattern could be made.
            // White then becomes screen type 1 at 0 percent and the others type 1 at 100 percent;
            // a real id is sent as type 22.
            const WORD id = isBlackOrWhite(triple) ? 0 : fPatternTable->defineGreyPattern(triple);
            enterGl2Mode(0);
            sendScreen(id ? 22 : 1, id ? LONG{id} : isWhite(triple) ? 0 : 100);
        } else {
            const BYTE palette = wantedPalette(triple);
            // The kept colour belongs to another palette. Inverting red, 0x20 to 0xDF for example,
            // keeps it from equalling the incoming colour, so that the colour is defined again in
            // the new palette.
            if (fHeld.penColor.palette != palette)
                fHeld.penColor.color.fRed = static_cast<BYTE>(~triple.fRed);
            // The palette comes before the mode and the pen: selecting it may leave GL/2 and makes
            // the held pen number unknown.
            selectPalette(palette);
            enterGl2Mode(0);
            selectPen(1);
            if (colorMode() == 0) {
                const BYTE grey = deviceGrey(triple);
                triple = {grey, grey, grey};
            }
            if (!(triple == fHeld.penColor.color)) {
                send("PC%fD%A0,%fA%A0,%fB%A0,%fC%A0", {triple.fRed, triple.fGreen, triple.fBlue, kPen});
                // The colour is noted as sent, after any grey conversion, together with the
                // palette it went into.
                fHeld.penColor = {triple, fHeld.palette};
            }
        }
    }
    fHeld.forgetFills();
    return 0;
}

// Nothing is sent here. applyColorFill reads the kept colour when a fill is due, and falls back to
// the last brush colour sent if the paint was null or had no colour.
WORD GPcl5e::setBrushColor(GColorPaint* paint) {
    fBrushFillKind = 0;
    fKeptBrush.reset();
    if (GColor* color = paint ? paint->color() : nullptr)
        fKeptBrush = rgbTripleOf(color);
    fHeld.forgetFills();
    return 0;
}

// The paint must not be null. The pattern is defined and selected as the pen's screen at once; the
// id is also kept, because applyRasterFill uses the same field for pen and brush.
WORD GPcl5e::setPenRasterPaint(GRasterPaint* paint) {
    // Kind 1 lets the current pattern transparency apply, while kind 2 forces it to 0 in
    // selectFillKeepingPalette.
    fPenFillKind = paint->honoursTransparency() ? 1 : 2;
    const WORD id = fPatternTable->defineRasterPattern(paint);
    enterGl2Mode(0);
    sendScreen(22, id);
    fHeld.forgetFills();
    fLastRasterPatternId = static_cast<SHORT>(id);
    fRasterPaintIsHatch = paint->hatchFlag() != 0;
    return 0;
}

// Defines the pattern but leaves its selection to applyRasterFill, which knows whether the fill is
// drawn in PCL or GL/2.
WORD GPcl5e::setBrushRasterPaint(GRasterPaint* paint) {
    fBrushFillKind = paint->honoursTransparency() ? 1 : 2;
    fLastRasterPatternId = static_cast<SHORT>(fPatternTable->defineRasterPattern(paint));
    fRasterPaintIsHatch = paint->hatchFlag() != 0;
    fHeld.forgetFills();
    return 0;
}

// ---- fills ----

void GPcl5e::selectFillKeepingPalette(LONG kind, LONG target) {
    applyFill(kind, target, true);
    // Plain colours (kind 0) and raster paints that do not honour transparency (kind 2) are drawn
    // with 0. Kind 3 applies no fill, yet still gets the drawing state's value.
    setPatternTransparency(kind == 0 || kind == 2 ? 0 : fPatternTransparency);
}

void GPcl5e::applyFill(LONG kind, LONG target, bool keepPalette) {
    if (kind == 3 || holdsMonochromeFill(kind))
        return;
    // An ignored pattern sends even raster kinds to applyColorFill, which then uses neither the
    // raster pattern nor the kept brush colour.
    if ((kind == 1 || kind == 2) && !fPatternIgnored)
        applyRasterFill();
    else
        applyColorFill(target, keepPalette);
}

void GPcl5e::applyRasterFill() {
    // The default of 0 stands if patternPalette writes nothing. The palette is chosen before the
    // fill because a pattern's colours are taken from the palette in force.
    BYTE palette = 0;
    fPatternTable->patternPalette(static_cast<WORD>(fLastRasterPatternId), palette);
    selectPalette(palette);
    // No pen command goes out; 0 is only noted. A later selectPen(1) or selectPen(2) is then sent
    // again, while a second raster fill in a row skips this block and keeps its fill. A palette
    // change sets the pen to 255 and so leads here too.
    if (fHeld.pen > 0) {
        fHeld.forgetFills();
        fHeld.pen = 0;
    }
    const LONG id = fLastRasterPatternId;
    // PCL and GL/2 hold their current fill separately, each with its own flag, so a pattern
    // selected in one mode is still sent when the other first needs it.
    if (!fHeld.inGl2) {
        if (!fHeld.fillSentPcl)
            send("#1B*c%fA%A0G#1B*v4T", {id});
        fHeld.fillSentPcl = 1;
        return;
    }
    if (!fHeld.fillSentGl2) {
        // A hatch anchors at the page corner and other patterns at the set-up's anchor. The anchor
        // goes out before the fill that relies on it.
        anchorFill(fRasterPaintIsHatch);
        sendGl2Fill(22, id);
    }
    fHeld.fillSentGl2 = 1;
}

// The engine lays a hatch from the brush origin, the page's corner, where
// GL/2 user units start; the set-up's anchor lines the dithered greys up
// with the PCL pattern reference point, and they get it back.
void GPcl5e::anchorFill(bool atPageCorner) {
    // AC is sent without entering GL/2, so callers must already be in that mode.
    if (atPageCorner == fHeld.fillAnchoredAtPage)
        return;
    if (atPageCorner)
        send("AC0,0");
    else
        send("AC%fC%A0,%fD%A0", {0, 0, setUpAnchorX(), 4});
    fHeld.fillAnchoredAtPage = atPageCorner;
}

// Monochrome: black and white are shadings, every other grey a downloaded
// pattern; without a usable dither matrix a grey fills solid black.
void GPcl5e::sendMonochromeFill(const GRGBTriple& color) {
    const WORD pattern = isBlackOrWhite(color) ? 0 : fPatternTable->defineGreyPattern(color);
    // The shade is used only in GL/2, as the value of the solid fill type when there is no
    // pattern. PCL chooses between its white and solid black patterns instead.
    const LONG shade = shadeOf(color);
    if (!fHeld.inGl2) {
        if (!fHeld.fillSentPcl) {
            if (pattern)
                send("#1B*c%fA%A0G#1B*v4T", {pattern});
            else
                send(isWhite(color) ? "#1B*v1T" : "#1B*v0T");
        }
        fHeld.fillSentPcl = 1;
        return;
    }
    if (!fHeld.fillSentGl2) {
        if (pattern)
            anchorFill(false);
        sendGl2Fill(pattern ? 22 : kSolidFillType, pattern ? LONG{pattern} : shade);
    }
    fHeld.fillSentGl2 = 1;
}

// Settles the colour and palette first, then whether the printer needs them again, and only then
// sends. The flag changed carries that decision: without it the palette may be left alone and no
// colour is defined, though GL/2 still gets its fill type and pen number.
void GPcl5e::applyColorFill(LONG target, bool keepPalette) {
    GRGBTriple color;
    if (!fPatternIgnored) {
        color = fKeptBrush.value_or(fHeld.brushColor.color);
    }
    if (colorMode() == 2) {
        sendMonochromeFill(color);
        return;
    }
    // Outside GL/2 the fill uses palette 1 whatever the colour; the choice between palettes 1 and
    // 2 applies only to vector graphics.
    const BYTE palette = !fHeld.inGl2 ? 1 : wantedPalette(color);
    // A reference, so that the assignment at the end updates the record of the pen or brush used
    // here.
    GPcl5eHeldState::LastColor& last = target == kPen ? fHeld.penColor : fHeld.brushColor;
    bool changed = false;
    // The target's colour was last defined in another palette. A pen takes its own recorded colour
    // over to the new one, replacing the brush colour read above. For the brush, inverting red
    // makes the kept colour differ from the incoming one.
    if (last.palette != palette) {
        if (target == kPen) {
            color = fHeld.penColor.color;
            changed = true;
        } else {
            fHeld.brushColor.color.fRed = static_cast<BYTE>(~color.fRed);
        }
        fHeld.forgetFills();
    }
    if (colorMode() == 0) {
        const BYTE grey = deviceGrey(color);
        color = {grey, grey, grey};
    }
    // Bound to the flag of the current mode and read after the fills may have been forgotten
    // above. A brush is sent again if its colour differs or if this mode has no valid fill.
    const int& fillSent = fHeld.inGl2 ? fHeld.fillSentGl2 : fHeld.fillSentPcl;
    if (target == kBrush && (!(color == fHeld.brushColor.color) || !fillSent))
        changed = true;
    // With keepPalette, a colour definition is only a visit to its palette: the one in force is
    // noted here and selected again at the end. If nothing changed, the visit is skipped.
    const BYTE noted = fHeld.palette;
    if (!keepPalette || changed)
        selectPalette(palette);
    // Type 1 is the solid fill in the current pen's colour, so the pen number decides between pen
    // and brush colour.
    if (fHeld.inGl2) {
        selectFillType(1);
        selectPen(static_cast<BYTE>(target));
    }
    const std::initializer_list<LONG> values = {color.fRed, color.fGreen, color.fBlue, target};
    if (!fHeld.inGl2) {
        if (!fHeld.fillSentPcl && changed)
            send("#1B*v0T#1B*v%fA%A0a%fB%A0b%fC%A0c%fD%A0I#1B*v%fD%A0S", values);
        fHeld.fillSentPcl = 1;
    } else {
        if (!fHeld.fillSentGl2 && changed) {
            send("PC%fD%A0,%fA%A0,%fB%A0,%fC%A0", values);
            if (target == kPen) {
                // The pen's width is sent again after its colour. With a width of 5 the record
                // reads 6 when setPenWidth(5) is called, so the held width differs from the wanted
                // one.
                const LONG former = fHeld.penWidth;
                fHeld.penWidth = former + 1;
                setPenWidth(former);
            }
        }
        fHeld.fillSentGl2 = 1;
    }
    if (changed) {
        // Recorded before the former palette returns, so that the record names the palette the
        // colour was defined in.
        last = {color, fHeld.palette};
        if (keepPalette)
            selectPalette(noted);
    }
}

// ---- transparency and the logical operation ----

// What the printer holds is kept apart from the drawing state's values, so
// a temporary change costs one command and going back another.
void GPcl5e::changePatternTransparency(LONG value) {
    // The two languages count in opposite directions: a value of 1 is TR1 in GL/2 but v0O in PCL.
    // Each has its own record, and only that of the current mode changes.
    if (fHeld.inGl2) {
        fHeld.transparency.gl2Pattern = value;
        send(value == 1 ? "TR1" : "TR0");
    } else {
        fHeld.transparency.pattern = value;
        send(value == 1 ? "#1B*v0O" : "#1B*v1O");
    }
}

void GPcl5e::setSourceTransparency(LONG value) {
    if (holdsSourceTransparency(value))
        return;
    fHeld.transparency.source = value;
    // The command exists only in PCL. Unlike selectPalette, this does not return to GL/2
    // afterwards.
    if (fHeld.inGl2)
        enterPclMode(0, false);
    send(value == 1 ? "#1B*v0N" : "#1B*v1N");
}

void GPcl5e::setPatternIgnored(int flag) {
    if (flag == fPatternIgnored)
        return;
    fPatternIgnored = flag;
    // A fill sent under the other setting no longer matches what applyFill would choose.
    fHeld.forgetFills();
}

WORD GPcl5e::handleRasterOperation(GRasterOperation* operation) {
    WORD logical = fLogicalOperation;
    LONG transparency = fPatternTransparency;
    // Kind 0 holds a plain operation. Kind 1 packs two values: 0xA0CC gives operation 0xCC and,
    // from the top digit 0xA, transparency 1. Other kinds leave both as they were.
    if (operation->ropKind() == 0) {
        logical = operation->rop();
    } else if (operation->ropKind() == 1) {
        logical = operation->rop() & 0xFF;
        transparency = (operation->rop() >> 12) == 0xA ? 1 : 0;
    }
    fSourceTransparency = 0;
    fPatternTransparency = transparency;
    if (logical != fLogicalOperation) {
        // Printers with the capability get the operation later through the pending flags, one for
        // each language. Otherwise the two hex digits are compared: 0xCC has equal digits, so the
        // pattern is ignored, while 0xF0 does not and keeps it.
        if (hasCapability(kPcl5eColorCapabilityLogicalOperation)) {
            fPendingPcl |= kPendingLogicalOperation;
            fPendingGl2 |= kPendingMergeControl;
        } else {
            // The result of such an operation does not depend on the pattern.
            setPatternIgnored(((logical >> 4) & 0xF) == (logical & 0xF) ? 1 : 0);
        }
        fLogicalOperation = logical;
    }
    operation->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleColorMap(GColorMap* map) {
    // The map causes no output here; the flag is cleared to mark the change as handled.
    map->setModified(0);
    return takePendingError();
}

WORD GPcl5e::handleHalftone(GHalftone* halftone) {
    halftone->setModified(0);
    return takePendingError();
}

// ---- palette configuration ----

namespace {

// Palettes 1 to 9: direct by pixel (1 to 3), then indexed by 1, 4 and 8
// bits for raster images (4 to 6) and for vector graphics (7 to 9).
struct PaletteForm {
    const char* plain;
    const char* adjusted;
    // Second index into the adjustment values of configurePalettes, 0 to 2.
    int objectKind;
};

// Names the id, copies the active palette to it and selects the copy. The 6 of v6W counts the data
// bytes: one from value B and five from encoding, so an encoding of another length needs another
// count.
#define PD_PALETTE(encoding)                                                       \
    "#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1" encoding
#define PD_ADJUSTMENT "#1B*o3W#06#04%fC%I1#1B*t%fD%A0J"
#define PD_FORM(encoding, kind) {PD_PALETTE(encoding), PD_PALETTE(encoding) PD_ADJUSTMENT, kind}

constexpr PaletteForm kPalettes[9] = {
    PD_FORM("#03#08#08#08#08", 0), PD_FORM("#03#08#08#08#08", 1), PD_FORM("#03#08#08#08#08", 2),
    PD_FORM("#01#01#08#08#08", 2), PD_FORM("#01#04#08#08#08", 2), PD_FORM("#01#08#08#08#08", 2),
    PD_FORM("#01#01#08#08#08", 1), PD_FORM("#01#04#08#08#08", 1), PD_FORM("#01#08#08#08#08", 1),
};

#undef PD_FORM
#undef PD_ADJUSTMENT
#undef PD_PALETTE

enum class ControlForm { kNone, kPlain, kEnhanced };

// The colour-control setting: the plain Huewise choices, else the
// enhanced ones; on the first page, or on later pages, another attribute
// may stand in for it.
MPersistent* findColorControl(MPersistent* document, RWClassID classNumber) {
    // Compares class numbers exactly, which lets the caller cast the result to that class. The
    // first match wins, and null means there is none.
    auto items = document->createIterator();
    while (items->advance()) {
        if (items->current() && items->current()->isA() == classNumber)
            return items->current();
    }
    return nullptr;
}

}  // namespace

// Settles the writer's colour mode, reads the colour control, then defines palettes 1 to 9 and
// selects palette 1. The device colour kind has to be read before the colour mode, since mode 1
// depends on it.
void GPcl5e::configurePalettes() {
    GAttributeComposite* document = attributesFor(setting::documentState);
    MPersistent* config = configuration();
    // The printer's cached setting lives with the printer's settings; a
    // writer without a device reads its own configuration.
    MPersistent* printerSettings = renderDevice() ? renderDevice()->configuration() : nullptr;
    GValueAttribute* cached = valueAttributeIn(printerSettings, setting::deviceColorKind);
    if (!cached)
        cached = valueAttributeIn(config, setting::deviceColorKind);
    if (cached)
        fWriterSettings[1] = cached->value();
    if (GValueAttribute* mode = valueAttributeIn(document, setting::colorMode)) {
        switch (mode->value()) {
        case 0: fWriterSettings[0] = 1; break;
        case 1:
            if (fWriterSettings[1] == 1)
                send("#1B&b1M");
            // Device kinds 0 and 1 give grey output (0), any other kind black-and-white patterns
            // (2). Unlisted values of the setting leave the writer's mode unchanged.
            fWriterSettings[0] = fWriterSettings[1] == 0 || fWriterSettings[1] == 1 ? 0 : 2;
            break;
        case 3: fWriterSettings[0] = 2; break;
        default: break;
        }
    }
    if (colorMode() == 2)
        return;

    ControlForm form = ControlForm::kNone;
    MPersistent* control = nullptr;
    if (GValueAttribute* use = valueAttributeIn(document, setting::colorControlMode)) {
        control = findColorControl(document, kHuewiseClass);
        form = control ? ControlForm::kPlain : ControlForm::kNone;
        if (!control) {
            control = findColorControl(document, GHuewiseEnhancedAttribute::kClassNumber);
            form = control ? ControlForm::kEnhanced : ControlForm::kNone;
        }
        // The value 10 asks for the substitute on the first page, 9 on the pages after it.
        const bool substitute = (fPageCount == 0 && use->value() == 10) || (fPageCount != 0 && use->value() == 9);
        if (control && substitute) {
            MPersistent* other = document->findById(setting::defaultColorControl);
            // The control is cast below according to form, so a substitute of another class must
            // not replace it.
            if (other && other->isA() == control->isA())
                control = other;
        }
    }

    const GCountedRef holder(config);
    LONG adjust[2][3] = {};  // colour map or neutral grays; halftone or enhanced halftone
    LONG edgeControl = 0, srgb = 0;
    // Without a colour control, no adjustment can set text and graphics apart, so palette 1 serves
    // both.
    fSharedPalette = 1;
    if (form == ControlForm::kPlain) {
        auto* huewise = static_cast<GHuewiseAttribute*>(control);
        for (int kind = 0; kind < 3; ++kind) {
            BYTE colorMap = 0, halftone = 0;
            huewise->setting(kind, 0, colorMap);
            huewise->setting(kind, 1, halftone);
            adjust[0][kind] = lookupMappedValue(setting::colorMapChoiceMap, holder, colorMap);
            adjust[1][kind] = lookupMappedValue(setting::halftoneChoiceMap, holder, halftone);
        }
    } else if (form == ControlForm::kEnhanced) {
        auto* enhanced = static_cast<GHuewiseEnhancedAttribute*>(control);
        for (int kind = 0; kind < 3; ++kind) {
            BYTE grays = 0, halftone = 0;
            enhanced->value(kind, 0, grays);
            enhanced->value(kind, 1, halftone);
            adjust[0][kind] = lookupMappedValue(setting::neutralGreysChoiceMap, holder, grays);
            adjust[1][kind] = lookupMappedValue(setting::halftoneChoiceMap, holder, halftone);
        }
        BYTE edge = 0, colour = 0;
        enhanced->value(3, 2, edge);
        enhanced->value(3, 3, colour);
        edgeControl = lookupMappedValue(setting::edgeControlChoiceMap, holder, edge);
        srgb = lookupMappedValue(setting::srgbColorChoiceMap, holder, colour);
    }
    // Compares object kinds 0 and 1 only. If their first values are 2 and 2 but their halftones 1
    // and 3, the result is 0, and wantedPalette may answer 2.
    if (form != ControlForm::kNone)
        fSharedPalette = adjust[0][1] == adjust[0][0] && adjust[1][1] == adjust[1][0];

    for (int id = 1; id <= 9; ++id) {
        const PaletteForm& palette = kPalettes[id - 1];
        const int kind = palette.objectKind;
        // Only the adjusted string reads the third and fourth values. The enhanced form uses the
        // plain string and sends its adjustments in the rows below.
        send(form == ControlForm::kPlain ? palette.adjusted : palette.plain,
             {id, 2, adjust[0][kind], adjust[1][kind]});
    }
    if (form == ControlForm::kEnhanced) {
        // Each row ends a four-byte block after the fixed 09: a selector, the object kind or 3 for
        // values not tied to one kind, and the value. An edge control of 2 gives {2, 3, 1} and {3,
        // 3, 2}; 0 gives 0 in both.
        const LONG rows[9][3] = {{4, 0, adjust[0][0]}, {0, 0, adjust[1][0]}, {4, 1, adjust[0][1]},
                                 {0, 1, adjust[1][1]}, {4, 2, adjust[0][2]}, {0, 2, adjust[1][2]},
                                 {2, 3, edgeControl != 0 ? 1 : 0}, {3, 3, edgeControl}, {1, 3, srgb}};
        for (const auto& row : rows)
            send("#1B*o4W#09%fC%I1%fD%I1%fE%I1", {0, 0, row[0], row[1], row[2]});
    }
    // The loop left palette 9 selected in the printer without noting it in fHeld, so the record is
    // dropped before palette 1 is selected.
    fHeld.forgetPalettes();
    selectPalette(1);
}
