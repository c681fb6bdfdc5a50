/*
 * Makes a watermark command for each page that wants one and sends it on together with the page
 * end. The document start reads mode, text, font and colour; a page start counts the page and
 * copies its medium; the page end has buildMark ask the render device for font and graphic, then
 * wraps the result and the page end in one composite. The mark is given away each time, so the
 * next marked page builds its own from the same style. The end of the document or an abort drops
 * what is left.
 */
#include "filters/watermark_filter.h"

#include "filters/filter_settings.h"
#include "framework/device/media.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/command_composite.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <algorithm>

namespace {

constexpr WORD kBold = 0x01;
constexpr WORD kItalic = 0x02;
constexpr WORD kUnderline = 0x04;
constexpr WORD kStrikeOut = 0x08;

/// A full shade would print the mark as solid as the text under it.
constexpr SHORT kFullShade = 255;
constexpr SHORT kStrongestShade = 232;

// A missing setting reads as 0, the same as a stored 0. Where the difference matters, as for the
// mode and the draw flag in loadSettings, valueIn is asked directly.
SHORT shortOf(const MPersistent* group, DWORD id) {
    const GValueAttribute* value = valueIn(group, id);
    return value ? value->value() : 0;
}

std::u16string wideOf(const MPersistent* group, DWORD id) {
    std::u16string wide;
    if (const GStringAttribute* text = stringIn(group, id))
        toWideString(std::string(text->value().data(), text->value().length()), wide);
    return wide;
}

}  // namespace

GWatermarkFilter::GWatermarkFilter() = default;

GWatermarkFilter::GWatermarkFilter(const RWCString& name, GState* initial, GConfiguration* configuration,
                                   const DWORD& objectId)
    : WithVersionOnly(name, initial, configuration, objectId, 0, 6, 2) {}

GWatermarkFilter::GWatermarkFilter(const GWatermarkFilter& other) : WithVersionOnly(other) {}

// The device may be gone by now: a font it made was released with the mark
// or at the document's end.
GWatermarkFilter::~GWatermarkFilter() = default;

// Only the kinds `transforms` names get past its list, so a chain that
// skips this stage for the other kinds skips nothing it would have done.
GCommand* GWatermarkFilter::transform(GCommand* command) {
    if (!transforms(command->isA()))
        return command;
    switch (command->isA()) {
    case GPageStart::kClassNumber:
        return startPage(command);
    case GPageEnd::kClassNumber:
        return endPage(command);
    default:
        return GPeripheral::transform(command);
    }
}

// The answer must depend on the kind alone, as transformsByKindAlone promises, and not on fMode or
// other state. A kind that transform is to handle has to be listed here as well, or it is passed
// through untouched.
bool GWatermarkFilter::transforms(RWClassID kind) const {
    switch (kind) {
    case GDocumentStart::kClassNumber:
    case GDocumentEnd::kClassNumber:
    case GManualDuplexFirstHalf::kClassNumber:
    case GPageStart::kClassNumber:
    case GPageEnd::kClassNumber:
        return true;
    default:
        return false;
    }
}

bool GWatermarkFilter::marksThisPage() const {
    // The page start has already counted the page, so the first page is 1 at its start and at its
    // end alike.
    return fMode == kEveryPage || (fMode == kFirstPageOnly && fPageCount == 1);
}

GCommand* GWatermarkFilter::startPage(GCommand* pageStart) {
    // Unmarked pages count too; otherwise a later page could pass for the first.
    ++fPageCount;
    if (!marksThisPage())
        return pageStart;
    if (const GMedia* media = mediaIn(pageStart->peekAttributes(), setting::media)) {
        // A copy, because the medium is needed again at the page end, when the page start's state
        // may be gone.
        fNextMedia = std::make_unique<GMedia>(*media);
        if (!fMarkMedia)
            fMarkMedia = std::make_unique<GMedia>(*media);
    }
    return pageStart;
}

GCommand* GWatermarkFilter::endPage(GCommand* pageEnd) {
    if (!marksThisPage())
        return pageEnd;
    // The move leaves fNextMedia empty, so a page whose start brings no medium reaches buildMark
    // with none instead of the medium of an earlier page.
    fMarkMedia = std::move(fNextMedia);
    if (!fMarkCommand)
        buildMark();
    if (!fMarkCommand)
        return pageEnd;
    auto* marked = new GCommandComposite(0);
    // The mark goes in before the page end, and the filter's own reference is dropped only once
    // the composite has the command.
    marked->add(fMarkCommand.get());
    marked->add(pageEnd);
    fMarkCommand.reset();
    return marked;
}

WORD GWatermarkFilter::handleDocumentStart(GDocumentStart* start) {
    fPageCount = 0;
    // Set before loadSettings, which keeps the mode off when there is no device.
    fRenderDevice = start->renderDevice();
    const GAttributeComposite* document = start->peekAttributes();
    loadSettings(document ? document->findById(setting::watermarkGroup) : nullptr);
    if (fMode == kOff)
        deactivate();
    return 0;
}

int GWatermarkFilter::loadSettings(const MPersistent* group) {
    // Off until proven otherwise: each early return below leaves no mark wanted and no style
    // loaded.
    fMode = kOff;
    fLoaded = 0;
    fMarkCommand.reset();
    if (!fRenderDevice)
        return 0;
    // The stored numbers are not the Mode values: 0 means every page, 1 the first page only, and
    // anything else or a missing value is off.
    if (const GValueAttribute* mode = valueIn(group, setting::watermarkMode))
        fMode = mode->value() == 0 ? kEveryPage : mode->value() == 1 ? kFirstPageOnly : kOff;
    if (fMode == kOff)
        return 0;
    const GValueAttribute* selected = valueIn(group, setting::watermarkDrawFlag);
    // The mark is drawn only for a flag that is present and 0; a missing flag turns it off like a
    // non-zero one.
    if (!selected || selected->value() != 0) {
        fMode = kOff;
        return 0;
    }
    // Lets buildMark and releaseMark go to the device for this document.
    fLoaded = 1;
    return readMarkStyle(group);
}

