// An input tray of a paper-handling device: its id (the key in its device
// and in the tray maps), capacity and fill level in sheets (-1 when the
// printer did not report them), the medium loaded in it, and the name the
// user sees. The tray owns its medium: a copy of the tray copies the medium.
// Dispatching a tray hands it to the stage's tray handler.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/device/media.h"
#include "framework/settings/attribute.h"
#include "framework/settings/display_string.h"
#include "platform/toolsh/cstring.h"

class GTray : public GAttribute {
    PD_PERSISTENT_CLASS(GTray, GAttribute, 1001)

public:
    GTray() = default;
    GTray(const RWCString& name, SHORT trayId, const DWORD& objectId);
    /// Adopts `media` (null for none).
    GTray(const RWCString& name, SHORT trayId, LONG reserved1, LONG reserved2, LONG capacity, LONG level,
          GMedia* media, const DWORD& objectId);
    /// Also builds the display name.
    GTray(WORD displayResourceId, const RWCString& name, SHORT trayId, LONG reserved1, LONG reserved2,
          LONG capacity, LONG level, GMedia* media, const RWCString& displayText, const RWCString& displayModule,
          const DWORD& objectId);
    GTray(const GTray& other);
    GTray& operator=(const GTray& other);

    /// Reads version 1 (no display name: the tray keeps its own) and 2.
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    const RWCString& name() const { return fFields.name; }
    SHORT trayId() const { return fFields.trayId; }
    LONG reserved1() const { return fFields.reserved1; }
    LONG reserved2() const { return fFields.reserved2; }
    /// Sheets, or -1.
    LONG capacity() const { return fFields.capacity; }
    /// Sheets, or -1.
    LONG level() const { return fFields.level; }
    /// The loaded medium (borrowed), or null.
    GMedia* media() const { return static_cast<GMedia*>(fMedia.get()); }
    const GDisplayString& displayName() const { return fDisplayName; }

    void setReserved1(LONG value) { fFields.reserved1 = value; }
    void setReserved2(LONG value) { fFields.reserved2 = value; }
    void setCapacity(LONG capacity) { fFields.capacity = capacity; }
    void setDisplayName(const GDisplayString& displayName) { fDisplayName = displayName; }
    /// Adopts `media` (null for none) and lets go of the previous one.
    void setMedia(GMedia* media) { fMedia.reset(media); }
    /// Hands the medium to the caller, leaving the tray without one.
    GMedia* takeMedia();
    /// Sets the level in sheets or in percent of the capacity; answers 0 and
    /// changes nothing when the value is refused (see sheetLevel).
    BOOL setLevel(LONG value, BOOL isPercent);

private:
    struct Fields {
        RWCString name;
        SHORT trayId = 0;
        LONG reserved1 = 0;
        LONG reserved2 = 0;
        LONG capacity = -1;
        LONG level = -1;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    bool sameMedia(const GTray& other) const;

    Fields fFields;
    // Held by count so that a medium the stream names twice cannot be
    // deleted twice; nothing else holds a tray's medium in memory.
    GCountedRef fMedia;
    GDisplayString fDisplayName;  // embedded: never held by anyone else
};
