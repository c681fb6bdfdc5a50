#include "filters/booklet_filter.h"

#include "filters/filter_settings.h"
#include "filters/nup_filter.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <utility>

namespace {

constexpr DWORD kNupFilterId = 1101;
// Two pages side by side, printed on both sides, in booklet order.
constexpr DWORD kBookletFeatures = 0x02 | 0x04 | 0x08 | 0x10 | 0x20;
// Two-sided printing as a booklet turns its sheets.
constexpr SHORT kBookletDuplex = 2;

GShortPair swapped(GShortPair pair) {
    return {pair.y, pair.x};
}

/// The media a sheet is printed on: the target `sheet` turned to the
/// document's orientation, with the document media's type.
GMedia* sheetMedia(const GMedia& sheet, const GMedia& document, LONG orientation) {
    GMedia* media = nullptr;
    const LONG target = sheet.orientation();
    if (target == orientation) {
        media = sheet.copy();
    } else {
        const bool sameAxis = target % 180 == orientation % 180;
        const auto pair = [sameAxis](GShortPair value) { return sameAxis ? value : swapped(value); };
        media = new GMedia(RWCString(), pair(sheet.size()), pair(sheet.printableSize()), pair(sheet.printableOrigin()),
                           target, sheet.mediaId(), sheet.xResolution(), sheet.yResolution(), setting::mediaPoolEntry, 0,
                           RWCString(), RWCString());
    }
    media->setMediaType(document.mediaType());
    media->setObjectId(setting::media);
    return media;
}

void bookletFilterSetValue(GAttributeComposite& state, DWORD id, SHORT value) {
    if (GValueAttribute* found = valueIn(&state, id))
        found->setValue(value);
    else
        state.add(new GValueAttribute(value, id));
}

struct SheetSide {
    WORD tray = 0;
    RWCString mediaType;
};

SheetSide sideOf(const GAttributeComposite& page) {
    SheetSide side;
    side.tray = static_cast<WORD>(settingValue(&page, setting::paperSource).value_or(0));
    if (const GMedia* media = mediaIn(&page, setting::media))
        side.mediaType = media->mediaType();
    return side;
}

void setSide(GAttributeComposite& page, const SheetSide& side) {
    if (GValueAttribute* tray = valueIn(&page, setting::paperSource))
        tray->setValue(static_cast<SHORT>(side.tray));
    if (GMedia* media = mediaIn(&page, setting::media))
        media->setMediaType(side.mediaType);
}

}  // namespace

GBookletFilter::GBookletFilter(const DWORD& objectId) : WithVersionOnly(objectId) {}

GBookletFilter::GBookletFilter(const GBookletFilter& other) : WithVersionOnly(other) {}

GBookletFilter::~GBookletFilter() = default;

bool GBookletFilter::equalContents(const MPersistent* other) const {
    return other && other->isA() == isA() && GPeripheral::equalContents(other);
}

void GBookletFilter::reset() {
    GPeripheral::reset();
    fInnerNupFilter.reset();
}

GNupFilter& GBookletFilter::innerNupFilter() {
    if (!fInnerNupFilter)
        fInnerNupFilter = std::make_unique<GNupFilter>("Booklet::NupFilter", nullptr, nullptr, kNupFilterId,
                                                       fSpool.renderDevice());
    return *fInnerNupFilter;
}

GScaleFactors GBookletFilter::pageScale(GState*, GState* pageState, LONG pageNumber, LONG* mode) {
    if ((mode && *mode == 3) || !fSavedDocumentState)
        return {0.0F, 0.0F};
    const GScaleFactors factors = innerNupFilter().pageScale(static_cast<GState*>(fSavedDocumentState.get()),
                                                             pageState, pageNumber, mode);
    if (mode)
        *mode = 3;
    return factors;
}

void GBookletFilter::discard() {
    fSpool.discard();
    fInnerNupFilter.reset();
    fSavedDocumentState.reset();
    fSavedPageState.reset();
}

