#include "fonts/download_face.h"

#include "fonts/text_string_graphic.h"
#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/object_io.h"

#include <cstring>

namespace {
constexpr DWORD kDownloadFaceVersion = 1;
}  // namespace

GDownloadFace::GDownloadFace(GFont* font, LONG codeType) : GCommand(0), fFont(font), fCodeType(codeType) {}

GDownloadFace::GDownloadFace(const GDownloadFace& other)
    : GCommand(other), fFont(other.fFont ? other.fFont->copy() : nullptr), fCodeType(other.fCodeType) {}

WORD GDownloadFace::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleDownloadFace(this);
}

int GDownloadFace::setFont(GFont* font) {
    MPersistent* previous = fFont.get();
    if (previous)
        previous->take();
    fFont.reset(font);
    if (previous)
        previous->release();
    return 1;
}

void GDownloadFace::setFaceName(const char* name) {
    fFaceName.fill(0);
    if (name)
        std::strncpy(fFaceName.data(), name, kMaxFaceName);
}

void GDownloadFace::faceName(char* buffer) const {
    std::memcpy(buffer, fFaceName.data(), fFaceName.size());
}

void GDownloadFace::cacheGlyphs() const {
    if (font())
        font()->cacheGlyphRange(glyphCacheMode(*font()), fCodeType);
}

void GDownloadFace::makeSelfContained() {
    cacheGlyphs();
}

bool GDownloadFace::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA())
        return false;
    const auto& that = static_cast<const GDownloadFace&>(*other);
    const MPersistent* mine = fFont.get();
    const MPersistent* theirs = that.fFont.get();
    return fCodeType == that.fCodeType && (mine == theirs || (mine && theirs && mine->equalContents(theirs)));
}

std::uint32_t GDownloadFace::binaryStoreSize() const {
    return GCommand::binaryStoreSize() + 4 + rwStoreSize(fFont.get()) + 4;
}

void GDownloadFace::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    cacheGlyphs();
    out << kDownloadFaceVersion;
    rwWriteObject(out, fFont.get());
    out << fCodeType;
}

void GDownloadFace::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (in.bad() || !restoreVersion(in, kDownloadFaceVersion))
        return;
    fFont.reset(rwReadObjectAs<GFont>(in));
    in >> fCodeType;
}
