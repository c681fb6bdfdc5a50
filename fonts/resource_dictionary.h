// A rendering device's dictionary of reusable resources: above all the font
// objects text output made for each engine font realization and code form,
// so that later text in the same font finds them again. Three maps of
// counted references: a first and a third map of general resources, and
// the font map. Each entry holds one reference on its object; an object
// goes with its last reference.
//
// Font keys: a realization's font id (the engine's unique number times 32)
// plus the code index (0 to 19), which tells apart the font objects one
// realization gets for the code forms of text calls. Keys are 64-bit: the
// engine's unique number times 32 does not fit 32 bits.
//
// One dictionary per device, used on its thread. The platform's subclass
// keeps the process-wide font monitor in step with the font map.
#pragma once

#include "framework/core/counted_ptr.h"
#include "platform/win32/windows_types.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class GFont;
class GNoBrush;
class GNoPen;
class GRenderDevice;

using GResourceKey = std::uint64_t;

/// Code indexes run from 0 to kCodeIndexes - 1.
constexpr int kCodeIndexes = 20;
/// The keys of one realization: its font id plus 0 to 31.
constexpr GResourceKey kKeysPerRealization = 32;

/// The hash of a key: the keys of one realization share at most four of
/// the 64 buckets of a map.
struct GResourceIdHash {
    size_t operator()(GResourceKey key) const { return static_cast<size_t>(key >> 3); }
};

class GResourceDictionary {
public:
    /// The general maps.
    enum class Map { kFirst, kThird };

    /// `owner` (borrowed) is the device the dictionary belongs to.
    explicit GResourceDictionary(GRenderDevice* owner);
    GResourceDictionary(const GResourceDictionary&) = delete;
    GResourceDictionary& operator=(const GResourceDictionary&) = delete;
    /// Releases every entry.
    virtual ~GResourceDictionary();

    /// Stores `object` (null: an empty entry) under `key`, replacing the
    /// entry's object.
    virtual void put(Map map, GResourceKey key, MPersistent* object);
    /// Stores `font` under `key` + `codeIndex` with its font number cleared.
    virtual void putFont(GResourceKey key, GFont* font, int codeIndex);

    /// Releases the entry under `key`; answers 1 when there was one.
    virtual int remove(Map map, GResourceKey key);
    /// Clears the stored font's platform font and releases the entry;
    /// answers 1 when there was one.
    virtual int removeFont(GResourceKey key, int codeIndex);

    /// Takes the entry out, handing its reference to the caller; empty when
    /// there is none.
    virtual GCountedRef take(Map map, GResourceKey key);
    virtual GCountedRef takeFont(GResourceKey key, int codeIndex);

    /// A new copy of the stored object (a font copy shares the font's body),
    /// owned by the caller; null when there is none.
    virtual std::unique_ptr<MPersistent> copy(Map map, GResourceKey key) const;
    virtual std::unique_ptr<GFont> copyFont(GResourceKey key, int codeIndex);

    /// The object under `key` in the third map, else in the first, without
    /// a reference; null when none.
    virtual MPersistent* peek(GResourceKey key) const;

    virtual std::unique_ptr<GNoBrush> newNoBrush() const;
    virtual std::unique_ptr<GNoPen> newNoPen() const;

    /// Releases every entry of the three maps.
    virtual void clearAll();

    virtual bool containsFont(GResourceKey key, int codeIndex);
    virtual bool contains(Map map, GResourceKey key) const;

    /// Hands every entry to `other`: the general entries replace the
    /// other's under the same keys, the fonts go by `moveFontsInto`; this
    /// dictionary is left empty.
    virtual void mergeInto(GResourceDictionary& other);

    /// The number the next downloaded font gets: 1 first.
    virtual WORD nextFontNumber() const { return fNextFontNumber; }
    virtual void raiseFontNumber() { ++fNextFontNumber; }
    virtual void resetFontNumber() { fNextFontNumber = 1; }

    /// Stores every entry of the map into `other`'s same map.
    virtual void copyInto(Map map, GResourceDictionary& other) const;
    /// Moves the fonts `other` lacks into it (they take its owner) and
    /// releases the rest; this font map is left empty.
    virtual void moveFontsInto(GResourceDictionary& other);

    GRenderDevice* owner() const { return fOwner; }
    size_t fontEntries() const { return fFonts.size(); }
    size_t entries(Map map) const { return mapOf(map).size(); }

protected:
    using Entries = std::unordered_map<GResourceKey, GCountedRef, GResourceIdHash>;
    static constexpr size_t kBuckets = 64;

    Entries& fontMap() { return fFonts; }
    /// The font under `key` + `codeIndex`, or null.
    GFont* storedFont(GResourceKey key, int codeIndex) const;

private:
    Entries& mapOf(Map map) { return map == Map::kFirst ? fFirst : fThird; }
    const Entries& mapOf(Map map) const { return map == Map::kFirst ? fFirst : fThird; }

    GRenderDevice* fOwner;  // borrowed: the device owns the dictionary
    Entries fFirst{kBuckets};
    Entries fFonts{kBuckets};
    Entries fThird{kBuckets};
    WORD fNextFontNumber = 1;
};
