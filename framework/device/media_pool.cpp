#include "framework/device/media_pool.h"

#include "framework/device/media.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kMediaPoolVersion = 1;
constexpr GShortPair kAnySizeFrom{0, 0};
constexpr GShortPair kAnySizeTo{32767, 32767};

bool within(SHORT value, SHORT minimum, SHORT maximum) {
    return minimum <= value && value <= maximum;
}

}  // namespace

GMediaPoolIterator::GMediaPoolIterator(const GMediaPool& pool, LONG orientation, WORD xResolution,
                                       WORD yResolution, GShortPair minimumSize, GShortPair maximumSize)
    : fChildren(pool.createIterator()),
      fOrientation(orientation),
      fXResolution(xResolution),
      fYResolution(yResolution),
      fMinimumSize(minimumSize),
      fMaximumSize(maximumSize) {}

bool GMediaPoolIterator::advance() {
    while (fChildren->advance()) {
        if (passes(fChildren->current()))
            return true;
    }
    return false;
}

GMedia* GMediaPoolIterator::currentMedia() const {
    return asMedia(current());
}

bool GMediaPoolIterator::passes(MPersistent* child) const {
    const GMedia* media = asMedia(child);
    if (!media)
        return false;
    const GShortPair size = media->size();
    return media->orientation() == fOrientation && media->xResolution() == fXResolution &&
           media->yResolution() == fYResolution && within(size.width(), fMinimumSize.width(), fMaximumSize.width()) &&
           within(size.height(), fMinimumSize.height(), fMaximumSize.height());
}

std::uint32_t GMediaPool::binaryStoreSize() const {
    return GEnumAttribute::binaryStoreSize() + 4;
}

void GMediaPool::saveGuts(RWvostream& out) const {
    GEnumAttribute::saveGuts(out);
    out << kMediaPoolVersion;
}

void GMediaPool::restoreGuts(RWvistream& in) {
    GEnumAttribute::restoreGuts(in);
    // Any version is taken: the pool adds no field of its own.
    DWORD version = 0;
    in >> version;
}

std::unique_ptr<GMediaPoolIterator> GMediaPool::mediaIterator(LONG orientation, WORD xResolution,
                                                              WORD yResolution, GShortPair minimumSize,
                                                              GShortPair maximumSize) const {
    return std::make_unique<GMediaPoolIterator>(*this, orientation, xResolution, yResolution, minimumSize,
                                                maximumSize);
}

GMedia* GMediaPool::findMedia(SHORT mediaId, LONG orientation, WORD xResolution, WORD yResolution) const {
    GMediaPoolIterator media(*this, orientation, xResolution, yResolution, kAnySizeFrom, kAnySizeTo);
    while (media.advance()) {
        if (media.currentMedia()->mediaId() == mediaId)
            return media.currentMedia();
    }
    return nullptr;
}
