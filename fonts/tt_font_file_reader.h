// The reader of one TrueType (sfnt) font, shared by every font object that
// shows the font: tables whole or in part, glyphs through `loca` and `glyf`
// with their components, the metrics the writers download with, codes of
// every code type mapped to glyphs, and the table and glyph caches that
// travel with the reader in font spool files.
//
// Raw access to the font's bytes is the subclass's (the platform reader maps
// the file image of the platform font each call passes, `font`: the
// engine's FONTOBJ there); the reader keeps no platform font. Every value it
// answers is in host order. The font's bytes come from users' files: every
// read is bounded by its table, and a failed read answers 0 and leaves the
// outputs null or empty.
//
// Ownership: buffers handed out through `out` belong to the caller; a view of
// cached bytes borrows them from the cache, which keeps them as long as the
// reader lives. Threads: the reader takes no lock of its own; its users hold
// `lock` around every call.
#pragma once

#include "fonts/character_map.h"
#include "fonts/glyph_cache.h"
#include "fonts/sfnt_tag.h"
#include "fonts/tt_table_cache.h"
#include "framework/core/counted_ptr.h"
#include "framework/core/lock.h"
#include "framework/core/persistent.h"
#include "framework/services/buffer.h"

#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

class GByteCursor;
class GFontDescriptionRecord;

/// The `cmap` subtable chosen for a code type.
struct GCmapEntry {
    bool found = false;
    WORD format = 0;
    DWORD offset = 0;  // from the start of `cmap`
    WORD platform = 0;
    WORD encoding = 0;
};

class GTTFontFileReader : public MPersistent {
    PD_ABSTRACT_CLASS(GTTFontFileReader, MPersistent, 860)

public:
    /// Tables of this size or more are never kept in the table cache.
    static constexpr DWORD kMaxCachedTable = 250000;
    /// Composite glyphs nest no deeper than this when prepared.
    static constexpr int kMaxComponentDepth = 16;

    GTTFontFileReader();
    explicit GTTFontFileReader(DWORD key);
    GTTFontFileReader(const GTTFontFileReader& other);
    ~GTTFontFileReader() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    // Raw access, the subclass's.
    /// Takes over the entries of `other`'s caches that this reader lacks, and
    /// its scalar caches.
    virtual void adoptCaches(GTTFontFileReader& other);
    virtual int underlineMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) = 0;
    virtual int strikeoutMetrics(void* font, SHORT value, SHORT& position, SHORT& thickness) = 0;
    /// The whole table into `out`; answers `length` on success, else 0.
    virtual DWORD readTable(void* font, DWORD tag, std::unique_ptr<GBuffer>& out, DWORD length) = 0;
    /// Copies `length` bytes from `offset` of the table; answers length or 0.
    virtual DWORD readTablePart(void* font, DWORD tag, DWORD offset, BYTE* destination, DWORD length) = 0;
    /// The table's length; 0 when the font has none.
    virtual DWORD tableLength(void* font, DWORD tag) = 0;
    virtual int mayCacheTables() = 0;
    /// The engine outline record of a glyph into `out`; answers its length, 0
    /// when there is none.
    virtual DWORD loadGlyphData(void* font, int mayCache, DWORD glyph, DWORD code, std::unique_ptr<GBuffer>& out,
                                DWORD reserved, DWORD sourceCodeType, const GFontDescriptionRecord* description) = 0;
    virtual DWORD glyphOutline(void* font, DWORD glyph, DWORD code, DWORD sourceCodeType) = 0;
    /// The glyph's `glyf` data into `out`; answers its length, 0 for an empty
    /// glyph or on failure.
    virtual DWORD readGlyph(void* font, int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out);
    /// The glyph's offset in `glyf`, 0 on failure.
    virtual DWORD glyphOffset(void* font, DWORD glyph);
    /// Chooses the `cmap` subtable for a code type.
    virtual void findCmapEntry(std::span<const BYTE> cmap, DWORD codeType, GCmapEntry& entry);

    // Tables.
    int hasRequiredTables(void* font);
    DWORD tableLengthAt(void* font, DWORD index);
    DWORD readTablePartAt(void* font, DWORD index, DWORD offset, int mayCache, BYTE* destination, DWORD length);
    DWORD readTableAt(void* font, DWORD index, int mayCache, std::unique_ptr<GBuffer>& out);
    /// Fills the table cache with the preloaded tables and prepares glyph 0
    /// (and, for the Shift-JIS kind 17, the glyph of the yen sign); answers 1.
    int preloadTables(void* font, DWORD charSet);

    // Metrics.
    /// xMin, yMin, xMax, yMax of `head`; answers 8, or 0.
    DWORD headBoundingBox(void* font, SHORT box[4]);
    int numGlyphs(void* font, WORD& count);
    int typoDescender(void* font, SHORT& descender);
    int horizontalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing);
    int verticalMetrics(void* font, DWORD glyph, WORD& advance, SHORT& sideBearing);

    // Glyphs.
    /// Reads the glyph and all its components into the glyph cache and, for
    /// a non-zero code type, has the engine outline record made; answers 1,
    /// or 0 on failure (also for a composite that names itself or an
    /// ancestor, or nests deeper than `kMaxComponentDepth`).
    int prepareGlyph(void* font, DWORD glyph, DWORD code, DWORD codeType, DWORD sourceCodeType,
                     const GFontDescriptionRecord* description, int skipOutline);

    // Character mapping.
    /// The glyph of a code of the code type; 0 when the font has none.
    WORD charToGlyph(void* font, int vertical, WORD code, DWORD codeType);
    /// The glyphs kept of the code type's codes, which a look-up reads
    /// without the lock; null before the code type's first `charToGlyph`,
    /// and for a code type of 64 or more, whose glyphs are not kept.
    const GCharacterMap* characterMap(DWORD codeType, int vertical) const;
    /// The acceptable `cmap` encoding ids (platform 3) of a code type, most
    /// preferred first.
    static std::span<const WORD> cmapPreference(DWORD codeType);
    /// Format 4 and format 2 lookups in `subtable`, which runs from the
    /// subtable's start to the end of `cmap`; every read stays inside it.
    static WORD lookupFormat4(const GByteCursor& subtable, WORD code);
    static WORD lookupFormat2(const GByteCursor& subtable, WORD code);
    static WORD verticalFormFromMort(std::span<const BYTE> mort, WORD glyph);
    static WORD verticalFormFromGsub(std::span<const BYTE> gsub, WORD glyph);

    // Caches.
    void cacheTable(DWORD index, std::unique_ptr<GBuffer> buffer);
    DWORD cachedTable(DWORD index, std::unique_ptr<GBuffer>& out) const;
    DWORD copyCachedTablePart(DWORD index, DWORD offset, BYTE* destination, DWORD length) const;
    void cacheGlyph(DWORD glyph, std::unique_ptr<GBuffer> glyphData, std::unique_ptr<GBuffer> outline);
    int cachedGlyphData(DWORD glyph, std::unique_ptr<GBuffer>& out) const;
    int cachedOutline(DWORD glyph, std::unique_ptr<GBuffer>& out) const;
    /// Null until first needed.
    GTTTableCache* tableCache() const { return static_cast<GTTTableCache*>(fTableCache.get()); }
    GGlyphCache* glyphCache() const { return static_cast<GGlyphCache*>(fGlyphCache.get()); }

    // Lock, generation and device lists.
    /// Takes the reader's lock; a failure goes to the critical-error reporter.
    void lock();
    void unlock();
    bool locked() const { return fLocked != 0; }
    DWORD bumpGeneration() { return ++fGeneration; }
    DWORD generation() const { return fGeneration; }
    void setGeneration(DWORD generation) { fGeneration = generation; }
    DWORD key() const { return fKey; }
    SHORT useCount() const { return fUseCount; }
    void setUseCount(SHORT count) { fUseCount = count; }
    void addPendingDevice(DWORD id);
    void removePendingDevice(DWORD id);
    bool hasPendingDevice(DWORD id) const;
    void addRestoredDevice(DWORD id);
    void removeRestoredDevice(DWORD id);
    DWORD restoredDeviceCount() const { return static_cast<DWORD>(fRestoredDevices.size()); }