GCommand* GBookletFilter::transform(GCommand* command) {
    const RWClassID kind = command->isA();
    if (kind == GDocumentStart::kClassNumber)
        fFirstHalfSeen = 0;
    if (kind == GDocumentEnd::kClassNumber && fFirstHalfSeen)
        return command;  // the first half ended the booklet
    if (kind == GManualDuplexFirstHalf::kClassNumber)
        fFirstHalfSeen = 1;
    GCommand* answer = fSpool.transform(command);
    if (answer == command && kind == GDocumentEnd::kClassNumber && isActive())
        return new GNoCommand(0);
    return answer;
}

void GBookletFilter::rewriteDocument(GAttributeComposite& document) {
    auto* layout = new GAttributeComposite(setting::pageLayoutGroup);
    layout->add(new GValueAttribute(2, setting::pagesPerSheet));
    layout->add(new GValueAttribute(0, setting::nupPageOrder));
    layout->add(new GValueAttribute(0, setting::nupBorders));
    if (MPersistent* old = document.removeById(setting::pageLayoutGroup))
        deleteIfUnheld(old);
    document.add(layout);
    bookletFilterSetValue(document, setting::duplex, kBookletDuplex);
    const GMedia* media = mediaIn(&document, setting::media);
    const GMedia* sheet = mediaIn(&document, setting::bookletMedia);
    if (media && sheet) {
        GMedia* replacement = sheetMedia(*sheet, *media, settingValue(&document, setting::orientation).value_or(0));
        if (MPersistent* old = document.removeById(setting::media))
            deleteIfUnheld(old);
        document.add(replacement);
    }
}

WORD GBookletFilter::handleDocumentStart(GDocumentStart* start) {
    GRenderDevice* device = start->renderDevice();
    GAttributeComposite* document = start->peekAttributes();
    if (!document)
        return 0;
    const SHORT mode = settingValue(document, setting::booklet).value_or(0);
    if (mode == 0 || !device || device->isDriverLayoutOff()) {
        discard();
        deactivate();
        return 0;
    }
    fBookletMode = mode;
    if (mode > 0)
        fFeatureWord = kBookletFeatures;
    fBookletStacking = settingValue(document, setting::bookletStacking).value_or(0);
    discard();
    fPageCount = 0;
    fCoverTray = fInnerTray = 0;
    fCoverMediaType = fInnerMediaType = RWCString();
    if (const WORD status = fSpool.begin(start))
        return status;
    if (!fSpool.isSpooling())
        return 0;
    rewriteDocument(*document);
    fSavedDocumentState.reset(document->deepCopy());
    return 0;
}

WORD GBookletFilter::handlePageStart(GPageStart* start) {
    if (!fSpool.isSpooling())
        return 0;
    // The lock stays with the page until its end (or a discard).
    fSpool.enterLock();
    ++fPageCount;
    if (GAttributeComposite* page = start->peekAttributes()) {
        bookletFilterSetValue(*page, setting::duplex, kBookletDuplex);
        if (fPageCount == 1)
            fSavedPageState.reset(page->deepCopy());
    }
    return fSpool.openPage(start, fPageCount);
}

WORD GBookletFilter::handlePageEnd(GPageEnd* end) {
    if (!fSpool.hasOpenPage())
        return 0;
    if (!fSpool.closePage(end)) {
        discard();
        return GPageSpool::failureStatus();
    }
    fSpool.append(fSpool.takePage());
    const bool saved = fSpool.saveFontState();
    fSpool.leaveLock();
    return saved ? 0 : GPageSpool::failureStatus();
}

std::vector<DWORD> GBookletFilter::outsideInOrder(DWORD count, SHORT mode) {
    std::vector<DWORD> order;
    for (DWORD i = 0; i < count / 2; ++i) {
        const DWORD a = i + 1;
        const DWORD b = count - i;
        const bool aFirst = (mode == 2) == (i % 2 == 0);
        order.push_back(aFirst ? a : b);
        order.push_back(aFirst ? b : a);
    }
    return order;
}

std::vector<DWORD> GBookletFilter::middleOutOrder(DWORD count, SHORT mode) {
    std::vector<DWORD> order;
    const DWORD half = count / 2;
    for (DWORD g = 0; g < count / 4; ++g) {
        const DWORD up1 = half + 1 + 2 * g;
        const DWORD down1 = half - 2 * g;
        const DWORD up2 = half + 2 + 2 * g;
        const DWORD down2 = half - 1 - 2 * g;
        if (mode == 2)
            order.insert(order.end(), {down2, up2, up1, down1});
        else
            order.insert(order.end(), {up2, down2, down1, up1});
    }
    return order;
}

