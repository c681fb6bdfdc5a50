// The PostScript writer's side of forms kept on the printer's disk. Once a
// form's store procedure runs, the printer writes everything after it into
// the form's file until the end marker, and runs that file, inside a
// dictionary of its own, wherever the form is placed. What the form's
// content downloads (fonts, their procedures, code-page mappings) is
// therefore defined only while the form runs, never for the page; and the
// page's downloads may be gone by the time the form is placed, as the page
// evicts fonts to make room. So while the content is captured the writer
// keeps the page's font bookkeeping aside and lets the form download all it
// uses on its own; at the marker the page's bookkeeping comes back as it
// was. Download numbers stay taken across the two, so that the form's font
// names never meet the page's. The same holds for the procedure sets and
// the drawing state: the form's content sends its whole state, and after
// it the page's next drawing sends its whole state again, placement
// included. The file keeps the space it starts in, where the form is
// placed, as the default space of the content's drawings.
#include "postscript/postscript.h"

#include "graphics/state.h"
#include "postscript/ps_downloaded_font.h"
#include "postscript/ps_emitter.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// The end of the data the store procedure's filter reads.
constexpr std::string_view kFormEndMarker = "%%VDP_ENDFORM";

}  // namespace

// A changed placement sends the whole drawing state after it.
void GPostScript::resendPlacement() {
    if (GTransformAttribute* placement = transformIn(attributesFor(setting::drawingState)))
        placement->setModified(1);
}

void GPostScript::beginFormCapture() {
    if (fPageState)
        return;
    auto page = std::make_unique<PageState>();
    page->list = exchangeDownloadedFontList(std::make_unique<GPSDownloadedFontList>());
    page->budget = budget();
    page->type1ProcsAdded = fType1ProcsAdded;
    page->type3ProcsAdded = fType3ProcsAdded;
    page->type42ProcsAdded = fType42ProcsAdded;
    page->subFonts = std::exchange(fSubFonts, {});
    page->type42Strings = std::exchange(fType42Strings, {});
    page->currentCodePage = std::exchange(fCurrentCodePage, 0);
    page->text = fText;
    resetTextState();
    page->placement = fPlacement;
    page->inDriverSpace = fInDriverSpace;
    page->procSetsWritten = fEmitter->procSetsWritten();
    fPageState = std::move(page);
    fCaptureTail.clear();
    fEmitter->keepFormSpace();
    fInDriverSpace = false;
    forgetHeldState();
}

// The filter ends the data at the marker wherever it stands, also inside
// an application's bytes or across two of its pieces.
void GPostScript::watchFormCapture(const BYTE* data, size_t length) {
    if (!fPageState)
        return;
    std::string seen = fCaptureTail;
    seen.append(reinterpret_cast<const char*>(data), length);
    if (seen.find(kFormEndMarker) != std::string::npos) {
        endFormCapture();
        return;
    }
    fCaptureTail = seen.substr(seen.size() - std::min(seen.size(), kFormEndMarker.size() - 1));
}

// The form's list goes with its records unlisted: fonts that still refer to
// them find the page's downloads again, and nothing the form downloaded is
// removed from the printer, where it never outlived the form.
void GPostScript::endFormCapture() {
    if (!fPageState)
        return;
    PageState& page = *fPageState;
    exchangeDownloadedFontList(std::move(page.list));
    budget() = page.budget;
    fType1ProcsAdded = page.type1ProcsAdded;
    fType3ProcsAdded = page.type3ProcsAdded;
    fType42ProcsAdded = page.type42ProcsAdded;
    fSubFonts = std::move(page.subFonts);
    fType42Strings = std::move(page.type42Strings);
    fCurrentCodePage = page.currentCodePage;
    fText = page.text;
    fPlacement = page.placement;
    fInDriverSpace = page.inDriverSpace;
    fEmitter->setProcSetsWritten(page.procSetsWritten);
    resendPlacement();
    fPageState.reset();
    fCaptureTail.clear();
    forgetHeldState();
}
