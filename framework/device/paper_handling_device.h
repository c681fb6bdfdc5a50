// One device of the printer's paper path: the standard input trays, the
// standard output bins, or an accessory (a feeder, an envelope feeder, an
// output accessory, the trays and bins a device extension adds). An input
// device's parts hold trays, an output device's parts hold bins; a device
// may offer several alternative parts, each an attribute composite under a
// 16-bit key, of which one is current. The configuration holds the devices
// under attribute id 90.
//
// Parts are shared by count: a copy of a device shares its parts. The parts
// are kept in 16 buckets by key (the key as an unsigned 16-bit value, modulo
// 16), each in the order added; every walk over them (storing, the key
// list, the sizes, the choice of a new current part) goes bucket by bucket.
// No stage handles a device: dispatch answers 1 without calling a handler.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/settings/attribute.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/display_string.h"
#include "framework/settings/setting_ids.h"
#include "platform/toolsh/cstring.h"

#include <array>
#include <functional>
#include <vector>

class GPaperHandlingDevice : public GAttribute {
    PD_PERSISTENT_CLASS(GPaperHandlingDevice, GAttribute, 1010)

public:
    static constexpr LONG kInputDevice = 0;
    static constexpr LONG kOutputDevice = 1;

    GPaperHandlingDevice() = default;
    /// A device that is not optional is always active.
    GPaperHandlingDevice(const RWCString& name, LONG deviceType, LONG isOptional, LONG isActive,
                         LONG autoConfigMode, LONG autoConfigSelectsPart, const DWORD& objectId);
    /// Also builds the display name.
    GPaperHandlingDevice(WORD displayResourceId, const RWCString& name, LONG deviceType, LONG isOptional,
                         LONG isActive, LONG autoConfigMode, LONG autoConfigSelectsPart,
                         const RWCString& displayText, const RWCString& displayModule, const DWORD& objectId);
    GPaperHandlingDevice(const GPaperHandlingDevice& other) = default;
    GPaperHandlingDevice& operator=(const GPaperHandlingDevice& other) = default;

    /// Reads versions 1 and 2. A version-1 device has no auto-configuration
    /// fields: it is recognised by model name, and picks its part when it has
    /// two or more; it keeps its own display name.
    PD_STORED_FIELDS
    /// Compares the fields and the number of parts, not the parts themselves.
    bool equalContents(const MPersistent* other) const override;
    /// Iterates the trays or bins of the current part; without one, nothing.
    std::unique_ptr<MPersistentIterator> createIterator() const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 1; }

    const RWCString& name() const { return fFields.name; }
    LONG deviceType() const { return fFields.deviceType; }
    LONG isOptional() const { return fFields.isOptional; }
    LONG isActive() const { return fFields.isActive; }
    SHORT currentPartId() const { return fFields.currentPartId; }
    /// How automatic configuration recognises the device (its
    /// identification method): 1, a reported accessory model contains its
    /// name; 2, one equals it; 3 (input devices), by trying each part
    /// against the reported tray capacities.
    LONG autoConfigMode() const { return fFields.autoConfigMode; }
    /// The part-from-memory flag: 1 when the part to make current is read
    /// from the device memory the printer reports with the model.
    LONG autoConfigSelectsPart() const { return fFields.autoConfigSelectsPart; }
    const GDisplayString& displayName() const { return fDisplayName; }
    void setDisplayName(const GDisplayString& displayName) { fDisplayName = displayName; }

    /// Storing 0 also makes the device active.
    void setOptional(LONG isOptional);
    /// Only a device whose optional flag is exactly 1 accepts; answers
    /// whether it did.
    BOOL setActive(LONG isActive);
    /// Both answer the previous value.
    LONG setAutoConfigMode(LONG mode);
    LONG setAutoConfigSelectsPart(LONG selectsPart);

    /// Holds `part` under `key`, letting go of a part already there; the new
    /// entry goes last in its bucket. While the current key is 0, `key`
    /// becomes current.
    void addPart(SHORT key, GAttributeComposite* part);
    /// Takes the part out and hands it to the caller (the part itself when
    /// the device held its last reference, else a copy); null for a missing
    /// key. When it was current, the first remaining part becomes current,
    /// or key 0 when none is left.
    GAttributeComposite* removePart(SHORT key);
    /// The part under `key` (borrowed), or null.
    GAttributeComposite* part(SHORT key) const;
    bool hasPart(SHORT key) const { return part(key) != nullptr; }
    DWORD partCount() const;
    /// Empties `keys` and appends every key in walk order.
    void collectPartIds(std::vector<SHORT>& keys) const;
    /// Makes an existing part current; answers 0 for a missing key.
    BOOL setCurrentPart(SHORT key);

    /// The smallest child count among the parts that have children; 0 when none has.
    DWORD smallestPartSize() const;
    DWORD largestPartSize() const;
    /// The child count of the current part; 0 when there is none.
    DWORD currentPartSize() const;

private:
    static constexpr size_t kBuckets = 16;

    struct Fields {
        RWCString name;
        LONG deviceType = kInputDevice;
        LONG isOptional = 1;
        LONG isActive = 0;
        SHORT currentPartId = 0;
        LONG autoConfigMode = 0;
        LONG autoConfigSelectsPart = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    struct Entry {
        SHORT key;
        GCountedRef part;
    };
    using Parts = std::array<std::vector<Entry>, kBuckets>;

    static std::vector<Entry>& bucketOf(Parts& parts, SHORT key);
    static void putPart(Parts& parts, SHORT key, MPersistent* part);
    /// Calls `visit` with every entry in walk order.
    void walk(const std::function<void(const Entry&)>& visit) const;
    static void restoreParts(RWvistream& in, Parts& parts);

    Fields fFields;
    Parts fParts;
    GDisplayString fDisplayName;  // embedded: never held by anyone else
};
