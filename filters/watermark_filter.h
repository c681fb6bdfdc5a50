// Puts the job's watermark on its pages: on every page, or on the first page
// only, a mark command goes in front of the page end so that it prints over
// the page. The selected watermark comes with the document (group 379: mode
// 382, flag 381 and the record's text, font, style, colour and shade); the
// filter turns it into a font description and a colour and asks the render
// device for a font and for the mark command. A device that makes no font
// or no command leaves the pages unmarked, and so does a page without a
// medium to make the mark for.
//
// Ownership: the filter owns the mark command until a page end takes it,
// and its copies of the media; the render device is borrowed for the
// document. Only the stage part is stored.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "graphics/rgb_color.h"
#include "pipeline/peripheral.h"
#include "platform/gdi/logfont.h"

#include <memory>
#include <string>

class GMedia;
class GRenderDevice;

class GWatermarkFilter : public WithVersionOnly<GPeripheral> {
    PD_PERSISTENT_CLASS(GWatermarkFilter, GPeripheral, 1102)

public:
    enum Mode : LONG { kOff = 0, kFirstPageOnly = 1, kEveryPage = 2 };

    GWatermarkFilter();
    GWatermarkFilter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& objectId);
    /// The stage part; no watermark, no media, no device.
    GWatermarkFilter(const GWatermarkFilter& other);
    ~GWatermarkFilter() override;

    GCommand* transform(GCommand* command) override;
    bool transforms(RWClassID kind) const override;
    bool transformsByKindAlone() const override { return true; }
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    DWORD featureFlags() const override { return 0; }
    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd*) override { return static_cast<WORD>(endDocument()); }
    WORD handleManualDuplexFirstHalf(GManualDuplexFirstHalf*) override { return 0; }
    WORD handleJobAbort(GJobAbort*) override { return static_cast<WORD>(endDocument()); }

    /// The mark's colour for shade level `shade` (255 counts as 232): a
    /// colour keeps full intensity in its own channels and takes the shade
    /// in the others; grey, or everything when the device forces text
    /// black, is the shade on all three. Answers 1.
    virtual int shadeColour(SHORT shade, SHORT& red, SHORT& green, SHORT& blue);
    /// Reads the mode and, when a mark is wanted, its style; answers what
    /// readMarkStyle answers, else 0.
    virtual int loadSettings(const MPersistent* group);
    /// Makes the mark for the page whose medium is `markMedia`; nothing
    /// without a style or a medium.
    virtual void buildMark();
    virtual void releaseMark();
    /// Lets go of the mark, its font and the media copies; answers 0.
    virtual int endDocument();
    /// Reads the watermark's text, font and colour; answers 1.
    virtual int readMarkStyle(const MPersistent* group);

    LONG mode() const { return fMode; }
    LONG pageCount() const { return fPageCount; }
    /// The font description the device is asked for.
    LOGFONTW fontDescription() const;

private:
    GCommand* startPage(GCommand* pageStart);
    GCommand* endPage(GCommand* pageEnd);
    bool marksThisPage() const;

    GRenderDevice* fRenderDevice = nullptr;  // borrowed for the document
    LONG fPageCount = 0;
    LONG fMode = kOff;
    LONG fLoaded = 0;
    GCountedRef fMarkCommand;
    std::unique_ptr<GMedia> fMarkMedia;
    std::unique_ptr<GMedia> fNextMedia;
    std::u16string fText;
    std::u16string fFaceName;
    LONG fHeight = 0;
    LONG fWidth = 0;
    LONG fCharSet = 1;
    LONG fOutPrecision = 4;
    LONG fClipPrecision = 0;
    LONG fQuality = 0;
    LONG fPitchAndFamily = 0;
    LONG fWeight = 400;
    LONG fItalic = 0;
    LONG fUnderline = 0;
    LONG fStrikeOut = 0;
    SHORT fSize = 0;
    GRGBColor fColour;
    SHORT fShade = 0;
    LONG fValue396 = 0;
    LONG fValue397 = 0;
    LONG fOrientationMode = 0;
    LONG fAngle = 0;
    DWORD fFont = 0;
    DWORD fFontData = 0;
};
