// The reader's life: construction, lock, device lists, caches and its
// stored form.
#include "fonts/tt_font_file_reader.h"

#include "framework/core/critical_error.h"
#include "framework/services/os_factory.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>

namespace {

// Written by `saveGuts` and checked by `restoreGuts`; a change to the stored layout touches both
// of them and `binaryStoreSize`.
constexpr DWORD kTTFontFileReaderVersion = 1;

// Null when there is no factory yet; the reader is still built, and its first `lock` then goes to
// the critical-error reporter.
std::unique_ptr<GLock> newReaderLock() {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->newLock() : nullptr;
}

template <class T>
T* ttFontFileReaderCopyOf(const GCountedRef& held) {
    return held ? static_cast<T*>(held->copy()) : nullptr;
}

}  // namespace

// The key stays 0 until `restoreGuts` fills it in.
GTTFontFileReader::GTTFontFileReader() : fLock(newReaderLock()) {}

GTTFontFileReader::GTTFontFileReader(DWORD key) : fLock(newReaderLock()), fKey(key) {}

// A copy shares no cache with the original and has a lock of its own.
GTTFontFileReader::GTTFontFileReader(const GTTFontFileReader& other)
    : MPersistent(other),
      fLock(newReaderLock()),
      fGeneration(other.fGeneration),
      fKey(other.fKey),
      fScalars(other.fScalars),
      fTableCache(ttFontFileReaderCopyOf<GTTTableCache>(other.fTableCache)),
      fGlyphCache(ttFontFileReaderCopyOf<GGlyphCache>(other.fGlyphCache)) {}

// The map slots are plain owning pointers, so they are deleted by hand; a slot never filled is
// null, which `delete` accepts. Relaxed loads are enough because nobody else may use the reader by
// now.
GTTFontFileReader::~GTTFontFileReader() {
    for (std::atomic<GCharacterMap*>& map : fCharacterMaps)
        delete map.load(std::memory_order_relaxed);
}

void GTTFontFileReader::lock() {
    if (!fLock || fLock->lock() != 0)
        reportCriticalError(kCriticalShutDown, 301, "ttftfile", __LINE__, "");
    // Set only once the lock is held, so the flag is written by the holder alone.
    fLocked = 1;
}

void GTTFontFileReader::unlock() {
    // Cleared while the lock is still held. After the release another thread may already have set
    // it to 1, and clearing it then would wipe out that thread's mark.
    fLocked = 0;
    if (fLock && fLock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, "ttftfile", __LINE__, "");
}

// Keeps an id in the list at most once, which lets `removeFirst` stop at its first match: adding 7
// twice and removing it once leaves no 7. The lists have no protection of their own, so callers
// hold the reader's lock.
void GTTFontFileReader::addOnce(std::vector<DWORD>& list, DWORD id) {
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

void GTTFontFileReader::removeFirst(std::vector<DWORD>& list, DWORD id) {
    if (auto found = std::find(list.begin(), list.end(), id); found != list.end())
        list.erase(found);
}

void GTTFontFileReader::addPendingDevice(DWORD id) {
    addOnce(fPendingDevices, id);
}

void GTTFontFileReader::removePendingDevice(DWORD id) {
    removeFirst(fPendingDevices, id);
}

bool GTTFontFileReader::hasPendingDevice(DWORD id) const {
    return std::find(fPendingDevices.begin(), fPendingDevices.end(), id) != fPendingDevices.end();
}

void GTTFontFileReader::addRestoredDevice(DWORD id) {
    addOnce(fRestoredDevices, id);
}

void GTTFontFileReader::removeRestoredDevice(DWORD id) {
    removeFirst(fRestoredDevices, id);
}

GTTTableCache& GTTFontFileReader::ensureTableCache() {
    if (!fTableCache)
        fTableCache.reset(new GTTTableCache);
    return *tableCache();
}

GGlyphCache& GTTFontFileReader::ensureGlyphCache() {
    if (!fGlyphCache)
        fGlyphCache.reset(new GGlyphCache);
    return *glyphCache();
}

// The generation moves only when the cache gains an entry: a count going from 3 to 4 bumps it,
// while a put that leaves it at 3 does not. Handles store the generation and use it to find the
// reader again.
void GTTFontFileReader::cacheTable(DWORD index, std::unique_ptr<GBuffer> buffer) {
    GTTTableCache& cache = ensureTableCache();
    const DWORD before = cache.count();
    cache.put(index, std::move(buffer));
    if (cache.count() > before)
        bumpGeneration();
}

// A miss sets `out` to null, so whatever the caller had in it is released. An answer of 0 can also
// mean a cached table of length 0; `out` tells the two apart.
DWORD GTTFontFileReader::cachedTable(DWORD index, std::unique_ptr<GBuffer>& out) const {
    out = tableCache() ? tableCache()->get(index) : nullptr;
    return out ? out->length() : 0;
}

DWORD GTTFontFileReader::copyCachedTablePart(DWORD index, DWORD offset, BYTE* destination, DWORD length) const {
    return tableCache() ? tableCache()->copyPart(index, offset, destination, length) : 0;
}

void GTTFontFileReader::cacheGlyph(DWORD glyph, std::unique_ptr<GBuffer> glyphData, std::unique_ptr<GBuffer> outline) {
    GGlyphCache& cache = ensureGlyphCache();
    const DWORD before = cache.count();
    // The node gets plain pointers, and both buffers are freed when this method returns, so the
    // node must not hold on to them. Either may be null, as when only an outline is kept.
    cache.put(static_cast<WORD>(glyph), new GGlyphCacheNode(glyphData.get(), outline.get()));
    if (cache.count() > before)
        bumpGeneration();
}

int GTTFontFileReader::cachedGlyphData(DWORD glyph, std::unique_ptr<GBuffer>& out) const {
    // The cache is keyed by 16 bits. Without the range test 0x10005 would be cut to 5 and answer
    // with another glyph's data.
    const GGlyphCacheNode* node = glyphCache() && glyph <= 0xFFFF ? glyphCache()->get(static_cast<WORD>(glyph)) : nullptr;
    out = node ? node->glyphData() : nullptr;
    return out ? 1 : 0;
}

int GTTFontFileReader::cachedOutline(DWORD glyph, std::unique_ptr<GBuffer>& out) const {
    const GGlyphCacheNode* node = glyphCache() && glyph <= 0xFFFF ? glyphCache()->get(static_cast<WORD>(glyph)) : nullptr;
    out = node ? node->outline() : nullptr;
    return out ? 1 : 0;
}

// A cache is created here only if `other` has one to give. The scalars are replaced as a whole,
// not merged value by value.
void GTTFontFileReader::adoptCaches(GTTFontFileReader& other) {
    if (&other == this)
        return;
    if (other.tableCache())
        ensureTableCache().adopt(*other.tableCache());
    if (other.glyphCache())
        ensureGlyphCache().adopt(*other.glyphCache());
    fScalars = other.fScalars;
}

// Compares what was read from the font, not the reader's identity: key, generation, use count and
// device lists play no part. Both readers' locks are the caller's business.
bool GTTFontFileReader::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& reader = static_cast<const GTTFontFileReader&>(*other);
    // Two caches never made are equal by pointer; one missing cache against an existing one is
    // unequal, even if that one is empty.
    auto sameOrEqual = [](const GCountedRef& a, const GCountedRef& b) {
        return a.get() == b.get() || (a && b && a->equalContents(b.get()));
    };
    return fScalars == reader.fScalars && sameOrEqual(fTableCache, reader.fTableCache) &&
           sameOrEqual(fGlyphCache, reader.fGlyphCache);
}