bool GBookletFilter::harmonise(int step, GCommand* a, GCommand* b) {
    const bool differed = fCoverTray != fInnerTray || fCoverMediaType != fInnerMediaType;
    bool answer = differed;
    if (a->isA() == GCommandCompositeOnDisk::kClassNumber) {
        GPageSpool::editPageStart(a, [&](GAttributeComposite& page) {
            const SheetSide side = sideOf(page);
            if (step == 0) {
                fCoverTray = fInnerTray = side.tray;
                fCoverMediaType = fInnerMediaType = side.mediaType;
            } else if (step == 1) {
                answer = side.mediaType != fCoverMediaType || side.tray != fCoverTray;
                fInnerTray = side.tray;
                fInnerMediaType = side.mediaType;
                setSide(page, {fCoverTray, fCoverMediaType});
            } else if (differed) {
                setSide(page, {fInnerTray, fInnerMediaType});
            }
        });
    }
    const SheetSide onB = step == 2 ? SheetSide{fInnerTray, fInnerMediaType} : SheetSide{fCoverTray, fCoverMediaType};
    GPageSpool::editPageStart(b, [&onB](GAttributeComposite& page) { setSide(page, onB); });
    return answer;
}

// The cover sheet (pages 1, 2, n - 1, n) takes the first page's tray and
// media type, the next sheet's outer side (3 and n - 2) the second page's.
void GBookletFilter::impose() {
    std::vector<GCountedRef>& pages = fSpool.pages();
    const auto count = static_cast<DWORD>(pages.size());
    const auto at = [&pages](DWORD position) { return static_cast<GCommand*>(pages[position - 1].get()); };
    std::vector<DWORD> order;
    if (fBookletStacking == 1) {
        if (count >= 4) {
            harmonise(0, at(1), at(count));
            if (harmonise(1, at(2), at(count - 1)) && count / 4 > 1)
                harmonise(2, at(3), at(count - 2));
        }
        order = middleOutOrder(count, fBookletMode);
    } else {
        for (DWORD i = 0; i < 3 && i < count / 2; ++i)
            harmonise(static_cast<int>(i), at(i + 1), at(count - i));
        order = outsideInOrder(count, fBookletMode);
    }
    for (const DWORD position : order)
        fSpool.replayEntry(pages[position - 1]);
}

WORD GBookletFilter::finish(GCommand* ending) {
    if (!fSpool.hasReplay() || !fSpool.isSpooling())
        return 0;
    while (fPageCount % 4 != 0 && fSavedPageState) {
        fSpool.appendBlankPage(static_cast<GState*>(fSavedPageState->deepCopy()));
        ++fPageCount;
    }
    fSavedPageState.reset();
    impose();
    fSpool.replayEntry(GCountedRef(ending));
    GCommandComposite* replay = fSpool.replay();
    GCommand* answer = innerNupFilter().process(replay);
    fInnerNupFilter.reset();
    if (answer && answer != replay) {
        // A new answer is ours: an error the n-up filter met.
        const GCountedRef held(answer);
        if (answer->isA() == GErrorCommand::kClassNumber)
            return static_cast<const GErrorCommand*>(answer)->errorCode();
    }
    // The sheets are laid out: later stages must not lay them out again.
    if (auto* start = static_cast<GCommand*>(replay->findByClass(GDocumentStart::kClassNumber))) {
        if (GAttributeComposite* document = start->peekAttributes()) {
            if (MPersistent* layout = document->removeById(setting::pageLayoutGroup))
                deleteIfUnheld(layout);
        }
    }
    fSpool.endSpooling();
    return 0;
}

WORD GBookletFilter::handleDocumentEnd(GDocumentEnd* end) {
    return finish(end);
}

WORD GBookletFilter::handleManualDuplexFirstHalf(GManualDuplexFirstHalf* half) {
    return finish(half);
}

WORD GBookletFilter::handleJobAbort(GJobAbort*) {
    discard();
    return 0;
}
