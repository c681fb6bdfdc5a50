#include "fonts/font.h"

#include "fonts/download_table.h"
#include "fonts/downloaded_font.h"
#include "pipeline/render_device.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kFontVersion = 1;

// What a handle without a body describes.
const GFontDescriptionRecord kNoDescription;
const GFontRenderingRecord kNoRendering;

}  // namespace

GFont::GFont(GFontImp* imp, GRenderDevice* owner) : fOwner(owner) {
    bind(imp);
}

GFont::GFont(const GFont& other) : MPersistent(other), fOwner(other.fOwner) {
    bind(other.fImp);
}

GFont::~GFont() {
    releaseImp();
}

void GFont::bind(GFontImp* imp) {
    fImp = imp;
    if (fImp)
        fImp->raiseUseCount();
}

void GFont::releaseImp() {
    GFontImp* imp = fImp;
    fImp = nullptr;
    if (!imp)
        return;
    if (imp->lowerUseCount() <= 0)
        delete imp;
    else
        imp->setPlatformFont(nullptr);
}

const GFontDescriptionRecord& GFont::metrics() const {
    return fImp ? fImp->metrics() : kNoDescription;
}

const GFontRenderingRecord& GFont::renderingValues() const {
    return fImp ? fImp->renderingValues() : kNoRendering;
}

void GFont::setUnitsPerEm(SHORT n) {
    if (fImp)
        fImp->setUnitsPerEm(n);
}

int GFont::measureText(const GTextString& text, GArrayHolder<SHORT>& widths) {
    return fImp ? fImp->measureText(text, widths) : 0;
}

int GFont::measureRange(WORD first, WORD last, GArrayHolder<SHORT>& widths) {
    return fImp ? fImp->measureRange(first, last, widths) : 0;
}

int GFont::underlineMetrics(SHORT& position, SHORT& thickness) {
    return fImp ? fImp->underlineMetrics(position, thickness) : 0;
}

int GFont::strikeoutMetrics(SHORT& position, SHORT& thickness) {
    return fImp ? fImp->strikeoutMetrics(position, thickness) : 0;
}

void GFont::setFontNumber(SHORT n) {
    if (fImp)
        fImp->setFontNumber(n);
}

void GFont::setWriterValue(LONG v) {
    if (fImp)
        fImp->setWriterValue(v);
}

void GFont::setPlatformFont(void* platformFont) {
    if (fImp)
        fImp->setPlatformFont(platformFont);
}

GRenderDevice* GFont::exchangeOwner(GRenderDevice* device) {
    GRenderDevice* previous = fOwner;
    fOwner = device;
    return previous;
}

void GFont::setDownloadedFont(GDownloadedFontRef* reference) {
    if (fImp)
        fImp->setDownloadedFont(reference);
    else
        delete reference;
}

GDownloadedFontRef* GFont::takeDownloadedFont() {
    return fImp ? fImp->takeDownloadedFont() : nullptr;
}

int GFont::cacheGlyphsOfText(const GTextString& text, int mode) {
    if (!fImp)
        return 0;
    if (kindFlags() & GFontRenderingRecord::kResidentStandsIn)
        return 1;
    if (fImp->cachesGlyphs() != 1)
        return 0;
    return fImp->hasGlyphsForText(text, mode);
}

int GFont::cacheGlyphRange(int mode, LONG codeType) {
    if (!fImp)
        return 0;
    if (kindFlags() & GFontRenderingRecord::kResidentStandsIn)
        return 1;
    if (fImp->cachesGlyphs() != 1)
        return 0;
    return fImp->hasGlyphsForRange(mode, codeType);
}

int GFont::markUsedCodes(const GTextString& text) {
    return fImp ? fImp->markUsedCodes(text) : 0;
}

int GFont::reproduceUsedGlyphs() {
    return fImp ? fImp->reproduceUsedGlyphs() : 0;
}

bool GFont::equalContents(const MPersistent* other) const {
    const auto* font = dynamic_cast<const GFont*>(other);
    if (!font || !MPersistent::equalContents(other))
        return false;
    if (fImp == font->fImp)
        return true;
    return fImp && font->fImp && fImp->equalContents(font->fImp);
}

std::uint32_t GFont::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 16;
}

// The body is not written here: it goes into the owner device's download
// table, which a spooling filter saves beside the page.
void GFont::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    const DWORD ownerId = fOwner ? static_cast<DWORD>(fOwner->deviceId()) : 0;
    out << kFontVersion << ownerId;
    if (fImp)
        fImp->markStored(ownerId);
    out << (fImp ? fImp->fontId() : DWORD{0}) << (fImp ? fImp->generation() : DWORD{0});
    GDownloadTable* table = fOwner ? fOwner->downloadTable() : nullptr;
    if (fImp && table && out.good())
        table->add(fImp);
}

void GFont::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kFontVersion))
        return;
    DWORD ownerId = 0;
    DWORD fontId = 0;
    DWORD generation = 0;
    in >> ownerId >> fontId >> generation;
    if (in.bad())
        return;
    releaseImp();
    fOwner = renderDeviceForHandle(static_cast<LONG>(ownerId));
    GDownloadTable* table = fOwner ? fOwner->downloadTable() : nullptr;
    if (table)
        fImp = table->find(fontId, generation);  // the table counted this use
}
