#include "fonts/downloaded_font_list.h"

#include "fonts/font.h"

#include <algorithm>

namespace {

constexpr DWORD kNeverEvicted = 0xFFFFFFFF;

}  // namespace

bool GDownloadedFontList::evictableKind(LONG kind) const {
    return kind == GDownloadedFont::kBitmapGlyphs || kind == GDownloadedFont::kTrueTypeData;
}

bool GDownloadedFontList::isEvictable(const GDownloadedFontRef& reference) const {
    return evictableKind(reference.kind()) && reference.bytes() > 0 && reference.stamp() != kNeverEvicted;
}

GDownloadedFontList::~GDownloadedFontList() {
    for (Node& node : fNodes)
        node.reference->clearListed();
}

// A writer may set a list aside for a while (the PostScript writer does
// while a form's content goes to the printer's disk), and its records stay
// listed there: being listed is not enough.
bool GDownloadedFontList::holds(const GDownloadedFontRef& reference) const {
    if (!reference.listed())
        return false;
    return std::any_of(fNodes.begin(), fNodes.end(),
                       [&](const Node& node) { return node.reference->record() == reference.record(); });
}

GDownloadedFontRef* GDownloadedFontList::heldFor(GFont& font, const GPdl* writer) {
    if (GDownloadedFontRef* held = font.downloadedFont()) {
        if (held->record()->writer() == writer && holds(*held))
            return held;
        delete font.takeDownloadedFont();
    }
    GDownloadedFontRef* found = findMatching(font);
    if (found)
        font.setDownloadedFont(found);
    return found;
}

DWORD GDownloadedFontList::totalBytes() const {
    DWORD total = 0;
    for (const Node& node : fNodes)
        total += node.reference->bytes();
    return total;
}

void GDownloadedFontList::add(const GFontDescriptionRecord& description, const GFontRenderingRecord& rendering,
                              GDownloadedFontRef* reference) {
    if (!reference)
        return;
    fNodes.push_back(Node{description, rendering, std::unique_ptr<GDownloadedFontRef>(reference)});
}

DWORD GDownloadedFontList::evictLeastRecentlyUsed() {
    GDownloadedFontRef* oldest = nullptr;
    for (const Node& node : fNodes) {
        if (isEvictable(*node.reference) && (!oldest || node.reference->stamp() < oldest->stamp()))
            oldest = node.reference.get();
    }
    if (!oldest)
        return 0;
    const DWORD bytes = oldest->bytes();
    oldest->release();
    return bytes;
}

void GDownloadedFontList::releaseAll() {
    for (Node& node : fNodes)
        node.reference->release();
}
