#include "framework/device/media.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kMediaVersion = 1;

SHORT sum16(SHORT a, SHORT b) {
    return static_cast<SHORT>(a + b);
}

// What lies beyond the printable area along one axis.
SHORT farMargin(SHORT size, SHORT origin, SHORT printable) {
    return static_cast<SHORT>(size - origin - printable);
}

}  // namespace

GMedia::GMedia(const RWCString& name, GShortPair size, GShortPair printableSize, GShortPair printableOrigin,
               LONG orientation, SHORT mediaId, WORD xResolution, WORD yResolution, const DWORD& objectId,
               WORD auxValue, const RWCString& auxName, const RWCString& mediaType)
    : GAttribute(objectId),
      fFields{name, size, printableSize, printableOrigin, orientation, xResolution, yResolution, auxValue,
              auxName, mediaType, mediaId} {}

void GMedia::printableRect(SHORT& left, SHORT& top, SHORT& right, SHORT& bottom) const {
    left = fFields.printableOrigin.x;
    top = fFields.printableOrigin.y;
    right = sum16(fFields.printableOrigin.x, fFields.printableSize.width());
    bottom = sum16(fFields.printableOrigin.y, fFields.printableSize.height());
}

SHORT GMedia::farMargins(GShortPair& margins) const {
    const Fields& f = fFields;
    margins.x = farMargin(f.size.width(), f.printableOrigin.x, f.printableSize.width());
    margins.y = farMargin(f.size.height(), f.printableOrigin.y, f.printableSize.height());
    return margins.y;
}

std::uint32_t GMedia::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + fFields.name.binaryStoreSize() + 6 * 2 + 4 + 3 * 2 +
           fFields.auxName.binaryStoreSize() + fFields.mediaType.binaryStoreSize() + 2;
}

void GMedia::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    const Fields& f = fFields;
    out << kMediaVersion << f.name;
    out << f.size.x << f.size.y << f.printableSize.x << f.printableSize.y << f.printableOrigin.x << f.printableOrigin.y;
    out << f.orientation << f.xResolution << f.yResolution << f.auxValue << f.auxName << f.mediaType << f.mediaId;
}

void GMedia::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (!restoreVersion(in, kMediaVersion))
        return;
    Fields stored;
    in >> stored.name;
    in >> stored.size.x >> stored.size.y >> stored.printableSize.x >> stored.printableSize.y;
    in >> stored.printableOrigin.x >> stored.printableOrigin.y;
    in >> stored.orientation >> stored.xResolution >> stored.yResolution >> stored.auxValue;
    in >> stored.auxName >> stored.mediaType >> stored.mediaId;
    if (in.good())
        fFields = stored;
}

bool GMedia::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return fFields == static_cast<const GMedia*>(other)->fFields;
}

WORD GMedia::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleMedia(this);
}