protected:
    /// Start and end of the glyph in `glyf` from `loca`; false when
    /// unreadable or past the glyph count.
    bool glyphRange(void* font, DWORD glyph, DWORD& start, DWORD& end);

private:
    struct Reserved {
        LONG flag = 0;
        SHORT a = 0;
        SHORT b = 0;
        WORD c = 0;
        bool operator==(const Reserved&) const = default;
    };
    template <class T>
    struct Cached {
        LONG flag = 0;
        T value = 0;
        bool operator==(const Cached&) const = default;
    };
    struct Scalars {
        BYTE locaFormat = 0xFF;
        Reserved reserved1;
        Reserved reserved2;
        Cached<WORD> glyphCount;
        Cached<SHORT> typoDescender;
        Cached<WORD> hMetricCount;
        Cached<WORD> vMetricCount;
        bool operator==(const Scalars&) const = default;
    };

    int readLocaFormat(void* font);
    template <class T>
    int cachedValue(void* font, Cached<T>& cache, DWORD index, DWORD offset, T& value);
    int metrics(void* font, DWORD glyph, Cached<WORD>& count, DWORD headerIndex, DWORD metricsIndex,
                WORD& advance, SHORT& sideBearing);
    int prepareGlyphWithin(void* font, DWORD glyph, DWORD code, DWORD codeType, DWORD sourceCodeType,
                           const GFontDescriptionRecord* description, int skipOutline,
                           std::vector<WORD>& ancestors);
    int prepareComponents(void* font, const GBuffer& data, DWORD code, DWORD codeType, DWORD sourceCodeType,
                          const GFontDescriptionRecord* description, std::vector<WORD>& ancestors);
    /// The map `charToGlyph` keeps for the code type, made on first use.
    GCharacterMap* keptMap(DWORD codeType, int vertical);
    GTTTableCache& ensureTableCache();
    GGlyphCache& ensureGlyphCache();
    static void saveScalars(RWvostream& out, const Scalars& scalars);
    static bool restoreScalars(RWvistream& in, Scalars& scalars);
    static void addOnce(std::vector<DWORD>& list, DWORD id);
    static void removeFirst(std::vector<DWORD>& list, DWORD id);

    std::unique_ptr<GLock> fLock;
    DWORD fLocked = 0;
    DWORD fGeneration = 0;
    DWORD fKey = 0;
    std::vector<DWORD> fPendingDevices;
    std::vector<DWORD> fRestoredDevices;
    Scalars fScalars;
    SHORT fUseCount = 0;
    DWORD fTablesPreloaded = 0;
    GCountedRef fTableCache;
    GCountedRef fGlyphCache;
    // Derived from the font's tables: neither stored, compared nor copied.
    static constexpr DWORD kKeptCodeTypes = 64;
    std::array<std::atomic<GCharacterMap*>, 2 * kKeptCodeTypes> fCharacterMaps{};  // owned; [2 * code type + vertical]
};
