/*
 * Builds, copies, compares and stores an input tray together with the medium it owns and its
 * display name. Saving writes a version, the plain fields, a flag with the medium if there is one,
 * then the display name; restoring reads the same order into locals and commits them at the end.
 * The size calculation, the writer and the reader describe one layout, so a change to one needs
 * the others changed too.
 */
#include "framework/device/tray.h"

#include "framework/core/embedded_object.h"
#include "framework/core/stored_version.h"
#include "framework/device/sheet_level.h"
#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kTrayVersion = 2;
constexpr DWORD kTrayVersionWithoutDisplayName = 1;

GMedia* trayCopyOf(const GMedia* media) {
    return media ? new GMedia(*media) : nullptr;
}

// The medium stored after a flag of 1; nil there is corrupt data.
GCountedRef restoreMedia(RWvistream& in) {
    GCountedRef media(rwReadObjectAs<GMedia>(in));
    if (in.good() && !media)
        in.setBad();
    return media;
}

}  // namespace

// Capacity and level are not given here and keep their defaults of -1, not reported.
GTray::GTray(const RWCString& name, SHORT trayId, const DWORD& objectId)
    : GAttribute(objectId), fFields{name, trayId} {}

// The level is stored as given; only setLevel checks it against the capacity.
GTray::GTray(const RWCString& name, SHORT trayId, LONG reserved1, LONG reserved2, LONG capacity, LONG level,
             GMedia* media, const DWORD& objectId)
    : GAttribute(objectId), fFields{name, trayId, reserved1, reserved2, capacity, level}, fMedia(media) {}

GTray::GTray(WORD displayResourceId, const RWCString& name, SHORT trayId, LONG reserved1, LONG reserved2,
             LONG capacity, LONG level, GMedia* media, const RWCString& displayText,
             const RWCString& displayModule, const DWORD& objectId)
    : GTray(name, trayId, reserved1, reserved2, capacity, level, media, objectId) {
    fDisplayName = GDisplayString(displayResourceId, displayText, displayModule);
}

GTray::GTray(const GTray& other)
    : GAttribute(other),
      fFields(other.fFields),
      fMedia(trayCopyOf(other.media())),
      fDisplayName(other.fDisplayName) {}

GTray& GTray::operator=(const GTray& other) {
    if (this != &other) {
        GAttribute::operator=(other);
        fFields = other.fFields;
        // The new copy is made before reset lets go of the old medium, so the two trays never
        // share one.
        fMedia.reset(trayCopyOf(other.media()));
        fDisplayName = other.fDisplayName;
    }
    return *this;
}

GMedia* GTray::takeMedia() {
    return static_cast<GMedia*>(fMedia.handOver());
}

BOOL GTray::setLevel(LONG value, BOOL isPercent) {
    // With a capacity of 250, 50 percent gives 125 and 100 percent gives 250, yet 250 given in
    // sheets is refused because it is not below the capacity.
    const auto level = sheetLevel(fFields.capacity, value, isPercent);
    if (!level)
        return FALSE;
    fFields.level = *level;
    return TRUE;
}

std::uint32_t GTray::binaryStoreSize() const {
    // Version 4 bytes, name, tray id 2, four LONGs 16, medium flag 4, then the two objects.
    return GAttribute::binaryStoreSize() + 4 + fFields.name.binaryStoreSize() + 2 + 4 * 4 + 4 +
           (media() ? rwStoreSize(media()) : 0) + rwStoreSize(&fDisplayName);
}

void GTray::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kTrayVersion << fFields.name << fFields.trayId;
    out << fFields.reserved1 << fFields.reserved2 << fFields.capacity << fFields.level;
    out << DWORD{media() ? 1u : 0u};
    if (media())
        rwWriteObject(out, media());
    rwWriteObject(out, &fDisplayName);
}

void GTray::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    DWORD version = 0;
    if (!restoreVersionIn(in, kTrayVersionWithoutDisplayName, kTrayVersion, version))
        return;
    Fields stored;
    DWORD mediaFlag = 0;
    in >> stored.name >> stored.trayId >> stored.reserved1 >> stored.reserved2 >> stored.capacity >> stored.level;
    in >> mediaFlag;
    GCountedRef media;
    // A flag other than 1 reads as no medium.
    if (in.good() && mediaFlag == 1)
        media = restoreMedia(in);
    // Starts from the tray's own name, which a version 1 stream leaves as it is.
    GDisplayString displayName = fDisplayName;
    if (in.good() && version == kTrayVersion)
        restoreEmbedded(in, displayName);
    // A failed read leaves these three members untouched, though the base part has already been
    // read.
    if (in.bad())
        return;
    fFields = stored;
    fMedia = std::move(media);
    fDisplayName = displayName;
}

bool GTray::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class check must come before the cast below.
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& tray = static_cast<const GTray&>(*other);
    return fFields == tray.fFields && fDisplayName.equalContents(&tray.fDisplayName) && sameMedia(tray);
}

bool GTray::sameMedia(const GTray& other) const {
    // Two empty trays match; a loaded and an empty one differ.
    if (!media() || !other.media())
        return !media() && !other.media();
    return media()->equalContents(other.media());
}

WORD GTray::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleTray(this);
}