// The fixed part comes to 57 bytes: 12 for version, generation and key, 1 for `locaFormat`, 20 for
// the reserved groups and 24 for the four cached values.
std::uint32_t GTTFontFileReader::binaryStoreSize() const {
    // version, generation, key, locaFormat, two reserved groups, four caches
    constexpr std::uint32_t kScalars = 4 + 4 + 4 + 1 + 2 * 10 + 4 * 6;
    return MPersistent::binaryStoreSize() + kScalars + rwStoreSize(fTableCache.get()) +
           rwStoreSize(fGlyphCache.get());
}

void GTTFontFileReader::saveScalars(RWvostream& out, const Scalars& s) {
    out << s.locaFormat;
    for (const Reserved& r : {s.reserved1, s.reserved2})
        out << r.flag << r.a << r.b << r.c;
    out << s.glyphCount.flag << s.glyphCount.value << s.typoDescender.flag << s.typoDescender.value
        << s.hMetricCount.flag << s.hMetricCount.value << s.vMetricCount.flag << s.vMetricCount.value;
}

// Has to read in exactly the order `saveScalars` writes. On failure `s` may be half filled, so the
// caller passes a local.
bool GTTFontFileReader::restoreScalars(RWvistream& in, Scalars& s) {
    in >> s.locaFormat;
    for (Reserved* r : {&s.reserved1, &s.reserved2})
        in >> r->flag >> r->a >> r->b >> r->c;
    in >> s.glyphCount.flag >> s.glyphCount.value >> s.typoDescender.flag >> s.typoDescender.value >>
        s.hMetricCount.flag >> s.hMetricCount.value >> s.vMetricCount.flag >> s.vMetricCount.value;
    return in.good();
}

void GTTFontFileReader::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kTTFontFileReaderVersion << fGeneration << fKey;
    saveScalars(out, fScalars);
    // Both caches are written even when null, because restoring always reads two objects.
    rwWriteObject(out, fTableCache.get());
    rwWriteObject(out, fGlyphCache.get());
}

void GTTFontFileReader::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kTTFontFileReaderVersion))
        return;
    DWORD generation = 0;
    DWORD key = 0;
    Scalars scalars;
    in >> generation >> key;
    if (!restoreScalars(in, scalars))
        return;
    GCountedRef tables(rwReadObjectAs<GTTTableCache>(in));
    if (in.bad())
        return;
    GCountedRef glyphs(rwReadObjectAs<GGlyphCache>(in));
    if (in.bad())
        return;
    // Everything was read into locals first, so a stream that breaks off midway leaves the reader
    // as it was; caches already read are released with their references.
    fGeneration = generation;
    fKey = key;
    fScalars = scalars;
    fTableCache = std::move(tables);
    fGlyphCache = std::move(glyphs);
}