int GWatermarkFilter::readMarkStyle(const MPersistent* group) {
    // The height stays 0 here, since it depends on the resolution of a medium that only a page
    // brings; buildMark fills it in.
    fHeight = fWidth = fClipPrecision = fQuality = fPitchAndFamily = 0;
    fCharSet = 1;
    fOutPrecision = 4;
    fText = wideOf(group, setting::watermarkText);
    fFaceName = wideOf(group, setting::watermarkFace);
    fCharSet = shortOf(group, setting::watermarkCharSet);
    const auto style = static_cast<WORD>(shortOf(group, setting::watermarkStyle));
    // The style is a set of bits: 5 is bold and underline, giving weight 700 with fUnderline 1 and
    // the other two 0.
    fWeight = (style & kBold) ? 700 : 400;
    fItalic = (style & kItalic) ? 1 : 0;
    fUnderline = (style & kUnderline) ? 1 : 0;
    fStrikeOut = (style & kStrikeOut) ? 1 : 0;
    fWidth = shortOf(group, setting::watermarkFontWidth);
    fSize = shortOf(group, setting::watermarkFontSize);
    fOrientationMode = shortOf(group, setting::watermarkAngleMode);
    fAngle = shortOf(group, setting::watermarkAngle);
    fValue396 = shortOf(group, setting::watermarkSpare396);
    fValue397 = shortOf(group, setting::watermarkSpare397);
    fShade = shortOf(group, setting::watermarkShade);
    // Local copies, because shadeColour overwrites its arguments with the final channels.
    SHORT red = shortOf(group, setting::watermarkRed);
    SHORT green = shortOf(group, setting::watermarkGreen);
    SHORT blue = shortOf(group, setting::watermarkBlue);
    shadeColour(fShade, red, green, blue);
    fColour = GRGBColor(static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue), 255);
    return 1;
}

int GWatermarkFilter::shadeColour(SHORT shade, SHORT& red, SHORT& green, SHORT& blue) {
    const SHORT level = shade == kFullShade ? kStrongestShade : shade;
    // Only zero or non-zero counts, not the strength: red 200, green 0, blue 0 at shade 100
    // becomes 255, 100, 100, and red 1 would give the same. Three zero or three non-zero channels
    // are grey and become 100, 100, 100.
    const bool r = red != 0, g = green != 0, b = blue != 0;
    const bool grey = (fRenderDevice && fRenderDevice->isTextForcedBlack()) || (r == g && g == b);
    red = !grey && r ? 255 : level;
    green = !grey && g ? 255 : level;
    blue = !grey && b ? 255 : level;
    return 1;
}

LOGFONTW GWatermarkFilter::fontDescription() const {
    LOGFONTW font{};
    font.lfHeight = fHeight;
    font.lfWidth = fWidth;
    font.lfWeight = fWeight;
    font.lfItalic = static_cast<BYTE>(fItalic);
    font.lfUnderline = static_cast<BYTE>(fUnderline);
    font.lfStrikeOut = static_cast<BYTE>(fStrikeOut);
    font.lfCharSet = static_cast<BYTE>(fCharSet);
    font.lfOutPrecision = static_cast<BYTE>(fOutPrecision);
    font.lfClipPrecision = static_cast<BYTE>(fClipPrecision);
    font.lfQuality = static_cast<BYTE>(fQuality);
    font.lfPitchAndFamily = static_cast<BYTE>(fPitchAndFamily);
    // One place is kept back, so a long face name is cut and still ends in the zero that the
    // cleared structure provides.
    const size_t length = std::min(fFaceName.size(), LF_FACESIZE - 1);
    std::copy_n(fFaceName.begin(), length, font.lfFaceName);
    return font;
}

// The mark is made for the medium of its page; without one there is no
// size to make it for, and the page goes unmarked.
void GWatermarkFilter::buildMark() {
    fMarkCommand.reset();
    if (fLoaded != 1 || !fRenderDevice || !fMarkMedia)
        return;
    if (fFont == 0) {
        // Points to device units, negative because GDI then takes the height as that of the
        // characters without internal leading: 600 dpi and size 36 give 600 * 36 / -72 = -300. It
        // must be set before fontDescription reads it.
        fHeight = static_cast<LONG>(fMarkMedia->xResolution()) * fSize / -72;
        const GShortPair size = fMarkMedia->size();
        const SHORT paperSize[2] = {size.x, size.y};
        fFont = fRenderDevice->createMarkFont(fontDescription(), paperSize, fFontData);
    }
    if (fFont != 0) {
        fMarkCommand.reset(
            fRenderDevice->createMarkGraphic(fText, fFont, fFontData, fColour, fMarkMedia.get(), fCharSet).release());
        // The font is given back whether or not the device made a graphic.
        fRenderDevice->releaseMarkFont(fFont);
    }
}

void GWatermarkFilter::releaseMark() {
    fMarkCommand.reset();
    // This calls into the borrowed device, so it has to run while the device still exists.
    if (fLoaded == 1 && fRenderDevice)
        fRenderDevice->releaseMarkFont(fFont);
}

int GWatermarkFilter::endDocument() {
    releaseMark();
    // Without the media copies, a mark of the next document cannot be made for a medium of this
    // one.
    fMarkMedia.reset();
    fNextMedia.reset();
    return 0;
}
